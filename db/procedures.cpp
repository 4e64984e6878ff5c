/*
 * Each wrapper builds one statement for a stored procedure, runs it through exec() or scalar()
 * from db/sql.h with positional or named binds, and reads its first row by column name or
 * position. Results come back as std::optional where a failure must be told apart from an empty
 * answer, and as plain values with zero defaults where it need not; list procedures leave the
 * caller's query positioned before its rows.
 */
#include "db/procedures.h"

#include "db/sql.h"

namespace proc {

namespace {

// The first row's column `name`, or nothing when the statement failed or gave no row.
template <class Query>
std::optional<QVariant> single(Query& q, bool ok, const char* name)
{
    // A failed statement and one that returned no row both give nullopt; the error filled in by
    // exec, if asked for, tells them apart.
    if (!ok || !q.next())
        return std::nullopt;
    return q.value(QLatin1String(name));
}

double number(const QSqlDatabase& db, const QString& sql, std::initializer_list<Bind> binds)
{
    return scalar(db, sql, binds, 0.0).toDouble();
}

bool seatList(const QSqlDatabase& db, const QString& sql, std::vector<int>* seats)
{
    // Cleared first, so a failed statement leaves an empty list rather than stale seats.
    seats->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!exec(q, sql))
        return false;
    // Reads only the first column of each row, in the order the statement returns.
    while (q.next())
        seats->push_back(q.value(0).toInt());
    return true;
}

}  // namespace

std::optional<int> RetInfView(const QSqlDatabase& db, int trip, const QDate& date, QSqlError* error)
{
    TStatement q(db);
    const bool ok = exec(q, QStringLiteral("EXECUTE PROCEDURE RET_INF_VIEW (:ICRUISE, :ICURDAT)"),
                         {Bind(QStringLiteral("ICRUISE"), trip), Bind(QStringLiteral("ICURDAT"), date)}, error);
    const auto v = single(q, ok, "RRET");
    return v ? std::optional<int>(v->toInt()) : std::nullopt;
}

std::optional<int> DtInSeason(const QSqlDatabase& db, int trip, const QDate& date, QSqlError* error)
{
    TStatement q(db);
    const bool ok = exec(q, QStringLiteral("EXECUTE PROCEDURE DT_IN_SEASON (:ICRUISE, :IDAT)"),
                         {Bind(QStringLiteral("ICRUISE"), trip), Bind(QStringLiteral("IDAT"), date)}, error);
    const auto v = single(q, ok, "RRET");
    return v ? std::optional<int>(v->toInt()) : std::nullopt;
}

std::optional<int> ClearInf(const QSqlDatabase& db, QSqlError* error)
{
    QSqlQuery q(db);
    const bool ok = exec(q, QStringLiteral("EXECUTE PROCEDURE CLEAR_INF"), {}, error);
    const auto v = single(q, ok, "RCOUNT");
    return v ? std::optional<int>(v->toInt()) : std::nullopt;
}

std::optional<int> InsCruiseWork(const QSqlDatabase& db, const TNewSheet& s, QSqlError* error)
{
    TStatement q(db);
    const bool ok =
        exec(q, QStringLiteral("EXECUTE PROCEDURE INS_CRUISE_WORK (:ICRUISE, :IDAT, :IMARK_BUS, :ISEAT, :ICARRIER)"),
             {Bind(QStringLiteral("ICRUISE"), s.trip), Bind(QStringLiteral("IDAT"), s.date),
              Bind(QStringLiteral("IMARK_BUS"), s.busModel), Bind(QStringLiteral("ISEAT"), s.seats),
              Bind(QStringLiteral("ICARRIER"), s.carrier)},
             error);
    const auto v = single(q, ok, "RCRUISE_WORK");
    // The call succeeded but returned no row: an error is made up so that the caller still gets a
    // reason, and only when one was asked for.
    if (ok && !v && error)
        *error = QSqlError(QStringLiteral("INS_CRUISE_WORK returned no sheet"), QString(),
                           QSqlError::TransactionError);
    return v ? std::optional<int>(v->toInt()) : std::nullopt;
}

