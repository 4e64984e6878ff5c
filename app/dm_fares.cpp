// Fares, distances and what a trip sheet owes its carrier.
#include "app/dmst.h"

#include "db/procedures.h"
#include "db/sql.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

const QDate kCurrencyChange(2015, 9, 1);

// The DISTANCE row of a leg, stored in either order. Both ends must match:
// a row of one station with itself (left by merging two stations) is not the
// length of any leg.
QString legCondition(const QString& a, const QString& b)
{
    // a and b are spliced in as SQL text, so callers can pass numbers or column names. For
    // example, legCondition("5","7") matches the rows (5,7) and (7,5).
    return QStringLiteral("((ST1 = %1) AND (ST2 = %2)) OR ((ST1 = %2) AND (ST2 = %1))").arg(a, b);
}

// Formats with two decimals and '.' whatever the locale, since the text goes into SQL. For
// example, 12.5 gives "12.50".
QString km(double v) { return QString::number(v, 'f', 2); }

} // namespace

double TDmSt::TripFare(int trip, int station, const QDate& date, int otherStation, bool byDistance,
                       const QString& tripKind) const
{
    // The distance variant passes the two stations in the opposite order from RetTarif.
    const double tarif = byDistance ? proc::RetTarifDistance(DbReadTrans(), date, trip, otherStation, station)
                                    : proc::RetTarif(DbReadTrans(), date, trip, station, otherStation);
    // take is a percentage surcharge. For example, a tariff of 200 with take 10 gives 200 * 1.1 =
    // 220.
    const double fee = proc::TakeProc(DbReadTrans(), tripKind, station).take;
    return tarif * (fee / 100 + 1);
}

double TDmSt::FarePerKm(int trip, const QDate& date) const
{
    return proc::RetTarifLen(DbReadTrans(), trip, date);
}

double TDmSt::TakeDistance(double distance, int trip, const QDate& date) const
{
    return proc::TakeDistance(DbReadTrans(), distance, trip, date);
}

double TDmSt::StationDistance(int a, int b) const
{
    // A leg with no stored row gives the default 0.0.
    return scalar(DbReadTrans(),
                  QStringLiteral("SELECT LEN FROM DISTANCE\nWHERE ")
                      + legCondition(QString::number(a), QString::number(b)),
                  {}, 0.0)
        .toDouble();
}

bool TDmSt::SaveDistance(int a, int b, double length, QSqlError* error)
{
    const QSqlDatabase db = DbFastTrans();
    QSqlError err;
    // The lookup and the write share one transaction, so the key found is the one updated.
    Transaction tx(db);
    bool ok = tx.active();
    if (ok) {
        QSqlQuery q(db);
        ok = exec(q,
                  QStringLiteral("SELECT DISTANCE FROM DISTANCE\nWHERE ")
                      + legCondition(QString::number(a), QString::number(b)),
                  {}, &err);
        // Key 0 means no row exists for the leg in either order. A new row is then inserted with a
        // and b in the order given.
        const int key = ok && q.next() ? q.value(0).toInt() : 0;
        // The query is cleared before it is reused for the write.
        q.clear();
        if (ok && key != 0)
            ok = exec(q, QStringLiteral("UPDATE DISTANCE\nSET LEN = %1\nWHERE DISTANCE = %2").arg(km(length)).arg(key),
                      {}, &err);
        else if (ok)
            ok = exec(q,
                      QStringLiteral("INSERT INTO DISTANCE(ST1,ST2,LEN)\nVALUES(%1,%2,%3)").arg(a).arg(b).arg(km(length)),
                      {}, &err);
    } else {
        err = tx.lastError();
    }
    // Commit is attempted only when the statements succeeded, and a commit error replaces err.
    if (ok && !tx.commit()) {
        ok = false;
        err = tx.lastError();
    }
    if (!ok && error)
        *error = err;
    return ok;
}

double TDmSt::TripLength(int trip, int fromStation, int toStation) const
{
    // The same station gives zero without a query. Otherwise each leg returned by
    // FULL_CRUISE_BETWEEN_ST is matched through RPARENT and RST, and FIRST 1 picks one row when
    // duplicates exist. A leg without a row adds NULL, which SUM skips.
    if (fromStation == toStation)
        return 0.0;
    // The legs between the two stations and each leg's stored length, in one
    // statement.
    return scalar(DbReadTrans(),
                  QStringLiteral("SELECT SUM((SELECT FIRST 1 LEN FROM DISTANCE\nWHERE %1))\n"
                                 "FROM FULL_CRUISE_BETWEEN_ST(%2,%3,%4) P")
                      .arg(legCondition(QStringLiteral("P.RPARENT"), QStringLiteral("P.RST")))
                      .arg(fromStation)
                      .arg(toStation)
                      .arg(trip),
                  {}, 0.0)
        .toDouble();
}

