// Deleting trip sheets, trips and stations with everything that hangs on
// them. The database keeps no foreign keys: the order here is the order in
// which the dependent rows go.
#include "app/dmst.h"

#include "db/lock_wait.h"
#include "db/sql.h"
#include "app/messages.h"

#include <QLoggingCategory>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <vector>

Q_LOGGING_CATEGORY(lcDelete, "dispatcher.delete")

namespace {

// The context variable that the deletion trigger CRUISE_WORK_DEL reads.
const QString kSheetGuard = QStringLiteral("CRUISE_WORK_DEL");


// Keys in the first column of a statement's rows.
bool keys(const QSqlDatabase& db, const QString& sql, std::vector<int>* out, QSqlError* err,
          const QVariantList& binds = {})
{
    TStatement q(db);
    if (!exec(q, sql, binds, err))
        return false;
    while (q.next())
        out->push_back(q.value(0).toInt());
    return true;
}

// One statement for one key ("... = ?"); inside the deletion's transaction
// each text is prepared once for all the sheets and tickets.
bool byKey(const QSqlDatabase& db, const QString& sql, int key, QSqlError* err)
{
    TStatement q(db);
    return exec(q, sql, {key}, err);
}

// Removes trip sheets with everything that hangs on them.
class SheetEraser {
public:
    explicit SheetEraser(const QSqlDatabase& db) : db_(db)
    {
        // Tickets go by seat, so that their seat holds go in the global order
        // of seat writes (db/README.md).
        bySheet_ << QStringLiteral("DELETE FROM TICKET\nWHERE CRUISE_WORK = ?\nORDER BY SEAT, TICKET");
        for (const char* table : {"CRUISE_WORK_BG", "CRUISE_WORK_BOOK", "CRUISE_WORK_DRIVER", "CRUISE_WORK_STAY",
                                  "CRUISE_WORK_TARIF", "CRUISE_WORK"})
            bySheet_ << QStringLiteral("DELETE FROM %1\nWHERE CRUISE_WORK = ?").arg(QLatin1String(table));
    }

    bool erase(int sheet, QSqlError* err)
    {
        // Returns and extra items of the sheet's tickets.
        std::vector<int> tickets;
        if (!keys(db_, QStringLiteral("SELECT TICKET FROM TICKET\nWHERE CRUISE_WORK = ?"), &tickets, err, {sheet}))
            return false;
        std::vector<int> items;
        if (!tickets.empty()
            && !keys(db_,
                     QStringLiteral("SELECT TICKET_DOP.TICKET_DOP FROM TICKET_DOP,TICKET\n"
                                    "WHERE (TICKET.CRUISE_WORK = ?) AND (TICKET_DOP.TICKET = TICKET.TICKET)"),
                     &items, err, {sheet}))
            return false;
        for (int item : items)
            if (!byKey(db_, QStringLiteral("DELETE FROM RET_TICKET\nWHERE TICKET_DOP = ?"), item, err))
                return false;
        for (int ticket : tickets)
            if (!byKey(db_, QStringLiteral("DELETE FROM TICKET_DOP\nWHERE TICKET = ?"), ticket, err)
                || !byKey(db_, QStringLiteral("DELETE FROM RET_TICKET\nWHERE TICKET = ?"), ticket, err)
                || !byKey(db_, QStringLiteral("DELETE FROM REPORT_ER\nWHERE TICKET = ?"), ticket, err))
                return false;

        // Items sold on the sheet's extra-baggage sheets, with their returns.
        std::vector<int> bagSheets;
        if (!keys(db_, QStringLiteral("SELECT CRUISE_WORK_BG FROM CRUISE_WORK_BG\nWHERE CRUISE_WORK = ?"), &bagSheets,
                  err, {sheet}))
            return false;
        for (int bag : bagSheets) {
            std::vector<int> bagItems;
            if (!keys(db_, QStringLiteral("SELECT TICKET_DOP FROM TICKET_DOP\nWHERE CRUISE_WORK_BG = ?"), &bagItems,
                      err, {bag}))
                return false;
            for (int item : bagItems)
                if (!byKey(db_, QStringLiteral("DELETE FROM RET_TICKET\nWHERE TICKET_DOP = ?"), item, err))
                    return false;
            if (!bagItems.empty()
                && !byKey(db_, QStringLiteral("DELETE FROM TICKET_DOP\nWHERE CRUISE_WORK_BG = ?"), bag, err))
                return false;
        }

        // Passenger moves into and out of the sheet: a ticket moved away keeps
        // no link to a sheet that no longer exists.
        TStatement moves(db_);
        if (!exec(moves, QStringLiteral("DELETE FROM TRANSPLAN\nWHERE (CRUISE_WORK = ?) OR (L_CRUISE_WORK = ?)"),
                  {sheet, sheet}, err)
            || !byKey(db_, QStringLiteral("UPDATE TICKET\nSET L_CRUISE_WORK = 0\nWHERE L_CRUISE_WORK = ?"), sheet, err))
            return false;

        // The sheet's own rows, the sheet last.
        for (const QString& sql : bySheet_)
            if (!byKey(db_, sql, sheet, err))
                return false;

        // A cash desk that was selling from the sheet sells from none.
        return byKey(db_, QStringLiteral("UPDATE CHECKOUT\nSET CRUISE_WORK = 0\nWHERE CRUISE_WORK = ?"), sheet, err);
    }

private:
    QSqlDatabase db_;
    QStringList bySheet_;
};

bool eraseTrip(const QSqlDatabase& db, int trip, SheetEraser& sheets, QSqlError* err)
{
    for (const char* table :
         {"CRUISE_DOP", "CRUISE_DRIVER", "CRUISE_PROC", "CRUISE_SEAT", "CRUISE_TARIF", "CRUISE_TARIF_LEN", "STAY_TIME",
          "STAY"}) {
        if (!byKey(db, QStringLiteral("DELETE FROM %1\nWHERE CRUISE = ?").arg(QLatin1String(table)), trip, err))
            return false;
    }
    std::vector<int> own;
    if (!keys(db, QStringLiteral("SELECT CRUISE_WORK FROM CRUISE_WORK\nWHERE CRUISE = ?\nORDER BY CRUISE_WORK"), &own,
              err, {trip}))
        return false;
    for (int sheet : own)
        if (!sheets.erase(sheet, err))
            return false;
    return byKey(db, QStringLiteral("DELETE FROM CRUISE\nWHERE CRUISE = ?"), trip, err);
}

} // namespace

