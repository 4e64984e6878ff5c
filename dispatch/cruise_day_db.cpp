/*
 * Serves the dispatcher's day view. LoadDayRows turns each row of a stored procedure's result into
 * a TDayRow. TTripSheet holds one CRUISE_WORK sheet: a single select brings the sheet's own
 * columns, edited through a TRowEditor, together with display names from joined tables. Saving
 * goes through that editor and then reads the sheet again, so the names and values shown follow
 * the database. WriteSheetLog adds a text entry for a sheet in its own short transaction.
 */
#include "dispatch/cruise_day_db.h"

#include <QLoggingCategory>
#include <QSqlRecord>

#include "app/dmst.h"
#include "db/procedures.h"
#include "util/utils.h"

Q_LOGGING_CATEGORY(lcCruiseDay, "dispatcher.cruiseday")

namespace {

// This order is the order of the TTripSheet::Col numbers: load() takes the values by position and
// row_ uses position 0, CRUISE_WORK, as the key.
const char* const kColumns[TTripSheet::ColCount] = {
    "CRUISE_WORK", "CRUISE", "DAT", "SEAT", "TIME_DEP", "TIME_ARR", "SEAT_ST", "CLOSED", "CARRIER", "BUL",
    "MARK_BUS", "NOMER_BUS", "FIO_DRIVER", "TIME_OBR", "TIME_DEP_FACT", "STATUS", "STATUS_REASON", "DOP_SEAT",
    "TRANSIT",
};

// The sheet with the names the pane shows, in one statement.
QString sheetSelect()
{
    // Each column is written with a trailing ", ", so the joined X_ columns follow directly after
    // the last sheet column.
    QString cols;
    for (const char* c : kColumns)
        cols += QStringLiteral("CW.%1, ").arg(QLatin1String(c));
    // Because these are LEFT JOINs, a sheet whose trip, route, carrier or bus row is missing still
    // loads, with null names.
    return QStringLiteral("SELECT ") + cols
           + QStringLiteral("C.NOMER AS X_NOMER, C.VID AS X_VID, C.MARK_BUS AS X_TRIP_MARK_BUS, "
                            "C.CARRIER AS X_TRIP_CARRIER, R.NAME AS X_NAMEROUTE, R.NOMER_MNST AS X_NOMER_MNST, "
                            "CA.NAME AS X_NAMECARRIER, CA.KOD AS X_KODCARRIER, CA.KOD_REP AS X_CARRIER_REP, "
                            "MB.NAME AS X_NAMEMARK_BUS\n"
                            "FROM CRUISE_WORK CW\n"
                            "LEFT JOIN CRUISE C ON C.CRUISE = CW.CRUISE\n"
                            "LEFT JOIN ROUTE R ON R.ROUTE = C.ROUTE\n"
                            "LEFT JOIN CARRIER CA ON CA.CARRIER = CW.CARRIER\n"
                            "LEFT JOIN MARK_BUS MB ON MB.MARK_BUS = CW.MARK_BUS\n");
}

} // namespace


bool LoadDayRows(const QSqlDatabase& db, const QDate& date, const QString& number, int station,
                 QVector<TDayRow>* rows, QSqlError* error)
{
    // The list is emptied first, so a failed call leaves no rows from an earlier load.
    rows->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!proc::OpenInfCruiseDat(q, date, number, station, error))
        return false;
    const QSqlRecord r = q.record();
    // A column the procedure does not return gets -1, and val() then yields null: 0 from toInt(),
    // an invalid time from toTime(), and whatever TrimmedText makes of null for the texts.
    const auto col = [&r](const char* name) { return r.indexOf(QLatin1String(name)); };
    const int cCruise = col("CRUISE"), cNomer = col("NOMER"), cRoute = col("NAMEROUTE"), cVid = col("VID"),
              cMark = col("NAMEMARK_BUS"), cTransit = col("TRANSIT"), cInf = col("INF_TRANSIT"),
              cDep = col("RTIME_DEP"), cObr = col("TIME_OBR"), cStatus = col("STATUS"), cFact = col("TIME_FACT"),
              cSeat = col("SEAT"), cFirst = col("RFIRST"), cLast = col("RLAST"), cClosed = col("RCLOSED"),
              cSel = col("RKOL_SEL"), cWork = col("RCRUISE_WORK"), cTrans = col("RTRANS"),
              cReverse = col("RREVERSE"), cBron = col("RKOL_BRON"), cPr = col("RPR"),
              cForSel = col("RSEAT_FOR_SEL");
    const auto val = [&q](int c) { return c < 0 ? QVariant() : q.value(c); };
    // Rows are appended in the order the procedure returns them.
    while (q.next()) {
        TDayRow d;
        d.Cruise = val(cCruise).toInt();
        d.Nomer = TrimmedText(val(cNomer));
        d.NameRoute = TrimmedText(val(cRoute));
        d.Vid = TrimmedText(val(cVid));
        d.NameMarkBus = TrimmedText(val(cMark));
        d.Transit = TrimmedText(val(cTransit));
        d.InfTransit = TrimmedText(val(cInf));
        d.TimeDep = val(cDep).toTime();
        d.TimeObr = val(cObr).toTime();
        d.Status = TrimmedText(val(cStatus));
        d.TimeFact = val(cFact).toTime();
        d.Seat = val(cSeat).toInt();
        d.First = val(cFirst).toInt();
        d.Last = val(cLast).toInt();
        d.Closed = TrimmedText(val(cClosed));
        d.KolSel = val(cSel).toInt();
        d.CruiseWork = val(cWork).toInt();
        d.Trans = val(cTrans).toInt();
        d.Reverse = TrimmedText(val(cReverse));
        d.KolBron = val(cBron).toInt();
        d.Pr = val(cPr).toInt();
        d.SeatForSel = val(cForSel).toInt();
        rows->append(d);
    }
    return true;
}