int TDmSt::SheetCalcTarif(int trip, const QDate& date) const
{
    QSqlQuery q(DbReadTrans());
    // A sheet of the trip on that date decides first, and its stored value is returned as it is.
    if (exec(q, QStringLiteral("SELECT CALC_TARIF FROM CRUISE_WORK\nWHERE (CRUISE = %1) AND (DAT = ?)").arg(trip),
             {date})
        && q.next())
        return q.value(0).toInt();
    // Without a sheet, the trip's own flag decides: only 1 counts, while NULL or any other value
    // gives 0.
    const QVariant own =
        scalar(DbReadTrans(), QStringLiteral("SELECT CALC_TARIF FROM CRUISE\nWHERE CRUISE = %1").arg(trip));
    return !own.isNull() && own.toInt() == 1 ? 1 : 0;
}

int TDmSt::StopDayOffset(int trip, int station) const
{
    // ord is the stop's position on the trip; a missing stop gives 0.
    const int ord =
        scalar(DbReadTrans(),
               QStringLiteral("SELECT ORD FROM STAY\nWHERE (CRUISE = %1) AND (STATION = %2)").arg(trip).arg(station), {},
               0)
            .toInt();
    // Adds NEXT_DAY over every stop up to and including this one. For example, NEXT_DAY values 0,
    // 1 and 1 at orders 1 to 3 give 2 at the third stop.
    return scalar(DbReadTrans(),
                  QStringLiteral("SELECT SUM(STAY_TIME.NEXT_DAY)\nFROM STAY,STAY_TIME\n"
                                 "WHERE (STAY.STAY = STAY_TIME.STAY) AND (STAY.CRUISE = %1)"
                                 " AND (STAY_TIME.NEXT_DAY IS NOT NULL) AND (STAY.ORD <= %2)")
                      .arg(trip)
                      .arg(ord),
                  {}, 0)
        .toInt();
}

TExtraBaggage TDmSt::TicketExtraBaggage(int ticket) const
{
    TExtraBaggage extra;
    QSqlQuery q(DbReadTrans());
    // Only KOD = 1 rows count. An aggregate over no rows returns one row of NULLs, which convert
    // to 0.
    if (exec(q, QStringLiteral("SELECT SUM(KOL) AS KOL ,SUM(SUMMA) AS SUMMA FROM TICKET_DOP\n"
                               "WHERE (TICKET = %1) AND (KOD = 1)")
                    .arg(ticket))
        && q.next()) {
        extra.places = q.value(0).toInt();
        extra.sum = q.value(1).toDouble();
    }
    return extra;
}

double TDmSt::SheetTakings(int sheet) const
{
    // The sold tickets of the sheet, each with its extra-baggage sum, in one
    // statement; summed ticket by ticket.
    QString sql = QStringLiteral(
                      "SELECT TICKET,PRICE,PRICE_BAG,CUR_DAT,\n"
                      " (SELECT SUM(D.SUMMA) FROM TICKET_DOP D WHERE (D.TICKET = T.TICKET) AND (D.KOD = 1)) AS EXTRA\n"
                      "FROM TICKET T\n"
                      "WHERE (CRUISE_WORK = %1)\n"
                      " AND ((RET_TICKET = 0) OR (RET_TICKET IS NULL) OR (RET_TICKET_STATUS = 1))\n"
                      " AND ((PREV_TICKET_KOD = 0) OR (PREV_TICKET_KOD IS NULL))\n")
                      .arg(sheet);
    // With CHECK_INF set, only tickets with a positive CHECK_INF are counted.
    if (settings_.flag(Setting::CHECK_INF))
        sql += QStringLiteral(" AND (CHECK_INF > 0) AND (CHECK_INF IS NOT NULL)\n");
    sql += QStringLiteral(" AND (SEAT IS NOT NULL)");

    // ST_TAKE is a percentage kept back, and carrierPart is what remains. For example, 15 gives
    // 0.85.
    const double carrierPart = 1 - settings_.number(Setting::ST_TAKE) / 100;
    // When VAL_KOD is 2, the ticket price and baggage price of tickets created before
    // kCurrencyChange are doubled. The extra-baggage sum never is.
    const bool doubleOld = settings_.integer(Setting::VAL_KOD) == 2;
    double sum = 0.0;
    QSqlQuery q(DbReadTrans());
    // A failed query gives 0.0, the same as a sheet with no tickets.
    if (!exec(q, sql))
        return 0.0;
    while (q.next()) {
        const QDate created = q.value(3).toDate();
        const double times = doubleOld && created.isValid() && created < kCurrencyChange ? 2 : 1;
        // For example, carrierPart 0.85, price 100, bag 20, extra 10 and times 1 add 0.85 * 130 =
        // 110.5.
        sum += carrierPart * (q.value(1).toDouble() * times + q.value(2).toDouble() * times + q.value(4).toDouble());
    }
    return sum;
}