bool TDmSt::SheetGuardOff(QSqlError* error)
{
    // Lives as long as the transaction of the short-write connection; a
    // statement without a transaction would set it for itself alone, and the
    // guard would then refuse the deletion of a sheet with live tickets.
    // The function runs when the row is fetched.
    QSqlQuery q(DbFastTrans());
    if (!exec(q,
              QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', '") + kSheetGuard
                  + QStringLiteral("', 'OFF') FROM RDB$DATABASE"),
              {}, error))
        return false;
    if (q.next())
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

bool TDmSt::DeleteTripSheet(int sheet, QSqlError* error)
{
    QSqlError err;
    SheetEraser eraser(DbFastTrans());
    if (SheetGuardOff(&err) && eraser.erase(sheet, &err))
        return true;
    if (error)
        *error = err;
    return false;
}

namespace {

struct TripItem {
    int key;
    QString number;
};

int keyOf(int sheet) { return sheet; }
int keyOf(const TripItem& trip) { return trip.key; }

// A bulk deletion: every item removed in one transaction with progress shown
// per item, the sheet deletion guard off inside that transaction only.
template <class Item>
bool deleteInBulk(TDmSt& dm, const QString& failed,
                  const std::function<bool(const QSqlDatabase&, std::vector<Item>*, QSqlError*)>& list,
                  const std::function<bool(const QSqlDatabase&, const Item&, SheetEraser&, QSqlError*)>& erase,
                  const std::function<QString(const Item&, size_t done, const QString& total)>& step,
                  const TDmSt::Progress& progress)
{
    const QSqlDatabase db = dm.DbFastTrans();
    QSqlError err;
    bool ok = false;
    bool expired = false;
    {
        // Each item may wait for another workstation's rows no longer than
        // the bound; the items go by key (the global order of writes).
        Transaction tx(db);
        TLockWait bound(db);
        std::vector<Item> items;
        ok = tx.active() && dm.SheetGuardOff(&err) && list(db, &items, &err);
        if (ok) {
            std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return keyOf(a) < keyOf(b); });
            SheetEraser eraser(db);
            const QString total = sqlKey(qint64(items.size()));
            for (size_t i = 0; ok && i < items.size(); ++i) {
                if (progress)
                    progress(step(items[i], i, total));
                bound.Rearm();
                ok = erase(db, items[i], eraser, &err);
            }
        }
        expired = bound.expired();
        ok = ok && !expired && tx.commit();
    }
    if (!ok && err.isValid())
        qCWarning(lcDelete).noquote() << "bulk deletion failed:" << err.text();
    Messages::Show(ok ? QStringLiteral("Информация удалена ") : expired ? TLockWait::Message() : failed);
    return ok;
}


} // namespace

