/*
 * Reads a trip sheet, its printed tickets and an extra-baggage sheet over the transaction database
 * and shapes them into DataTable records for the printed documents. LoadTripSheetHeader takes one
 * joined query plus a stored procedure for the station's percent. LoadSheetTickets runs four
 * queries that share the WHERE line of TSheetTicketFilter, adds calculated columns to each ticket,
 * and names the grouping rows from a station map built out of those tickets. The small helpers
 * turn NULL into an empty string or zero. Each loader writes *out only after every step has
 * succeeded; a failed query returns false with the database's message in *error.
 */
#include "app/trip_sheet_data.h"

#include "app/dmst.h"
#include "app/settings.h"
#include "db/procedures.h"
#include "db/sql.h"

#include <QHash>
#include <QSqlQuery>

namespace {

// Prices stored before this date in the second currency are half their face value.
const QDate kCurrencyChange(2015, 9, 1);

// NULL becomes an empty string, so a name missing from a LEFT JOIN or subquery prints as a blank.
QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// NULL becomes 0. This covers SUM subqueries over no rows: a ticket with no extra baggage has a
// NULL DOP_KOL, which is read as 0.
int integer(const QVariant& v)
{
    return v.isNull() ? 0 : v.toInt();
}

double number(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// Accepts a DATE or a TIMESTAMP column; the time part is dropped. For example, 1990-03-05 becomes
// "05.03.1990". NULL or an invalid date gives an empty string.
QString dateText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Returns exec's result. On failure it copies the message into *error only when the caller passed
// one, so a null error pointer is allowed.
bool run(QSqlQuery& q, const QString& sql, std::initializer_list<Bind> binds, QString* error)
{
    QSqlError e;
    if (exec(q, sql, binds, &e))
        return true;
    if (error)
        *error = errorText(e);
    return false;
}

// The ticket's calculated fields.
void completeTicket(DataTable& t, int r, int station, int currency)
{
    const QVariant curDat = t.value(r, QStringLiteral("CUR_DAT"));
    // Doubling needs both currency 2 and a known CUR_DAT before the change. For example, PRICE 150
    // with CUR_DAT 2015-08-20 gives Price_Pr 300. A NULL CUR_DAT, or currency 1, keeps the factor
    // at 1.
    const bool doubled = currency == 2 && !curDat.isNull() && curDat.toDate() < kCurrencyChange;
    const double factor = doubled ? 2.0 : 1.0;
    const double pricePr = number(t.value(r, QStringLiteral("PRICE"))) * factor;
    const double priceBg = number(t.value(r, QStringLiteral("PRICE_BAG"))) * factor;
    t.set(r, QStringLiteral("Price_Pr"), pricePr);
    t.set(r, QStringLiteral("Price_Bg"), priceBg);
    // DOP_SUMMA and DOP_KOL come from the SUM subqueries of LoadSheetTickets and are NULL without
    // extra baggage; here they become 0.
    t.set(r, QStringLiteral("DopSumma"), number(t.value(r, QStringLiteral("DOP_SUMMA"))));
    t.set(r, QStringLiteral("DopKol"), integer(t.value(r, QStringLiteral("DOP_KOL"))));

    const QVariant prev = t.value(r, QStringLiteral("PREV_TICKET"));
    const int kind = integer(prev);
    const int checkInf = integer(t.value(r, QStringLiteral("CHECK_INF")));
    const int toSt = integer(t.value(r, QStringLiteral("TO_ST")));
    const QString stopName = text(t.value(r, QStringLiteral("STNAME_TO")));
    QString nameTo;
    // Kind 7 without a receipt gets only the return-reservation label. A NULL or non-positive
    // PREV_TICKET shows the destination stop. Otherwise the stop is shown when TO_ST is set and
    // the kind is not 3; if not, PREV_TICKET_FIO is shown, prefixed with the reservation label
    // when the fare is 0. For example, kind 3, TO_ST 12 and Price_Pr 0 give "Бронь " +
    // PREV_TICKET_FIO. Kind 7 with a receipt falls into the last branch.
    if (kind == 7 && checkInf == 0) {
        nameTo = QStringLiteral("Обратная бронь ");
    } else if (prev.isNull() || kind < 1) {
        nameTo = stopName;
    } else {
        const QString who = (toSt > 0 && kind != 3) ? stopName : text(t.value(r, QStringLiteral("PREV_TICKET_FIO")));
        nameTo = pricePr != 0.0 ? who : QStringLiteral("Бронь ") + who;
    }
    t.set(r, QStringLiteral("NameTo_St"), nameTo);

    const QVariant fromSt = t.value(r, QStringLiteral("FROM_ST"));
    // The boarding stop is left blank when the ticket boards at this workstation's station. A NULL
    // FROM_ST never matches, so it shows STNAME_FROM.
    const bool here = !fromSt.isNull() && fromSt.toInt() == station;
    t.set(r, QStringLiteral("NameFrom_St"), here ? QString() : text(t.value(r, QStringLiteral("STNAME_FROM"))));

    const QString fio = text(t.value(r, QStringLiteral("FIO"))).trimmed();
    QString document;
    // The line is built only when FIO is not blank. Its four parts are joined by single spaces
    // even when a later part is empty, so it can end with spaces.
    if (!fio.isEmpty()) {
        document = fio + QLatin1Char(' ') + dateText(t.value(r, QStringLiteral("BIRTH"))) + QLatin1Char(' ')
                   + text(t.value(r, QStringLiteral("DOC"))).trimmed() + QLatin1Char(' ')
                   + text(t.value(r, QStringLiteral("INF_DOC"))).trimmed();
    }
    t.set(r, QStringLiteral("Document"), document);
}

} // namespace

DataTable TripSheetHeader::toRecord() const
{
    // Invalid times are stored as null QVariants, so the templates see NULL rather than an invalid
    // QTime.
    return DataTable::record({
        {QStringLiteral("CRUISE_WORK"), cruiseWork},
        {QStringLiteral("CRUISE"), cruise},
        {QStringLiteral("roll"), roll},
        {QStringLiteral("DAT"), dat},
        {QStringLiteral("Nomer"), nomer},
        {QStringLiteral("NameRoute"), nameRoute},
        {QStringLiteral("Rs_Time_Dep"), rsTimeDep.isValid() ? QVariant(rsTimeDep) : QVariant()},
        {QStringLiteral("TIME_DEP_FACT"), timeDepFact.isValid() ? QVariant(timeDepFact) : QVariant()},
        {QStringLiteral("NameCarrier"), nameCarrier},
        {QStringLiteral("Kod_Carrier"), kodCarrier},
        {QStringLiteral("Name_Mark_Bus"), nameMarkBus},
        {QStringLiteral("NOMER_BUS"), nomerBus},
        {QStringLiteral("BUL"), bul},
        {QStringLiteral("FIO_DRIVER"), fioDriver},
        {QStringLiteral("TRANSIT"), transit},
        {QStringLiteral("Sel_Seat"), selSeat},
        {QStringLiteral("Bg_Proc"), bgProc},
        {QStringLiteral("Ret_Price"), retPrice},
    });
}

bool LoadTripSheetHeader(TDmSt& dm, int cruiseWork, TripSheetHeader* out, QString* error)
{
    // The error is cleared first, so a missing sheet returns false with an empty *error, while a
    // failed query leaves the database's text.
    if (error)
        error->clear();
    QSqlQuery q(dm.DBTrans());
    // The binds follow the order of the "?" in the text. The station comes first, for
    // STATION_DEP's subquery; cruiseWork comes second, for the outer WHERE. SEL_SEAT counts
    // seated, unreturned tickets that have a receipt.
    if (!run(q,
             QStringLiteral(
                 "SELECT W.CRUISE_WORK, W.CRUISE, W.DAT, W.TIME_DEP, W.TIME_DEP_FACT, W.NOMER_BUS, W.BUL,"
                 " W.FIO_DRIVER, W.TRANSIT, C.NOMER, R.NAME AS NAME_ROUTE, CA.NAME AS NAME_CARRIER,"
                 " CA.KOD AS KOD_CARRIER, M.NAME AS NAME_MARK_BUS,"
                 " (SELECT COUNT(*) FROM TICKET T WHERE (T.CRUISE_WORK = W.CRUISE_WORK) AND (T.SEAT <> 0)"
                 "   AND ((T.RET_TICKET = 0) OR (T.RET_TICKET IS NULL))"
                 "   AND (T.CHECK_INF > 0) AND (T.CHECK_INF IS NOT NULL)) AS SEL_SEAT,"
                 " (SELECT FIRST 1 ST.OUT_TIME FROM STAY S JOIN STAY_TIME ST ON ST.STAY = S.STAY"
                 "   WHERE (S.CRUISE = W.CRUISE) AND (S.STATION = ?) ORDER BY S.ORD) AS STATION_DEP "
                 "FROM CRUISE_WORK W "
                 "LEFT JOIN CRUISE C ON C.CRUISE = W.CRUISE "
                 "LEFT JOIN ROUTE R ON R.ROUTE = C.ROUTE "
                 "LEFT JOIN CARRIER CA ON CA.CARRIER = W.CARRIER "
                 "LEFT JOIN MARK_BUS M ON M.MARK_BUS = W.MARK_BUS "
                 "WHERE W.CRUISE_WORK = ?"),
             {dm.QSetting().integer(Setting::STATION), cruiseWork}, error))
        return false;
    // No row for cruiseWork: returns false and leaves *error empty.
    if (!q.next())
        return false;
    TripSheetHeader h;
    h.cruiseWork = q.value(QStringLiteral("CRUISE_WORK")).toInt();
    h.cruise = q.value(QStringLiteral("CRUISE")).toInt();
    // roll comes from SheetNumber, not from the query.
    h.roll = dm.SheetNumber(h.cruiseWork);
    h.dat = q.value(QStringLiteral("DAT")).toDate();
    h.nomer = text(q.value(QStringLiteral("NOMER")));
    h.nameRoute = text(q.value(QStringLiteral("NAME_ROUTE")));
    const QVariant dep = q.value(QStringLiteral("TIME_DEP"));
    // The sheet's own TIME_DEP wins. The schedule's first OUT_TIME at this station, by ORD, is
    // used only when TIME_DEP is NULL.
    h.rsTimeDep = dep.isNull() ? q.value(QStringLiteral("STATION_DEP")).toTime() : dep.toTime();
    h.timeDepFact = q.value(QStringLiteral("TIME_DEP_FACT")).toTime();
    h.nameCarrier = text(q.value(QStringLiteral("NAME_CARRIER")));
    h.kodCarrier = text(q.value(QStringLiteral("KOD_CARRIER")));
    h.nameMarkBus = text(q.value(QStringLiteral("NAME_MARK_BUS")));
    h.nomerBus = text(q.value(QStringLiteral("NOMER_BUS")));
    h.bul = text(q.value(QStringLiteral("BUL")));
    h.fioDriver = text(q.value(QStringLiteral("FIO_DRIVER")));
    h.transit = text(q.value(QStringLiteral("TRANSIT"))).trimmed();
    h.selSeat = integer(q.value(QStringLiteral("SEL_SEAT")));
    h.bgProc = dm.QSetting().BagProc();
    // The result set is released before the procedure runs on the same transaction.
    q.finish();

    QSqlError e;
    // An empty optional fails the whole load, and *out stays untouched even though the query
    // succeeded.
    const std::optional<double> price =
        proc::TakeProcCruiseDat(dm.DBTrans(), h.cruise, dm.QSetting().integer(Setting::STATION), h.dat, &e);
    if (!price) {
        if (error)
            *error = errorText(e);
        return false;
    }
    h.retPrice = *price;
    *out = h;
    return true;
}

TSheetTicketFilter TSheetTicketFilter::Of(const SettingsRecord& settings, int sheet)
{
    TSheetTicketFilter f;
    f.sheet = sheet;
    // Fiscal mode is on only when the setting's text is exactly "T"; any other text, an empty one
    // included, leaves it off.
    f.receiptsOnly = settings.text(Setting::CHECK_INF) == QLatin1String("T");
    return f;
}

QString TSheetTicketFilter::where() const
{
    // The text keeps a single placeholder and ends on a condition, so callers bind only `sheet`
    // and can append further "AND" clauses after it, as LoadSheetTickets does.
    QString w = QStringLiteral("WHERE (CRUISE_WORK = ?)")
                + QStringLiteral(" AND ((RET_TICKET = 0) OR (RET_TICKET IS NULL) OR (RET_TICKET_STATUS = 1))")
                + QStringLiteral(" AND ((PREV_TICKET_KOD = 0) OR (PREV_TICKET_KOD IS NULL) OR (PREV_TICKET IN (3,7)))");
    if (receiptsOnly)
        w += QStringLiteral(" AND (((CHECK_INF > 0) AND (CHECK_INF IS NOT NULL)) OR (PREV_TICKET IN (3,7)))");
    // Tickets with a NULL or zero SEAT, or with BLK set to anything but 'F', are left out.
    w += QStringLiteral(" AND (SEAT IS NOT NULL) AND (SEAT <> 0)") + QStringLiteral(" AND ((BLK IS NULL) OR (BLK = 'F'))");
    return w;
}

int CountPrintedTickets(TDmSt& dm, const TSheetTicketFilter& filter)
{
    // The filter's one placeholder is bound to filter.sheet.
    return scalar(dm.DBTrans(), QStringLiteral("SELECT COUNT(*) FROM TICKET\n") + filter.where(), {filter.sheet}, 0).toInt();
}

double PrintedTicketsTakings(TDmSt& dm, const TSheetTicketFilter& filter)
{
    // Per ticket, the query adds fare, baggage and the sum of its kind-1 extras, each NULL read as
    // 0. For example, 500 + 50 + (30 + 20) gives 600 for that ticket.
    return scalar(dm.DBTrans(),
                  QStringLiteral("SELECT SUM(COALESCE(PRICE, 0) + COALESCE(PRICE_BAG, 0)"
                                 " + COALESCE((SELECT SUM(D.SUMMA) FROM TICKET_DOP D"
                                 " WHERE (D.TICKET = TICKET.TICKET) AND (D.KOD = 1)), 0))\n"
                                 "FROM TICKET\n")
                      + filter.where(),
                  {filter.sheet}, 0.0)
        .toDouble();
}

bool LoadSheetTickets(TDmSt& dm, int cruiseWork, SheetTickets* out, QString* error)
{
    const SettingsRecord& settings = dm.QSetting();
    // The filter is built from the settings, so fiscal mode restricts all four queries alike.
    const TSheetTicketFilter filter = TSheetTicketFilter::Of(settings, cruiseWork);
    const QString w = filter.where();
    // These two conditions split the filtered tickets by CHECK_INF into sold and reserved; every
    // row falls into exactly one of them.
    const QString sold = QStringLiteral(" AND ((CHECK_INF > 0) AND (CHECK_INF IS NOT NULL))");
    const QString reserved = QStringLiteral(" AND ((CHECK_INF = 0) OR (CHECK_INF IS NULL))");
    SheetTickets r;

    // The tickets with the names of their stops and their extra baggage.
    QSqlQuery q(dm.DBTrans());
    // Rows come in SEAT order, then TICKET order, which is the order the sheet prints.
    if (!run(q,
             QStringLiteral("SELECT TICKET.*,"
                            " (SELECT S.NAME FROM STATION S WHERE S.STATION = TICKET.TO_ST) AS STNAME_TO,"
                            " (SELECT S.NAME FROM STATION S WHERE S.STATION = TICKET.FROM_ST) AS STNAME_FROM,"
                            " (SELECT SUM(D.KOL) FROM TICKET_DOP D WHERE (D.TICKET = TICKET.TICKET) AND (D.KOD = 1))"
                            " AS DOP_KOL,"
                            " (SELECT SUM(D.SUMMA) FROM TICKET_DOP D WHERE (D.TICKET = TICKET.TICKET) AND (D.KOD = 1))"
                            " AS DOP_SUMMA "
                            "FROM TICKET\n")
                 + w + QStringLiteral("\nORDER BY SEAT, TICKET"),
             {filter.sheet}, error))
        return false;
    r.tickets = DataTable::fromQuery(q);
    q.finish();
    const int station = settings.integer(Setting::STATION);
    const int currency = settings.integer(Setting::VAL_KOD, 1);
    // Maps station id to name, collected from the tickets' own stop columns, so the grouping
    // queries need no station lookup. Re-inserting an id overwrites the same name, and a NULL stop
    // lands under key 0.
    QHash<int, QString> names;
    for (int i = 0; i < r.tickets.size(); ++i) {
        completeTicket(r.tickets, i, station, currency);
        names.insert(integer(r.tickets.value(i, QStringLiteral("TO_ST"))), text(r.tickets.value(i, QStringLiteral("STNAME_TO"))));
        names.insert(integer(r.tickets.value(i, QStringLiteral("FROM_ST"))),
                     text(r.tickets.value(i, QStringLiteral("STNAME_FROM"))));
    }

    // By destination: sold (INF 1) and reserved (INF 2).
    QSqlQuery g(dm.DBTrans());
    // The WHERE line appears twice, so the sheet is bound twice. ORDER BY 1, 3 puts each stop's
    // sold row (INF 1) before its reserved row (INF 2).
    if (!run(g,
             QStringLiteral("SELECT DISTINCT TO_ST,COUNT(*) AS KOL , 1 AS INF FROM TICKET\n") + w + sold
                 + QStringLiteral("\nGROUP BY TO_ST\nUNION\nSELECT DISTINCT TO_ST,COUNT(*) AS KOL , 2 AS INF FROM TICKET\n")
                 + w + reserved + QStringLiteral("\nGROUP BY TO_ST\nORDER BY 1, 3"),
             {filter.sheet, filter.sheet}, error))
        return false;
    r.destinations = DataTable::fromQuery(g);
    g.finish();
    for (int i = 0; i < r.destinations.size(); ++i) {
        // An id absent from the map gives an empty NStation.
        r.destinations.set(i, QStringLiteral("NStation"), names.value(integer(r.destinations.value(i, QStringLiteral("TO_ST")))));
        r.destinations.set(i, QStringLiteral("Inf_Inf"),
                           integer(r.destinations.value(i, QStringLiteral("INF"))) == 2 ? QStringLiteral("Бронь")
                                                                                        : QString());
    }

    // By boarding stop, sold tickets only.
    QSqlQuery b(dm.DBTrans());
    // Only sold tickets are counted, so a stop with nothing but reservations has no row.
    if (!run(b,
             QStringLiteral("SELECT DISTINCT FROM_ST,COUNT(*) AS KOL FROM TICKET\n") + w + sold
                 + QStringLiteral("\nGROUP BY FROM_ST\nORDER BY FROM_ST"),
             {filter.sheet}, error))
        return false;
    r.boarding = DataTable::fromQuery(b);
    b.finish();
    for (int i = 0; i < r.boarding.size(); ++i)
        r.boarding.set(i, QStringLiteral("NStation"), names.value(integer(r.boarding.value(i, QStringLiteral("FROM_ST")))));

    // Passengers moved onto this sheet.
    QSqlQuery t(dm.DBTrans());
    // cruiseWork is formatted into the statement text, so the bind list is empty.
    if (!run(t,
             QStringLiteral("SELECT * FROM INF_TRANS_TICKET\nWHERE RCRUISE_WORK = %1\nORDER BY RSEAT").arg(cruiseWork),
             {}, error))
        return false;
    r.transfers = DataTable::fromQuery(t);
    *out = std::move(r);
    return true;
}

bool LoadBaggageSheet(TDmSt& dm, int cruiseWorkBg, BaggageSheet* out, QString* error)
{
    // Cleared so that a missing baggage sheet returns false with an empty *error.
    if (error)
        error->clear();
    QSqlQuery s(dm.DBTrans());
    if (!run(s, QStringLiteral("SELECT * FROM CRUISE_WORK_BG WHERE CRUISE_WORK_BG = ?"), {cruiseWorkBg}, error))
        return false;
    BaggageSheet r;
    r.sheet = DataTable::fromQuery(s);
    s.finish();
    // No CRUISE_WORK_BG row: returns false and leaves *out untouched.
    if (r.sheet.isEmpty())
        return false;

    // The carrier and route named by the sheet's first baggage ticket.
    QSqlQuery n(dm.DBTrans());
    // The names are taken from the sheet's lowest TICKET_DOP row. The carrier is matched on
    // KOD_REP and the route on NOMER_MNST; FIRST 1 inside each subquery picks one when several
    // match.
    if (!run(n,
             QStringLiteral("SELECT FIRST 1"
                            " (SELECT FIRST 1 C.NAME FROM CARRIER C WHERE C.KOD_REP = D.CARRIER_ST) AS NAME_CARRIER,"
                            " (SELECT FIRST 1 R.NAME FROM ROUTE R WHERE R.NOMER_MNST = D.NOMER_MNST) AS NAME_ROUTE "
                            "FROM TICKET_DOP D WHERE D.CRUISE_WORK_BG = ? ORDER BY D.TICKET_DOP"),
             {cruiseWorkBg}, error))
        return false;
    // A sheet without baggage tickets still loads, with blank carrier and route names.
    const bool any = n.next();
    r.sheet.set(0, QStringLiteral("NameCarrier"), any ? text(n.value(0)) : QString());
    r.sheet.set(0, QStringLiteral("NameRoute"), any ? text(n.value(1)) : QString());
    n.finish();

    QSqlQuery t(dm.DBTrans());
    // Only baggage rows with no parent ticket (TICKET IS NULL) belong to the sheet.
    if (!run(t,
             QStringLiteral("SELECT TICKET_DOP.*,"
                            " (SELECT FIRST 1 S.NAME FROM STATION S WHERE S.KOD = TICKET_DOP.TO_ST_KOD) AS NAMESTTO "
                            "FROM TICKET_DOP\n"
                            "WHERE (TICKET IS NULL) AND (CRUISE_WORK_BG = ?)\n"
                            "ORDER BY TICKET_DOP"),
             {cruiseWorkBg}, error))
        return false;
    r.tickets = DataTable::fromQuery(t);
    // The subquery's alias is copied into NameStTo, the column name the templates use.
    for (int i = 0; i < r.tickets.size(); ++i)
        r.tickets.set(i, QStringLiteral("NameStTo"), text(r.tickets.value(i, QStringLiteral("NAMESTTO"))));
    *out = std::move(r);
    return true;
}

