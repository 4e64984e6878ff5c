// Small lookups by key, one statement each, and the few shared counters.
// A missing row gives 0 or an empty text; failures are logged, not shown.
#include "app/dmst.h"

#include "db/procedures.h"
#include "db/sql.h"
#include "util/utils.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

// --- stations and stops -----------------------------------------------------

QString TDmSt::StationName(int station) const
{
    // The key goes through sqlKey into the text. A missing row converts to an empty name.
    return scalar(DbReadTrans(), QStringLiteral("SELECT NAME FROM STATION\nWHERE STATION = ") + sqlKey(station)).toString();
}

QString TDmSt::StationNameByCode(const QString& code) const
{
    // A '0' is put in front of the trimmed code before matching, so " 12" looks up KOD "012".
    // StationNameByKod matches the text exactly as given.
    return scalar(DbReadTrans(), QStringLiteral("SELECT NAME FROM STATION\nWHERE KOD = ?"),
                  {QStringLiteral("0") + code.trimmed()})
        .toString();
}

QString TDmSt::StationNameByKod(const QString& kod) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT NAME FROM STATION\nWHERE KOD = ?"), {kod}).toString();
}

QString TDmSt::StationCode(int station) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT KOD FROM STATION\nWHERE STATION = ") + sqlKey(station)).toString();
}

int TDmSt::StopStation(int stop) const
{
    // A missing stop gives 0.
    return scalar(DbReadTrans(), QStringLiteral("SELECT STATION FROM STAY\nWHERE STAY = ") + sqlKey(stop), {}, 0).toInt();
}

int TDmSt::FirstStation(int trip) const
{
    // The first stop is the one whose PARENT is 0.
    return scalar(DbReadTrans(),
                  QStringLiteral("SELECT STATION FROM STAY\nWHERE (CRUISE = %1) AND (PARENT = 0)").arg(trip), {}, 0)
        .toInt();
}

int TDmSt::LastStation(int trip) const
{
    // found is filled but not used here; only the station is returned.
    bool found = false;
    return lastStationOn(DbReadTrans(), trip, &found, nullptr);
}

bool TDmSt::HasStop(int trip, int station) const
{
    QSqlQuery q(DbReadTrans());
    return exec(q,
                QStringLiteral("SELECT STAY FROM STAY\nWHERE (CRUISE = %1) AND (STATION = %2)").arg(trip).arg(station))
           && q.next();
}

TStationTimes TDmSt::StationTimes(int trip) const
{
    // The stops in order with their times, in one statement: departure at
    // this station's stop, arrival at the last stop.
    TStationTimes times;
    // own is this workstation's station, taken from the settings.
    const int own = settings_.integer(Setting::STATION);
    QSqlQuery q(DbReadTrans());
    if (!exec(q, QStringLiteral("SELECT STAY.STATION,\n"
                                " (SELECT FIRST 1 IN_TIME FROM STAY_TIME WHERE STAY_TIME.STAY = STAY.STAY),\n"
                                " (SELECT FIRST 1 OUT_TIME FROM STAY_TIME WHERE STAY_TIME.STAY = STAY.STAY)\n"
                                "FROM STAY\nWHERE CRUISE = %1\nORDER BY ORD")
                     .arg(trip)))
        return times;
    // departure is taken from the last row that matches own. arrival is overwritten on every row,
    // so it ends as the last stop's IN_TIME. If own never appears, departure keeps its default.
    while (q.next()) {
        if (q.value(0).toInt() == own)
            times.departure = q.value(2).toTime();
        times.arrival = q.value(1).toTime();
    }
    return times;
}

QTime TDmSt::FirstStopDeparture(int trip) const
{
    // The first stop's key is found by PARENT = 0, then its OUT_TIME is read. A missing first stop
    // gives key 0, so no time row is found.
    const int first =
        scalar(DbReadTrans(), QStringLiteral("select stay from stay\nwhere (parent = 0) and (cruise = %1)").arg(trip),
               {}, 0)
            .toInt();
    return scalar(DbReadTrans(),
                  QStringLiteral("select out_time from stay_time\nwhere (stay = %1) and (cruise = %2)").arg(first).arg(
                      trip))
        .toTime();
}

// --- trips and routes ---------------------------------------------------------

QString TDmSt::TripNumber(int trip) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT NOMER FROM CRUISE\nWHERE CRUISE = ") + sqlKey(trip)).toString();
}

int TDmSt::TripByNumber(const QString& number) const
{
    // The number is bound rather than spliced. No match gives 0.
    return scalar(DbReadTrans(), QStringLiteral("SELECT CRUISE FROM CRUISE\nWHERE NOMER = ?"), {number}, 0).toInt();
}

QString TDmSt::TripKind(int trip) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT VID FROM CRUISE\nWHERE CRUISE = ") + sqlKey(trip)).toString();
}