QString TTripSheet::columnName(Col c) { return QLatin1String(kColumns[c]); }

namespace {

QStringList sheetColumns()
{
    QStringList columns;
    for (const char* c : kColumns)
        columns << QLatin1String(c);
    return columns;
}

} // namespace

// The sheet's key column is CRUISE_WORK itself, which is also the first edited column.
TTripSheet::TTripSheet() : row_(QStringLiteral("CRUISE_WORK"), QStringLiteral("CRUISE_WORK"), sheetColumns()) {}

void TTripSheet::clear()
{
    id_ = 0;
    row_.close();
    Nomer.clear();
    Vid.clear();
    NameRoute.clear();
    NomerMnst = 0;
    NameCarrier.clear();
    KodCarrier.clear();
    CarrierRep = 0;
    NameMarkBus.clear();
    TripMarkBus = 0;
    TripCarrier = 0;
}

bool TTripSheet::load(QSqlQuery& q)
{
    // With no row, both the editor and the display fields are reset, so a stale sheet is never
    // shown.
    if (!q.next()) {
        clear();
        return false;
    }
    QVariantList values;
    for (int c = 0; c < ColCount; ++c)
        values << q.value(c);
    // Only the first row of the query is taken. A null CRUISE_WORK gives key 0, which leaves row_
    // closed.
    id_ = values.at(CruiseWork).toInt();
    row_.load(id_, values);
    Nomer = TrimmedText(q.value(QStringLiteral("X_NOMER")));
    Vid = TrimmedText(q.value(QStringLiteral("X_VID")));
    TripMarkBus = q.value(QStringLiteral("X_TRIP_MARK_BUS")).toInt();
    TripCarrier = q.value(QStringLiteral("X_TRIP_CARRIER")).toInt();
    NameRoute = TrimmedText(q.value(QStringLiteral("X_NAMEROUTE")));
    NomerMnst = q.value(QStringLiteral("X_NOMER_MNST")).toInt();
    NameCarrier = TrimmedText(q.value(QStringLiteral("X_NAMECARRIER")));
    KodCarrier = TrimmedText(q.value(QStringLiteral("X_KODCARRIER")));
    CarrierRep = q.value(QStringLiteral("X_CARRIER_REP")).toInt();
    NameMarkBus = TrimmedText(q.value(QStringLiteral("X_NAMEMARK_BUS")));
    return true;
}

bool TTripSheet::read(const QSqlDatabase& db, int trip, const QDate& date, QSqlError* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The trip number is formatted into the SQL text, while the date is bound.
    if (!exec(q, sheetSelect() + QStringLiteral("WHERE (CW.CRUISE = %1) AND (CW.DAT = ?)").arg(trip),
                          {date}, error)) {
        clear();
        return false;
    }
    return load(q);
}

bool TTripSheet::reread(const QSqlDatabase& db, QSqlError* error)
{
    const int key = id_;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // On failure the sheet is left as it was, not cleared, unlike read().
    if (!exec(q, sheetSelect() + QStringLiteral("WHERE (CW.CRUISE_WORK = %1)").arg(key), {}, error))
        return false;
    return load(q);
}

TTripSheet::Save TTripSheet::save(const QSqlDatabase& write, const QSqlDatabase& read, QSqlError* error)
{
    if (!isOpen())
        return Save::Failed;
    // Conflict is rereading without an error pointer, so a failed reread cannot overwrite the
    // outcome; Done reports a reread error, but the result is still Done. Unchanged and Failed do
    // not reread.
    const Save result = row_.save(write, error);
    if (result == Save::Done)
        reread(read, error);
    else if (result == Save::Conflict)
        reread(read);
    return result;
}

bool WriteSheetLog(TDmSt& dm, int sheet, const QString& text, QSqlError* error)
{
    Transaction tx(dm.DbWrTrans());
    QSqlQuery q(dm.DbWrTrans());
    if (!exec(q,
                          QStringLiteral("INSERT INTO CRUISE_WORK_BOOK (CASHIER, INF, CRUISE_WORK)\n"
                                         "VALUES (%1, ?, %2)")
                              .arg(dm.StaffId)
                              .arg(sheet),
                          {text.left(100)}, error))
        return false;
    // The query is cleared before the transaction commits.
    q.clear();
    if (!tx.commit()) {
        if (error)
            *error = tx.lastError();
        return false;
    }
    return true;
}
