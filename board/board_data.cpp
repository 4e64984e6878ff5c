/*
 * Turns one day's trips into the content of a departures and arrivals board. LoadBoardRows reads
 * one TBoardRow per trip of a date. DepartureState and TransitArrivalState classify a row against
 * the current time, with status codes taking priority over times. The text and code helpers turn
 * those states into shown words and machine codes, and BoardJson filters, orders and serialises
 * the rows into one compact JSON object. Nothing is kept between calls.
 */
#include "board/board_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

#include "util/utils.h"

namespace {

// Invalid times, including NULL columns, become empty text, so the board shows a blank cell.
QString timeText(const QTime& t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString(); }

// Zero or negative numbers, which is what a NULL column read with toInt gives, print as empty.
QString numberText(int n) { return n > 0 ? QString::number(n) : QString(); }

// Machine code for the JSON "state" field; a value outside the listed cases falls back to
// "ontime".
const char* departureCode(BoardState s)
{
    switch (s) {
    case BoardState::OnTime: return "ontime";
    case BoardState::Boarding: return "boarding";
    case BoardState::Departed: return "departed";
    case BoardState::Delayed: return "delayed";
    case BoardState::Cancelled: return "cancelled";
    case BoardState::SaleClosed: return "closed";
    }
    return "ontime";
}

// Arrival codes share the departure vocabulary: Expected is reported as "ontime" too.
const char* arrivalCode(ArrivalState s)
{
    switch (s) {
    case ArrivalState::Expected: return "ontime";
    case ArrivalState::Arrived: return "arrived";
    case ArrivalState::Delayed: return "delayed";
    case ArrivalState::Cancelled: return "cancelled";
    }
    return "ontime";
}

// Whether `t` lies more than `secs` before `now` (times of one day).
bool longBefore(const QTime& t, const QTime& now, int secs) { return t.isValid() && t.secsTo(now) > secs; }

} // namespace

// Replaces *rows with one row per trip for `date`; on a failed prepare, exec or fetch it returns
// false with *rows empty and, when `error` is given, the driver's error. Columns are read by
// position, so the select list order must match the reads below.
bool LoadBoardRows(const QSqlDatabase& db, const QDate& date, QVector<TBoardRow>* rows, QSqlError* error)
{
    rows->clear();
    QSqlQuery q(db);
    // In the query a recorded arrival of 00:00 becomes NULL and so an invalid time, an
    // RCRUISE_WORK of 0 joins no CRUISE_WORK row, and this station is the one in the first SETTING
    // row.
    q.setForwardOnly(true);
    // The arrival at this station is looked up for transit trips only.
    if (!q.prepare(QStringLiteral(
            "SELECT D.CRUISE, D.NOMER, D.NAMEROUTE, S.NAME, D.TRANSIT, D.INF_TRANSIT, D.RTIME_DEP,\n"
            "       IIF(D.TRANSIT = 'T',\n"
            "           (SELECT FIRST 1 NULLIF(T.IN_TIME, TIME '00:00') FROM STAY Y\n"
            "            JOIN STAY_TIME T ON T.STAY = Y.STAY\n"
            "            WHERE Y.CRUISE = D.CRUISE\n"
            "              AND Y.STATION = (SELECT FIRST 1 STATION FROM SETTING ORDER BY SETTING)),\n"
            "           NULL),\n"
            "       D.STATUS, D.TIME_FACT, D.RCLOSED, W.NOMER_BUS, C.PL, D.RPR\n"
            "FROM INF_CRUISE_DAT(?) D\n"
            "LEFT JOIN CRUISE C ON C.CRUISE = D.CRUISE\n"
            "LEFT JOIN STATION S ON S.STATION = D.RLAST\n"
            "LEFT JOIN CRUISE_WORK W ON W.CRUISE_WORK = NULLIF(D.RCRUISE_WORK, 0)"))) {
        if (error)
            *error = q.lastError();
        return false;
    }
    q.addBindValue(date);
    if (!q.exec()) {
        if (error)
            *error = q.lastError();
        return false;
    }
    while (q.next()) {
        TBoardRow r;
        r.Cruise = q.value(0).toInt();
        r.Nomer = TrimmedText(q.value(1));
        r.NameRoute = TrimmedText(q.value(2));
        r.Destination = TrimmedText(q.value(3));
        r.Transit = TrimmedText(q.value(4));
        r.InfTransit = TrimmedText(q.value(5));
        r.TimeDep = q.value(6).toTime();
        r.TimeArr = q.value(7).toTime();
        r.Status = TrimmedText(q.value(8));
        r.TimeFact = q.value(9).toTime();
        r.Closed = TrimmedText(q.value(10));
        r.NomerBus = TrimmedText(q.value(11));
        // Platform comes from CRUISE.PL and Stand from RPR; a missing CRUISE row gives 0, shown
        // blank.
        r.Platform = q.value(12).toInt();
        r.Stand = q.value(13).toInt();
        rows->append(r);
    }
    // A fetch error ends the loop like the last row, so the partial list is dropped.
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError();
        rows->clear();
        return false;
    }
    return true;
}

