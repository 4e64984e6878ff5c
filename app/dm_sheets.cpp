// Trip sheets: lazy creation with the standing reservations, the seat counts
// and the sales counters of a sheet.
#include "app/dmst.h"

#include "db/lock_wait.h"
#include "db/procedures.h"
#include "db/sql.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <map>
#include <vector>

namespace {


// Reservations made together with a new sheet are booked to this staff code.
constexpr int kSheetCreationDisp = 17;

// Reservation kinds (TICKET.PREV_TICKET) of standing reservations.
constexpr int kStandingReservation = 5;
constexpr int kReturnReservation = 7;

// Tickets created before this date were priced in the old currency unit and
// count twice where the settings' VAL_KOD is 2.
const QDate kCurrencyChange(2015, 9, 1);

QString soldConditions(int sheet, bool receiptsOnly)
{
    QString sql = QStringLiteral("WHERE (CRUISE_WORK = %1)\n"
                                 " AND ((RET_TICKET = 0) OR (RET_TICKET IS NULL) OR (RET_TICKET_STATUS = 1))\n")
                      .arg(sheet);
    if (receiptsOnly)
        sql += QStringLiteral(" AND (CHECK_INF > 0) AND (CHECK_INF IS NOT NULL)\n");
    sql += QStringLiteral(" AND (SEAT IS NOT NULL)");
    return sql;
}

} // namespace

int TDmSt::tripRunsOn(const QSqlDatabase& db, int trip, const QDate& date, QSqlError* error) const
{
    return proc::RetInfView(db, trip, date, error).value_or(0);
}

int TDmSt::TripRunsOn(int trip, const QDate& date) const
{
    return tripRunsOn(DbReadTrans(), trip, date, nullptr);
}

int TDmSt::lastStationOn(const QSqlDatabase& db, int trip, bool* found, QSqlError* error) const
{
    QSqlQuery q(db);
    *found = false;
    if (!exec(q, QStringLiteral("SELECT STATION FROM STAY\nWHERE (CRUISE = %1) AND (CHILDREN = 0)").arg(trip), {},
              error))
        return 0;
    if (!q.next())
        return 0;
    *found = true;
    return q.value(0).toInt();
}

bool TDmSt::CreateSheetsForDays(int trip, int days, const QDate& first, QSqlError* error)
{
    // The database decides, day by day, whether the trip runs, and makes or
    // removes its sheets by the rules of CreateTripSheet, in one call.
    if (days <= 0)
        return true;
    return proc::CreateCruiseWorks(DbFastTrans(), trip, first, days, error).has_value();
}

int TDmSt::CreateTripSheet(int trip, const QDate& date, QSqlError* error)
{
    QSqlError err;
    const int sheet = createTripSheet(trip, date, &err);
    if (err.isValid()) {
        if (error)
            *error = err;
        return 0;
    }
    return sheet;
}