std::optional<TSheetsMade> CreateCruiseWorks(const QSqlDatabase& db, int trip, const QDate& first, int days,
                                             QSqlError* error)
{
    TStatement q(db);
    const bool ok = exec(q, QStringLiteral("EXECUTE PROCEDURE CREATE_CRUISE_WORKS (?, ?, ?)"),
                         {trip > 0 ? QVariant(trip) : QVariant(QMetaType::fromType<int>()), first, days}, error);
    if (!ok || !q.next())
        return std::nullopt;
    return TSheetsMade{q.value(QStringLiteral("RMADE")).toInt(), q.value(QStringLiteral("RREMOVED")).toInt()};
}

std::optional<int> InsTicketPrev(const QSqlDatabase& db, const TSeatReservation& r, QSqlError* error)
{
    TStatement q(db);
    const bool ok = exec(q,
                         QStringLiteral("EXECUTE PROCEDURE INS_TICKET_PREV (:ICRUISE_WORK, :ISEAT, :IKOD, :IVID, "
                                        ":ITO_ST, :IDISP)"),
                         {Bind(QStringLiteral("ICRUISE_WORK"), r.sheet), Bind(QStringLiteral("ISEAT"), r.seat),
                          Bind(QStringLiteral("IKOD"), r.code), Bind(QStringLiteral("IVID"), r.kind),
                          Bind(QStringLiteral("ITO_ST"), r.toStation), Bind(QStringLiteral("IDISP"), r.dispatcher)},
                         error);
    // A failed statement gives nullopt before single() is reached.
    if (!ok)
        return std::nullopt;
    const auto v = single(q, ok, "RTICKET");
    // A successful call without a row yields 0, so the caller can tell "no ticket key" from a
    // failure.
    return v ? v->toInt() : 0;
}

bool InsTicketBlk(const QSqlDatabase& db, int sheet, int seat, int dispatcher, int formerSeat, QSqlError* error)
{
    TStatement q(db);
    // Only success is reported; no output of the procedure is read.
    return exec(q, QStringLiteral("EXECUTE PROCEDURE INS_TICKET_BLK (:ICRUISE_WORK, :ISEAT, :IDISP,:IDOP_SEAT)"),
                {Bind(QStringLiteral("ICRUISE_WORK"), sheet), Bind(QStringLiteral("ISEAT"), seat),
                 Bind(QStringLiteral("IDISP"), dispatcher), Bind(QStringLiteral("IDOP_SEAT"), formerSeat)},
                error);
}

std::optional<TSeatCount> RetInfSeat(const QSqlDatabase& db, int sheet, bool save, QSqlError* error)
{
    TStatement q(db);
    if (!exec(q, QStringLiteral("EXECUTE PROCEDURE RET_INF_SEAT (:ICRUISE_WORK,:ISAVE)"),
              {Bind(QStringLiteral("ICRUISE_WORK"), sheet), Bind(QStringLiteral("ISAVE"), save ? 1 : 0)}, error)
        || !q.next())
        return std::nullopt;
    return TSeatCount{q.value(QStringLiteral("RSEL")).toInt(), q.value(QStringLiteral("RBRON")).toInt()};
}

TStationFee TakeProc(const QSqlDatabase& db, const QString& tripKind, int station, QSqlError* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    TStationFee fee;
    // The station is written into the statement text as a number, while the trip kind is bound and
    // cast to VARCHAR(3).
    if (exec(q, QStringLiteral("SELECT RST_TAKE,RKOMISSION,RBAGGAGE FROM TAKE_PROC(CAST(? AS VARCHAR(3)),%1)").arg(station),
             {tripKind}, error)
        && q.next()) {
        fee.take = q.value(0).toDouble();
        fee.commission = q.value(1).toDouble();
        fee.baggage = q.value(2).toDouble();
    }
    // On failure or with no row all three stay 0; only *error shows which happened.
    return fee;
}

std::optional<double> TakeProcCruiseDat(const QSqlDatabase& db, int trip, int station, const QDate& date,
                                        QSqlError* error)
{
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("SELECT RRET_PRICE FROM TAKE_PROC_CRUISE_DAT(?, ?, ?)"), {trip, station, date}, error))
        return std::nullopt;
    // A failed statement gives nullopt; a successful one without a row gives 0.0.
    return q.next() ? q.value(0).toDouble() : 0.0;
}