// Checks run in priority order, so a status code wins over the bus or the clock. Delay compares
// the schedule with now cut to whole minutes: TimeDep 10:05 at 10:05:40 is OnTime, at 10:06:00
// Delayed.
BoardState DepartureState(const TBoardRow& r, const QTime& now)
{
    if (r.Status == QStringLiteral("РС"))
        return BoardState::Cancelled;
    if (r.Status == QStringLiteral("РО") || (r.Closed == QLatin1String("T") && r.TimeFact.isValid()))
        return BoardState::Departed;
    if (r.Status == QStringLiteral("БЛ"))
        return BoardState::SaleClosed;
    if (!r.NomerBus.isEmpty())
        return BoardState::Boarding;
    if (r.TimeDep.isValid() && now.isValid() && r.TimeDep < QTime(now.hour(), now.minute()))
        return BoardState::Delayed;
    return BoardState::OnTime;
}

// Cancelled comes first; a row that has left or has its bus assigned has arrived. Otherwise the
// arrival time, or the departure time when there is none, is compared with now to the minute.
ArrivalState TransitArrivalState(const TBoardRow& r, const QTime& now)
{
    if (r.Status == QStringLiteral("РС"))
        return ArrivalState::Cancelled;
    if (r.InfTransit == QStringLiteral("ТРАНЗИТ") || DepartureState(r, now) == BoardState::Departed
        || !r.NomerBus.isEmpty())
        return ArrivalState::Arrived;
    const QTime at = r.TimeArr.isValid() ? r.TimeArr : r.TimeDep;
    if (at.isValid() && now.isValid() && at < QTime(now.hour(), now.minute()))
        return ArrivalState::Delayed;
    return ArrivalState::Expected;
}

QString DepartureStatusText(const TBoardRow& r, BoardState s)
{
    switch (s) {
    case BoardState::OnTime: return QStringLiteral("по расписанию");
    case BoardState::Boarding: return QStringLiteral("посадка");
    case BoardState::Departed:
        return r.TimeFact.isValid() ? QStringLiteral("отправлен ") + timeText(r.TimeFact) : QStringLiteral("отправлен");
    case BoardState::Delayed: return QStringLiteral("задерживается");
    case BoardState::Cancelled: return QStringLiteral("отменён");
    case BoardState::SaleClosed: return QStringLiteral("продажа закрыта");
    }
    return {};
}

QString ArrivalStatusText(ArrivalState s)
{
    switch (s) {
    case ArrivalState::Expected: return QStringLiteral("ожидается");
    case ArrivalState::Arrived: return QStringLiteral("прибыл");
    case ArrivalState::Delayed: return QStringLiteral("задерживается");
    case ArrivalState::Cancelled: return QStringLiteral("отменён");
    }
    return {};
}

QString BoardStaleText() { return QStringLiteral("данные не обновляются"); }