int TDmSt::createTripSheet(int trip, const QDate& date, QSqlError* err)
{
    const QSqlDatabase db = DbFastTrans();
    QSqlQuery q(db);

    // The trip's defaults.
    if (!exec(q, QStringLiteral("SELECT MARK_BUS,CARRIER,TRANSIT,IN_BRON,OUT_BRON,KOD_BRON,REVERSE FROM CRUISE\n"
                                "WHERE CRUISE = %1")
                     .arg(trip),
              {}, err))
        return 0;
    if (!q.next())
        return 0;
    const QVariant model = q.value(QStringLiteral("MARK_BUS"));
    const QVariant carrier = q.value(QStringLiteral("CARRIER"));
    const bool transit = q.value(QStringLiteral("TRANSIT")).toString() == QLatin1String("T");
    const int inBron = q.value(QStringLiteral("IN_BRON")).toInt();
    const int outBron = q.value(QStringLiteral("OUT_BRON")).toInt();
    const int kodBron = q.value(QStringLiteral("KOD_BRON")).toInt();
    const QString reverse = q.value(QStringLiteral("REVERSE")).toString().trimmed();
    q.clear();

    // A trip that ends here gets a sheet only when it is sold for the return.
    if (reverse.isEmpty() || reverse == QLatin1String("F")) {
        bool found = false;
        const int last = lastStationOn(db, trip, &found, err);
        if (err->isValid())
            return 0;
        if (found && last == settings_.integer(Setting::STATION))
            return 0;
    }

    // Seats of the trip's bus model; none for a transit trip.
    int seats = 0;
    if (!transit) {
        if (!exec(q, QStringLiteral("SELECT SEAT FROM MARK_BUS\nWHERE MARK_BUS = %1").arg(model.toInt()), {}, err))
            return 0;
        if (q.next())
            seats = q.value(0).toInt();
        q.clear();
    }

    const std::optional<int> created = proc::InsCruiseWork(DbFastTrans(), {trip, date, model, seats, carrier}, err);
    if (!created)
        return 0;
    const int sheet = *created;

    // The standing reservations: the trip's own, then its further ones. Where
    // they overlap, the first one to name a seat keeps it, as it always has;
    // the seats are taken in ascending order whatever the order of the rows
    // (the order every multi-seat write keeps, db/README.md).
    std::vector<TStandingReservation> standing;
    if (inBron >= 1 && outBron >= 1 && kodBron >= 1)
        standing.push_back({inBron, outBron, kodBron, QString(), kStandingReservation});
    if (!exec(q, QStringLiteral("SELECT IN_BRON,OUT_BRON,PREV_TICKET_FIO,KOD_BRON,REVERSE FROM CRUISE_DOP\n"
                                "WHERE (CRUISE = %1) AND (KOD = 2)")
                     .arg(trip),
              {}, err))
        return 0;
    while (q.next())
        standing.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(3).toInt(), q.value(2).toString(),
                            q.value(4).toString() == QLatin1String("T") ? kReturnReservation : kStandingReservation});
    q.clear();
    if (!reserveStanding(trip, sheet, standing, err))
        return 0;

    // The sheet's sold and reserved counts.
    SheetSeatCounts(sheet, true, err);
    if (err->isValid())
        return 0;
    return sheet;
}

bool TDmSt::ReserveSeats(int trip, int sheet, const QString& note, int code, int firstSeat, int lastSeat, int kind,
                         QSqlError* error)
{
    return reserveStanding(trip, sheet, {{firstSeat, lastSeat, code, note, kind}}, error);
}

bool TDmSt::reserveStanding(int trip, int sheet, const std::vector<TStandingReservation>& standing, QSqlError* error)
{
    // Which reservation each seat goes to: the first that names it. A
    // reservation always holds a seat: seat numbers start at 1.
    std::map<int, const TStandingReservation*> bySeat;
    for (const TStandingReservation& r : standing)
        for (int seat = std::max(r.firstSeat, 1); seat <= r.lastSeat; ++seat)
            bySeat.emplace(seat, &r);
    if (bySeat.empty())
        return true;
    const QSqlDatabase db = DbFastTrans();
    QSqlError err;
    bool found = false;
    const int destination = lastStationOn(db, trip, &found, &err);
    // Ascending seats (std::map): the global order of seat writes.
    for (const auto& [seat, r] : bySeat) {
        if (err.isValid())
            break;
        const std::optional<int> ticket =
            proc::InsTicketPrev(db, {sheet, seat, r->code, r->kind, destination, kSheetCreationDisp}, &err);
        if (!ticket)
            break;
        const QString fio = r->note.trimmed();
        TStatement q(db);
        if (!fio.isEmpty() && *ticket > 0)
            exec(q, QStringLiteral("UPDATE TICKET\nSET PREV_TICKET_FIO = ?\nWHERE TICKET = ?"), {fio, *ticket}, &err);
    }
    if (err.isValid()) {
        if (error)
            *error = err;
        return false;
    }
    return true;
}

