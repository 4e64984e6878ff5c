#pragma once

#include <QDate>
#include <QString>

#include <functional>

class TDmSt;
class QWidget;

// The program's pickers, one per reference book. The screen library that owns
// a reference book installs its picker when the program registers its screens;
// every screen that picks calls the picker through here, so that no screen
// library depends on another. A picker that is not installed picks nothing.
struct TPick {
    int key = 0;          // 0: closed without choosing
    QString text;         // what the choosing screen shows of the row (number, name)
    QString detail;       // a further value where the book has one (a report station's database path)
    // A row was chosen. Only a book whose key 0 is a real row (cash desk 0)
    // needs it: there a chosen key 0 is told from closing without choosing.
    bool chosen = false;
    explicit operator bool() const { return key != 0 || chosen; }
};

// A picker shows its reference book modally over `parent` and hands back the
// chosen row. `hint` narrows or positions the list where a picker takes one
// (a trip number, a station's first letters, a key to stand on).
using TPicker = std::function<TPick(TDmSt&, QWidget* parent, const QString& hint)>;

enum class TBook {
    Trip,            // the trip schedule
    TripSheet,       // the trip sheets of a date (the current schedule)
    Station,         // stations
    ReportStation,   // the stations of the network whose databases are read
    Carrier,
    CarrierCode,     // a carrier by its code
    Proxy,           // a carrier's proxies
    Staff,
    CashDesk,
    Bus,
    RemoteStation,   // stations with a database address (STATION.IP): key, name, address
};

// Installs `picker` for `book` and hands back what was there (a test puts it back).
TPicker InstallPicker(TBook book, TPicker picker);

// Whether a picker is installed for `book` (a screen says so plainly when
// its reference book is not there).
bool HasPicker(TBook book);

// Picks from `book`; an empty pick when no picker is installed.
TPick Pick(TBook book, TDmSt& dm, QWidget* parent = nullptr, const QString& hint = QString());

// The hint of TBook::Proxy: the carrier's reports code, the route's code and
// the date the proxy must be valid on; and back (false for another text).
QString ProxyHint(int carrierCode, int routeCode, const QDate& date);
bool ParseProxyHint(const QString& hint, int* carrierCode, int* routeCode, QDate* date);