// Rows whose times fall far enough behind `now` drop out, so the board shrinks as the day passes;
// each row's state is worked out again when writing, from the same inputs as when filtering.
QByteArray BoardJson(const QVector<TBoardRow>& rows, const QDate& date, const QTime& now, bool stale)
{
    // Departures: every trip leaving from here, by scheduled time; of the
    // departed ones only the latest few, of the cancelled ones only the recent.
    QVector<const TBoardRow*> leaving;
    QVector<const TBoardRow*> departed;
    QVector<const TBoardRow*> arriving;
    for (const TBoardRow& r : rows) {
        // A transit trip can appear both among arrivals and departures. Arrived or cancelled ones
        // drop after kBoardKeepPastSecs, delayed ones after kBoardKeepDelayedSecs: were that 600
        // s, a 10:00 arrival would go at 10:10:01.
        if (r.isTransit()) {
            const QTime at = r.TimeArr.isValid() ? r.TimeArr : r.TimeDep;
            const ArrivalState a = TransitArrivalState(r, now);
            if (at.isValid()
                && !((a == ArrivalState::Arrived || a == ArrivalState::Cancelled) && longBefore(at, now, kBoardKeepPastSecs))
                && !(a == ArrivalState::Delayed && longBefore(at, now, kBoardKeepDelayedSecs)))
                arriving << &r;
        }
        // Rows ending here have no departure, and rows without a scheduled departure cannot be
        // placed in time order.
        if (r.endsHere() || !r.TimeDep.isValid())
            continue;
        const BoardState s = DepartureState(r, now);
        if (s == BoardState::Departed)
            departed << &r;
        else if (!(s == BoardState::Cancelled && longBefore(r.TimeDep, now, kBoardKeepPastSecs))
                 && !(s == BoardState::Delayed && longBefore(r.TimeDep, now, kBoardKeepDelayedSecs)))
            leaving << &r;
    }
    const auto byDeparture = [](const TBoardRow* a, const TBoardRow* b) { return a->TimeDep < b->TimeDep; };
    const auto byActual = [](const TBoardRow* a, const TBoardRow* b) {
        const QTime ta = a->TimeFact.isValid() ? a->TimeFact : a->TimeDep;
        const QTime tb = b->TimeFact.isValid() ? b->TimeFact : b->TimeDep;
        return ta < tb;
    };
    // Departed trips are ordered by when they actually left and only the last kBoardDepartedShown
    // kept: were that 3 with five departed, the two earliest are removed. The rest are merged back
    // and placed by scheduled time.
    std::stable_sort(departed.begin(), departed.end(), byActual);
    if (departed.size() > kBoardDepartedShown)
        departed.remove(0, departed.size() - kBoardDepartedShown);
    leaving += departed;
    // stable_sort keeps the query's order among trips with equal times.
    std::stable_sort(leaving.begin(), leaving.end(), byDeparture);
    std::stable_sort(arriving.begin(), arriving.end(), [](const TBoardRow* a, const TBoardRow* b) {
        return (a->TimeArr.isValid() ? a->TimeArr : a->TimeDep) < (b->TimeArr.isValid() ? b->TimeArr : b->TimeDep);
    });

    QJsonArray deps;
    for (const TBoardRow* r : leaving) {
        const BoardState s = DepartureState(*r, now);
        // Destination falls back to the route name when the last stop's station was not found.
        deps.append(QJsonObject{
            {QStringLiteral("time"), timeText(r->TimeDep)},
            {QStringLiteral("trip"), r->Nomer},
            {QStringLiteral("destination"), r->Destination.isEmpty() ? r->NameRoute : r->Destination},
            {QStringLiteral("platform"), numberText(r->Platform)},
            {QStringLiteral("stand"), numberText(r->Stand)},
            {QStringLiteral("status"), DepartureStatusText(*r, s)},
            {QStringLiteral("state"), QLatin1String(departureCode(s))},
        });
    }
    QJsonArray arrs;
    for (const TBoardRow* r : arriving) {
        const ArrivalState s = TransitArrivalState(*r, now);
        arrs.append(QJsonObject{
            {QStringLiteral("time"), timeText(r->TimeArr.isValid() ? r->TimeArr : r->TimeDep)},
            {QStringLiteral("trip"), r->Nomer},
            {QStringLiteral("route"), r->NameRoute},
            {QStringLiteral("platform"), numberText(r->Platform)},
            {QStringLiteral("stand"), numberText(r->Stand)},
            {QStringLiteral("status"), ArrivalStatusText(s)},
            {QStringLiteral("state"), QLatin1String(arrivalCode(s))},
        });
    }
    // The stale flag is always present; the notice text is added only when it is set.
    QJsonObject board{
        {QStringLiteral("date"), date.toString(QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("time"), timeText(now)},
        {QStringLiteral("stale"), stale},
        {QStringLiteral("departures"), deps},
        {QStringLiteral("arrivals"), arrs},
    };
    if (stale)
        board.insert(QStringLiteral("notice"), BoardStaleText());
    return QJsonDocument(board).toJson(QJsonDocument::Compact);
}
