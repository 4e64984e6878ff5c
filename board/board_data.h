#pragma once

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QTime>
#include <QVector>

// One trip of the day as the departure board needs it: the day list's
// columns (INF_CRUISE_DAT) with the last stop's name, the platform and the
// bus registered on the trip sheet.
struct TBoardRow {
    int Cruise = 0;
    QString Nomer;
    QString NameRoute;
    QString Destination;   // the last stop's station
    QString Transit;       // "T" or "F"
    QString InfTransit;    // "*****" ends here, "ТРАНЗИТ" received, "транзит" expected
    QTime TimeDep;         // scheduled departure from this station
    QTime TimeArr;         // arrival at this station (transit trips)
    QString Status;        // the sheet's: "РО" departed, "РС" failed, "БЛ" blocked
    QTime TimeFact;        // actual departure
    QString Closed;        // "T" closed for sale
    QString NomerBus;      // the bus registered on the sheet
    int Platform = 0;
    int Stand = 0;

    bool isTransit() const { return Transit == QLatin1String("T"); }
    bool endsHere() const { return InfTransit == QLatin1String("*****"); }
};

// The trips of `date`, one statement. Nothing but the date is bound.
bool LoadBoardRows(const QSqlDatabase& db, const QDate& date, QVector<TBoardRow>* rows, QSqlError* error = nullptr);

// What a passenger is told about a departure.
enum class BoardState { OnTime, Boarding, Departed, Delayed, Cancelled, SaleClosed };
// What a passenger is told about a transit arrival.
enum class ArrivalState { Expected, Arrived, Delayed, Cancelled };

// The departure's state at `now`, from its trip sheet: failed -> cancelled,
// departed or closed with the actual time -> departed, blocked -> sale
// closed, a bus registered -> boarding, the time passed -> delayed.
BoardState DepartureState(const TBoardRow& r, const QTime& now);
ArrivalState TransitArrivalState(const TBoardRow& r, const QTime& now);
// The Russian words of a state ("отправлен 12:05" with the actual time).
QString DepartureStatusText(const TBoardRow& r, BoardState s);
QString ArrivalStatusText(ArrivalState s);

// How many departed trips the board still shows, the latest ones.
inline constexpr int kBoardDepartedShown = 3;
// Cancelled trips and arrivals stay this long after their time.
inline constexpr int kBoardKeepPastSecs = 30 * 60;
// A trip nobody departed stays as delayed this long after its time; later
// it is taken for a trip whose sheet was never kept, not a bus to wait for.
inline constexpr int kBoardKeepDelayedSecs = 60 * 60;

// The line shown when the board cannot read the database.
QString BoardStaleText(); // "данные не обновляются"

// The board as JSON (one line, UTF-8): the date, the time of the reading,
// whether the data is stale, the departures from now on with the last few
// departed ones, and the arrivals of transit trips.
QByteArray BoardJson(const QVector<TBoardRow>& rows, const QDate& date, const QTime& now, bool stale);
