// Carriers as the reports database knows them: the pay-out lock shared by
// all stations, the inter-city mark and the day's bookings and dues.
#include "app/dmst.h"

#include "db/sql.h"
#include "app/messages.h"

#include <QLoggingCategory>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcCarrier, "dispatcher.carrier")

namespace {

QString lockFailed() { return QStringLiteral(" Ошибка при изменении статуса перевозчика "); }

// Firebird's SQLCODE for a row changed by a concurrent transaction (update
// conflict): another workstation got there first.
bool isConflict(const QSqlError& e)
{
    // The driver's native code is compared as text. Any other failure counts as a real error in
    // TakeCarrierLock.
    return e.nativeErrorCode() == QLatin1String("-913");
}

} // namespace

bool TDmSt::IsCarrierOpen(int carrier)
{
    if (!ConnectReportBase())
        return false;
    QSqlQuery q(DbReportTr());
    // True only when a row exists with LOCK 'F' or NULL. A missing carrier row, a failed
    // connection or a failed query all read as not open.
    return exec(q, QStringLiteral("SELECT LOCK FROM CARRIER_ALL\n"
                                  "WHERE (CARRIER = %1) AND ((LOCK = 'F') OR (LOCK IS NULL))")
                       .arg(carrier))
           && q.next();
}

bool TDmSt::SetCarrierLock(int carrier, const QString& flag)
{
    QSqlError err;
    bool ok = ConnectReportBase(&err);
    if (ok) {
        Transaction tx(DbFReportTr());
        // Unlike TakeCarrierLock, this writes the flag whatever its current value, so it can also
        // release a lock. An update matching no row still counts as success.
        ok = tx.active()
             && execOn(DbFReportTr(), QStringLiteral("UPDATE CARRIER_ALL\nSET LOCK = ?\nWHERE CARRIER = %1").arg(carrier),
                       {flag}, &err)
             && tx.commit();
    }
    // Every failure, including the connection, is logged with the driver text and shown to the
    // user.
    if (!ok) {
        qCWarning(lcCarrier).noquote() << "lock of carrier" << carrier << "not set to" << flag << ":" << err.text();
        Messages::Show(lockFailed());
    }
    return ok;
}

TDmSt::CarrierLock TDmSt::TakeCarrierLock(int carrier)
{
    QSqlError err;
    if (!ConnectReportBase(&err)) {
        Messages::Show(lockFailed());
        return CarrierLock::Failed;
    }
    int taken = 0;
    bool ok = false;
    {
        Transaction tx(DbFReportTr());
        QSqlQuery q(DbFReportTr());
        // The WHERE clause makes the update a test-and-set: only an open lock is flipped to 'T'.
        // Of two workstations racing for the same carrier, only one sees a row affected.
        ok = tx.active()
             && exec(q, QStringLiteral("UPDATE CARRIER_ALL\nSET LOCK = 'T'\n"
                                       "WHERE (CARRIER = %1) AND ((LOCK = 'F') OR (LOCK IS NULL))")
                            .arg(carrier),
                     {}, &err);
        if (ok)
            taken = q.numRowsAffected();
        // The statement is finished before the transaction commits.
        q.clear();
        if (ok && !tx.commit()) {
            ok = false;
            err = tx.lastError();
        }
    }
    // Zero affected rows means the carrier was already locked or has no row; both cases report
    // Busy.
    if (ok)
        return taken > 0 ? CarrierLock::Taken : CarrierLock::Busy;
    // A concurrent change by another workstation is reported as Busy, with no message and no log
    // entry.
    if (isConflict(err))
        return CarrierLock::Busy;
    qCWarning(lcCarrier).noquote() << "lock of carrier" << carrier << "not taken:" << err.text();
    Messages::Show(lockFailed());
    return CarrierLock::Failed;
}

bool TDmSt::IsCarrierInter(int carrier)
{
    if (!ConnectReportBase())
        return false;
    // A missing row gives the default 0, so only INTER = 1 marks a carrier as inter-city.
    return scalar(DbReportTr(), QStringLiteral("SELECT INTER FROM CARRIER_ALL\nWHERE CARRIER = %1").arg(carrier), {}, 0)
               .toInt()
           == 1;
}

double TDmSt::DayLimitSum(int carrier, const QDate& date)
{
    if (!ConnectReportBase())
        return 0.0;
    // Rows with a NULL SUMMA are left out. The date is bound, while the carrier key is formatted
    // into the text.
    return scalar(DbReportTr(),
                  QStringLiteral("SELECT SUM(SUMMA) FROM DAY_LIMIT\n"
                                 "WHERE (CARRIER = %1) AND (DAT_ORDER = ?) AND (SUMMA IS NOT NULL)")
                      .arg(carrier),
                  {date}, 0.0)
        .toDouble();
}

double TDmSt::DayDuesSum(int carrier, const QDate& date)
{
    if (!ConnectReportBase())
        return 0.0;
    // Same shape as DayLimitSum, but it reads DAY_DUES by DAT_OPER.
    return scalar(DbReportTr(),
                  QStringLiteral("SELECT SUM(SUMMA) FROM DAY_DUES\n"
                                 "WHERE (CARRIER = %1) AND (DAT_OPER = ?) AND (SUMMA IS NOT NULL)")
                      .arg(carrier),
                  {date}, 0.0)
        .toDouble();
}