int TDmSt::TripCarrier(int trip) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT CARRIER FROM CRUISE\nWHERE CRUISE = ") + sqlKey(trip), {}, 0)
        .toInt();
}

int TDmSt::TripRoute(int trip) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT ROUTE FROM CRUISE\nWHERE CRUISE = ") + sqlKey(trip), {}, 0).toInt();
}

TSeatRange TDmSt::TripSeatRange(int trip) const
{
    TSeatRange r;
    QSqlQuery q(DbReadTrans());
    // Both ends stay at their defaults when the trip row is missing.
    if (exec(q, QStringLiteral("SELECT IN_SEAT,OUT_SEAT FROM CRUISE\nWHERE CRUISE = ") + sqlKey(trip)) && q.next()) {
        r.first = q.value(0).toInt();
        r.last = q.value(1).toInt();
    }
    return r;
}

QString TDmSt::TripSeasonText(int trip) const
{
    QSqlQuery q(DbReadTrans());
    if (!exec(q, QStringLiteral("SELECT ANNUALLY,IN_D,IN_M,OUT_D,OUT_M FROM CRUISE\nWHERE CRUISE = ") + sqlKey(trip))
        || !q.next())
        return {};
    const QString annually = q.value(0).toString();
    // An empty ANNUALLY or 'F' means the trip has no season, so the text is empty. Any other value
    // formats the day and month bounds through SeasonText.
    if (annually.isEmpty() || annually == QLatin1String("F"))
        return {};
    return SeasonText(q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt());
}

QString TDmSt::RouteName(int route) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT NAME FROM ROUTE\nWHERE ROUTE = ") + sqlKey(route)).toString();
}

QString TDmSt::RouteNameByNumber(int number) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT NAME FROM ROUTE\nWHERE NOMER_MNST = ") + sqlKey(number))
        .toString();
}

int TDmSt::RouteNumber(int route) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT NOMER_MNST FROM ROUTE\nWHERE ROUTE = ") + sqlKey(route), {}, 0)
        .toInt();
}

// --- trip sheets ------------------------------------------------------------

int TDmSt::SheetRouteNumber(int sheet) const
{
    // Goes from sheet to trip to route and returns the route's NOMER_MNST, or 0 when any link is
    // missing.
    return scalar(DbReadTrans(),
                  QStringLiteral("SELECT ROUTE.NOMER_MNST FROM CRUISE_WORK,CRUISE,ROUTE\n"
                                 "WHERE (CRUISE_WORK.CRUISE_WORK = %1) AND (CRUISE.CRUISE = CRUISE_WORK.CRUISE)"
                                 " AND (ROUTE.ROUTE = CRUISE.ROUTE)")
                      .arg(sheet),
                  {}, 0)
        .toInt();
}

TSheetTitle TDmSt::SheetTitle(int sheet) const
{
    TSheetTitle t;
    QSqlQuery q(DbReadTrans());
    if (exec(q, QStringLiteral("SELECT ROUTE.NAME AS NAME , ROUTE.NOMER_MNST, CRUISE.NOMER AS NOMER "
                               "FROM CRUISE_WORK,CRUISE,ROUTE\n"
                               "WHERE (CRUISE_WORK.CRUISE_WORK = %1) AND (CRUISE.CRUISE = CRUISE_WORK.CRUISE)"
                               " AND (ROUTE.ROUTE = CRUISE.ROUTE)")
                    .arg(sheet))
        && q.next()) {
        t.routeNumber = q.value(1).toInt();
        // The text is the trip number, a '/' and the route name.
        t.text = q.value(2).toString() + QLatin1Char('/') + q.value(0).toString();
    }
    return t;
}

int TDmSt::SheetCarrierCode(int sheet) const
{
    // The carrier is taken from the sheet's own CARRIER column, not from the trip.
    return scalar(DbReadTrans(),
                  QStringLiteral("SELECT CARRIER.KOD_REP AS KOD FROM CARRIER,CRUISE_WORK\n"
                                 "WHERE (CRUISE_WORK.CRUISE_WORK = %1) AND (CARRIER.CARRIER = CRUISE_WORK.CARRIER)")
                      .arg(sheet),
                  {}, 0)
        .toInt();
}

int TDmSt::TransferCount(int sheet) const
{
    // Counts the moves whose L_CRUISE_WORK is this sheet.
    return scalar(DbReadTrans(),
                  QStringLiteral("SELECT COUNT(*) FROM TRANSPLAN\nWHERE (L_CRUISE_WORK = %1)").arg(sheet), {}, 0)
        .toInt();
}