bool TDmSt::DeleteTripSheets(const QString& filter, const QVariantList& binds, const Progress& progress)
{
    return deleteInBulk<int>(
        *this, QStringLiteral(" Ошибка при удалении ведомости "),
        [&](const QSqlDatabase& db, std::vector<int>* sheets, QSqlError* err) {
            return keys(db, QStringLiteral("SELECT CRUISE_WORK FROM CRUISE_WORK\n") + filter, sheets, err, binds);
        },
        [](const QSqlDatabase&, const int& sheet, SheetEraser& eraser, QSqlError* err) {
            return eraser.erase(sheet, err);
        },
        [](const int& sheet, size_t done, const QString& total) {
            return QStringLiteral("Удаление Ведомость %1 Удалено %2 / %3").arg(sheet).arg(done).arg(total);
        },
        progress);
}

bool TDmSt::DeleteTrip(int trip, QSqlError* error)
{
    QSqlError err;
    SheetEraser eraser(DbFastTrans());
    if (SheetGuardOff(&err) && eraseTrip(DbFastTrans(), trip, eraser, &err))
        return true;
    if (error)
        *error = err;
    return false;
}

bool TDmSt::DeleteTrips(const QString& filter, const QVariantList& binds, const Progress& progress)
{
    return deleteInBulk<TripItem>(
        *this, QStringLiteral("Ошибка при удалении рейсов "),
        [&](const QSqlDatabase& db, std::vector<TripItem>* trips, QSqlError* err) {
            QSqlQuery q(db);
            bool ok = q.prepare(QStringLiteral("SELECT CRUISE,NOMER,CUR_DAT FROM CRUISE\n") + filter);
            for (const QVariant& v : binds)
                q.addBindValue(v);
            ok = ok && q.exec();
            if (!ok) {
                *err = q.lastError();
                qCWarning(lcDelete).noquote() << "trip list failed:" << err->text();
            }
            while (ok && q.next())
                trips->push_back({q.value(0).toInt(), q.value(1).toString()});
            return ok;
        },
        [](const QSqlDatabase& db, const TripItem& trip, SheetEraser& eraser, QSqlError* err) {
            return eraseTrip(db, trip.key, eraser, err);
        },
        [](const TripItem& trip, size_t done, const QString& total) {
            return QStringLiteral("Удаление Рейс %1 Удалено %2 / %3").arg(trip.number).arg(done).arg(total);
        },
        progress);
}

bool TDmSt::DeleteStation(int station)
{
    // A station that trips stop at stays: removing its stops would break the
    // chain of stops (PARENT/CHILDREN) and the fares and times of the stops
    // beside it. Its trips are changed first.
    const QSqlDatabase db = DbFastTrans();
    QSqlError err;
    bool ok = false;
    int trips = 0;
    {
        Transaction tx(db);
        if (tx.active())
            trips = scalar(db, QStringLiteral("SELECT COUNT(DISTINCT CRUISE) FROM STAY\nWHERE STATION = %1").arg(station),
                           {}, -1)
                        .toInt();
        ok = tx.active() && trips == 0
             && execOn(db, QStringLiteral("DELETE FROM DISTANCE\nWHERE (ST1 = %1) OR (ST2 = %1)").arg(station), {}, &err)
             && execOn(db, QStringLiteral("DELETE FROM STATION\nWHERE STATION = %1").arg(station), {}, &err)
             && tx.commit();
        if (!ok && err.isValid())
            qCWarning(lcDelete).noquote() << "station" << station << "not deleted:" << err.text();
    }
    if (trips > 0)
        Messages::Show(QStringLiteral(" Пункт назначения входит в рейсы (количество рейсов: %1). Удаление невозможно ")
                           .arg(trips));
    else if (!ok)
        Messages::Show(QStringLiteral(" Ошибка при удалении "));
    return ok;
}