double RetTarif(const QSqlDatabase& db, const QDate& date, int trip, int fromStation, int toStation)
{
    // The trip and both stations are formatted into the text as integers; only the date is bound.
    return number(db,
                  QStringLiteral("SELECT RTARIF FROM RET_TARIF(?,%1,%2,%3)")
                      .arg(trip)
                      .arg(fromStation)
                      .arg(toStation),
                  {date});
}

double RetTarifDistance(const QSqlDatabase& db, const QDate& date, int trip, int toStation, int fromStation)
{
    // Arguments keep this function's parameter order, destination before origin, in the procedure
    // call.
    return number(db,
                  QStringLiteral("SELECT RTARIF FROM RET_TARIF_DISTANCE(?,%1,%2,%3)")
                      .arg(trip)
                      .arg(toStation)
                      .arg(fromStation),
                  {date});
}

double RetTarifLen(const QSqlDatabase& db, int trip, const QDate& date)
{
    return number(db, QStringLiteral("SELECT RTARIF FROM RET_TARIF_LEN(%1,?)").arg(trip), {date});
}

double TakeDistance(const QSqlDatabase& db, double distance, int trip, const QDate& date)
{
    // The distance goes into the text with two decimals, 7.5 becoming "7.50", before the trip
    // number; the date is bound.
    return number(db,
                  QStringLiteral("SELECT RDISTANCE FROM TAKE_DISTANCE(%1,%2,?)")
                      .arg(QString::number(distance, 'f', 2))
                      .arg(trip),
                  {date});
}

bool CruiseTimeBronSeat(const QSqlDatabase& db, int trip, int order, std::vector<int>* seats)
{
    // ORDER BY RSEAT makes seatList append the seats in ascending order.
    return seatList(db,
                    QStringLiteral("SELECT RSEAT FROM CRUISE_TIME_BRON_SEAT(%1,%2)\nORDER BY RSEAT").arg(trip).arg(order),
                    seats);
}

bool CruiseTimeBronSeatAfter(const QSqlDatabase& db, int trip, int order, std::vector<int>* seats)
{
    return seatList(db,
                    QStringLiteral("SELECT RSEAT FROM CRUISE_TIME_BRON_SEAT_AFTER(%1,%2)\nORDER BY RSEAT")
                        .arg(trip)
                        .arg(order),
                    seats);
}

bool OpenCruiseTime(QSqlQuery& q, int trip, const QDate& date, int boarding, QSqlError* error)
{
    // Forward-only before exec, as the caller reads the rows once; the query is returned
    // positioned before its first row, ordered by RORD.
    q.setForwardOnly(true);
    return exec(q, QStringLiteral("SELECT * FROM CRUISE_TIME(%1,?,%2)\nORDER BY RORD").arg(trip).arg(boarding), {date},
                error);
}

bool OpenInfCruiseDat(QSqlQuery& q, const QDate& date, const QString& number, int ownStation, QSqlError* error)
{
    q.setForwardOnly(true);
    const QString select = QStringLiteral("SELECT * FROM INF_CRUISE_DAT(?)\n");
    const QString order = QStringLiteral("\nORDER BY RTIME_DEP");
    // A number that is blank after trimming selects by last stop instead; "  12 " is bound as
    // "12".
    if (!number.trimmed().isEmpty())
        return exec(q, select + QStringLiteral("WHERE (NOMER = CAST(? AS VARCHAR(100)))") + order,
                    {date, number.trimmed()}, error);
    // ownStation is formatted into the WHERE clause; only the date is bound.
    return exec(q, select + QStringLiteral("WHERE (RLAST <> %1)").arg(ownStation) + order, {date}, error);
}

bool OpenInfSelTicket(QSqlQuery& q, const QDate& from, const QDate& to, int cashier, QSqlError* error)
{
    q.setForwardOnly(true);
    // The cashier key is appended after the WHERE via sqlKey, while the two dates are bound.
    return exec(q, QStringLiteral("SELECT RTICKET,RDAT_OUT FROM INF_SEL_TICKET(?,?)\nWHERE RCASHIER = ") + sqlKey(cashier),
                {from, to}, error);
}

}  // namespace proc