int TDmSt::SeatTicket(int sheet, int seat, int fromStation) const
{
    // Returned tickets are left out, so a seat freed by a return reads as 0.
    return scalar(DbReadTrans(),
                  QStringLiteral("SELECT TICKET FROM TICKET\n"
                                 "WHERE (CRUISE_WORK = %1) AND (SEAT = %2) AND (FROM_ST = %3)"
                                 " AND ((RET_TICKET = 0) OR (RET_TICKET IS NULL))")
                      .arg(sheet)
                      .arg(seat)
                      .arg(fromStation),
                  {}, 0)
        .toInt();
}

// --- carriers, buses, staff ---------------------------------------------------

QString TDmSt::CarrierName(int carrier) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT NAME FROM CARRIER\nWHERE CARRIER = ") + sqlKey(carrier))
        .toString();
}

QString TDmSt::CarrierNameByCode(int reportCode) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT NAME FROM CARRIER\nWHERE KOD_REP = ") + sqlKey(reportCode))
        .toString();
}

int TDmSt::CarrierReportCode(int carrier) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT KOD_REP FROM CARRIER\nWHERE CARRIER = ") + sqlKey(carrier), {}, 0)
        .toInt();
}

QString TDmSt::CarrierCode(int carrier) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT KOD FROM CARRIER\nWHERE CARRIER = ") + sqlKey(carrier)).toString();
}

QString TDmSt::BusModelName(int model) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT NAME FROM MARK_BUS\nWHERE MARK_BUS = ") + sqlKey(model))
        .toString();
}

int TDmSt::BusModelSeats(int model) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT SEAT FROM MARK_BUS\nWHERE MARK_BUS = ") + sqlKey(model), {}, 0)
        .toInt();
}

TBusModel TDmSt::BusModelNameSeats(int model) const
{
    TBusModel m;
    QSqlQuery q(DbReadTrans());
    if (exec(q, QStringLiteral("SELECT NAME,SEAT FROM MARK_BUS\nWHERE MARK_BUS = ") + sqlKey(model)) && q.next()) {
        // model is set only when the row is found, so a missing model gives a default TBusModel.
        m.model = model;
        m.name = q.value(0).toString();
        m.seats = q.value(1).toInt();
    }
    return m;
}

TBusModel TDmSt::BusByNumber(const QString& number) const
{
    const int model = scalar(DbReadTrans(), QStringLiteral("SELECT MARK_BUS FROM BUS WHERE NOMER = ?"), {number}, 0)
                          .toInt();
    // Model 0 means no bus has that number, and an empty TBusModel is returned without a second
    // lookup.
    return model != 0 ? BusModelNameSeats(model) : TBusModel{};
}

TBusInfo TDmSt::BusNumberAndModel(int bus) const
{
    TBusInfo b;
    QSqlQuery q(DbReadTrans());
    if (exec(q, QStringLiteral("SELECT NOMER,MARK_BUS FROM BUS\nWHERE BUS = ") + sqlKey(bus)) && q.next()) {
        b.number = q.value(0).toString();
        b.model = q.value(1).toInt();
        // A second query resolves the model's name.
        b.modelName = BusModelName(b.model);
    }
    return b;
}

QString TDmSt::CashDeskName(int desk) const
{
    return scalar(DbReadTrans(), QStringLiteral("SELECT NAME FROM CHECKOUT\nWHERE CHECKOUT = ") + sqlKey(desk)).toString();
}

TStaffInfo TDmSt::StaffNumberName(int staff) const
{
    TStaffInfo s;
    QSqlQuery q(DbReadTrans());
    if (exec(q, QStringLiteral("SELECT NOMER,NAME FROM CASHIER\nWHERE CASHIER = ") + sqlKey(staff)) && q.next()) {
        s.number = q.value(0).toString();
        s.name = q.value(1).toString();
    }
    return s;
}

TCashierSales TDmSt::CashierTicketsToday(int cashier, const QDate& date) const
{
    TCashierSales sales;
    QSqlQuery q(DbReadTrans());
    // The procedure runs for the single day date to date and this cashier. A failure leaves both
    // counts at zero.
    if (!proc::OpenInfSelTicket(q, date, date, cashier))
        return sales;
    while (q.next()) {
        // Column 1 is compared with date: an equal value counts as a same-day sale, anything else
        // as an advance sale.
        if (q.value(1).toDate() == date)
            ++sales.sameDay;
        else
            ++sales.advance;
    }
    return sales;
}

// --- generators --------------------------------------------------------------

qint64 TDmSt::GeneratorValue(const QString& name) const
{
    // Only a plain identifier may be spliced into the GEN_ID text. Anything else returns 0 without
    // a query.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identifier.match(name).hasMatch())
        return 0;
    // The name is uppercased after "GEN_", so "ticket" reads GEN_TICKET. An increment of 0 reads
    // the current value without advancing the generator.
    return scalar(DbReadTrans(),
                  QStringLiteral("SELECT GEN_ID(GEN_") + name.toUpper() + QStringLiteral(",0) AS ID FROM RDB$DATABASE"),
                  {}, 0)
        .toLongLong();
}
