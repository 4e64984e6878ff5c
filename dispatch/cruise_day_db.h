#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <array>
#include <functional>
#include <initializer_list>

#include "db/row_editor.h"
#include "db/sql.h"
#include "util/utils.h"

class TDmSt;


// One row of the day list, from INF_CRUISE_DAT.
struct TDayRow {
    int Cruise = 0;
    QString Nomer;
    QString NameRoute;
    QString Vid;
    QString NameMarkBus;
    QString Transit;
    QString InfTransit;
    QTime TimeDep;
    QTime TimeObr;
    QString Status;
    QTime TimeFact;
    int Seat = 0;
    int First = 0;
    int Last = 0;
    QString Closed;
    int KolSel = 0;
    int CruiseWork = 0;
    int Trans = 0;
    QString Reverse;
    int KolBron = 0;
    int Pr = 0;
    int SeatForSel = 0;

    bool isTransit() const { return !Transit.isEmpty() && Transit != QLatin1String("F"); }
};

// The day list: the trips that run on `date`, one statement. With a trip
// number only that number is listed; without one, the trips that end at
// `station` are left out.
bool LoadDayRows(const QSqlDatabase& db, const QDate& date, const QString& number, int station,
                 QVector<TDayRow>* rows, QSqlError* error = nullptr);

// A trip sheet (one trip on one date) as the dispatch pane edits it, with the
// names it shows beside the keys. It is saved through the row editor: only the
// columns changed since the sheet was read, and only where the database still
// holds the values this workstation read; after a conflict the sheet is read
// again.
class TTripSheet {
public:
    enum Col {
        CruiseWork, Cruise, Dat, Seat, TimeDep, TimeArr, SeatSt, Closed, Carrier, Bul, MarkBus, NomerBus,
        FioDriver, TimeObr, TimeDepFact, Status, StatusReason, DopSeat, Transit, ColCount
    };
    static QString columnName(Col c);

    using Save = TRowEditor::Save;

    TTripSheet();
    bool isOpen() const { return id_ > 0; }
    int id() const { return id_; }
    void clear();

    // Reads the sheet of `trip` on `date`; false when there is none.
    bool read(const QSqlDatabase& db, int trip, const QDate& date, QSqlError* error = nullptr);
    // Reads the sheet again by its key.
    bool reread(const QSqlDatabase& db, QSqlError* error = nullptr);

    QVariant value(Col c) const { return row_.value(c); }
    QString text(Col c) const { return TrimmedText(row_.value(c)); }
    int integer(Col c) const { return row_.value(c).toInt(); }
    QTime time(Col c) const { return row_.value(c).toTime(); }
    bool isNull(Col c) const { return row_.value(c).isNull(); }
    // Empty texts are kept as null.
    void set(Col c, const QVariant& v) { row_.set(c, v); }
    bool isDirty() const { return row_.isDirty(); }
    // Forgets the unsaved changes.
    void revert() { row_.revert(); }

    // Writes the changed columns on `write` and commits; then reads the sheet
    // again on `read`, so that it also shows what others changed.
    Save save(const QSqlDatabase& write, const QSqlDatabase& read, QSqlError* error = nullptr);

    // Names and codes beside the keys (read with the sheet).
    QString Nomer;         // trip number
    QString Vid;           // trip kind
    QString NameRoute;
    int NomerMnst = 0;     // the route's number in the register
    QString NameCarrier;
    QString KodCarrier;
    int CarrierRep = 0;    // the carrier's reports code
    QString NameMarkBus;
    int TripMarkBus = 0;   // the trip's own model and carrier
    int TripCarrier = 0;

private:
    bool load(QSqlQuery& q);

    int id_ = 0;
    TRowEditor row_;
};

// A line of the dispatcher's log of a sheet, committed at once.
bool WriteSheetLog(TDmSt& dm, int sheet, const QString& text, QSqlError* error = nullptr);