int TDmSt::FindTripSheet(int trip, const QDate& date) const
{
    return scalar(DbReadTrans(),
                  QStringLiteral("SELECT CRUISE_WORK FROM CRUISE_WORK\nWHERE (CRUISE = %1) AND (DAT = ?)").arg(trip),
                  {date}, 0)
        .toInt();
}

int TDmSt::EnsureTripSheet(int trip, const QDate& date, QSqlError* error)
{
    if (const int sheet = FindTripSheet(trip, date))
        return sheet;
    QSqlError err;
    bool expired = false;
    {
        // The new sheet waits for another workstation making the same sheet
        // at the same moment; the wait is bounded.
        Transaction tx(DbFastTrans());
        TLockWait bound(DbFastTrans());
        if (!tx.active()) {
            err = tx.lastError();
        } else {
            const int sheet = CreateTripSheet(trip, date, &err);
            expired = bound.expired();
            if (!err.isValid() && !expired && tx.commit())
                return sheet;
            if (!err.isValid())
                err = tx.lastError();
        }
    }
    if (expired) {
        if (error)
            *error = TLockWait::Error();
        return 0;
    }
    // Another workstation may have made the same sheet at the same moment:
    // the unique (trip, date) index refused ours, theirs is the sheet.
    if (const int sheet = FindTripSheet(trip, date))
        return sheet;
    if (error)
        *error = err;
    return 0;
}

TSeatCounts TDmSt::SheetSeatCounts(int sheet, bool save, QSqlError* error)
{
    TSeatCounts counts;
    if (const auto c = proc::RetInfSeat(DbFastTrans(), sheet, save, error)) {
        counts.sold = c->sold;
        counts.reserved = c->reserved;
    }
    return counts;
}

int TDmSt::CountSheetTickets(int sheet) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT COUNT(*) FROM TICKET\nWHERE (CRUISE_WORK = %1)").arg(sheet), {},
                  0)
        .toInt();
}

int TDmSt::CountSoldSeats(int sheet) const
{
    return scalar(DbReadTrans(),
                  QStringLiteral("SELECT COUNT(*) FROM TICKET\nWHERE (CRUISE_WORK = %1)\n AND (SEAT <> 0)\n"
                                 " AND ((RET_TICKET = 0) OR (RET_TICKET IS NULL))\n"
                                 " AND (CHECK_INF > 0) AND (CHECK_INF IS NOT NULL)")
                      .arg(sheet),
                  {}, 0)
        .toInt();
}

int TDmSt::CountSoldNotReserved(int sheet) const
{
    return scalar(DbReadTrans(),
                  QStringLiteral("SELECT COUNT(*) FROM TICKET\n"
                                 "WHERE (CRUISE_WORK = %1)\n"
                                 " AND ((RET_TICKET = 0) OR (RET_TICKET IS NULL) OR (RET_TICKET_STATUS = 1))\n"
                                 " AND ((PREV_TICKET_KOD = 0) OR (PREV_TICKET_KOD IS NULL))\n"
                                 " AND (CHECK_INF > 0) AND (CHECK_INF IS NOT NULL)\n"
                                 " AND (SEAT IS NOT NULL)")
                      .arg(sheet),
                  {}, 0)
        .toInt();
}

TSheetSales TDmSt::SheetSales(int trip, const QDate& date) const
{
    TSheetSales sales;
    const int sheet = FindTripSheet(trip, date);
    if (sheet == 0)
        return sales;
    const bool doubleOld = settings_.integer(Setting::VAL_KOD) == 2;
    QSqlQuery q(DbReadTrans());
    if (!exec(q, QStringLiteral("SELECT CUR_DAT,PRICE FROM TICKET\n")
                     + soldConditions(sheet, settings_.flag(Setting::CHECK_INF))))
        return sales;
    while (q.next()) {
        const QDate created = q.value(0).toDate();
        const double price = q.value(1).toDouble();
        ++sales.count;
        sales.sum += (doubleOld && created.isValid() && created < kCurrencyChange) ? 2 * price : price;
    }
    return sales;
}

