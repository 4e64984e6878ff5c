/*
 * Releases seat reservations, either one ticket at a time or all that have come due, each as one
 * transaction on the workstation's short-write connection under a TLockWait bound.
 * ReleaseReservation reads the ticket's seat and sheet, moves the seat out of range, logs the
 * release in REPORT_ER and has the sheet's seat counts stored again. ReleaseExpiredReservations
 * hands the whole batch to a stored procedure, and StartReservationExpiry runs that batch from a
 * QTimer. In both release functions, an expired wait bound is reported as TLockWait::Error in
 * place of any SQL error.
 */
#include "app/reservations.h"

#include <QLoggingCategory>
#include <QObject>
#include <QSqlQuery>
#include <QTimer>

#include "app/dmst.h"
#include "db/lock_wait.h"
#include "db/sql.h"

Q_LOGGING_CATEGORY(lcReservations, "dispatcher.reservations")

namespace {

QVariant keyOrNull(int key)
{
    // A staff key of 0 or below is bound as a typed integer NULL, so the column gets NULL rather
    // than 0.
    return key > 0 ? QVariant(key) : QVariant(QMetaType(QMetaType::Int));
}

} // namespace

TReleaseResult ReleaseReservation(TDmSt& dm, int ticket, QSqlError* error)
{
    QSqlError err;
    bool expired = false;
    {
        Transaction tx(dm.DbFastTrans());
        TLockWait bound(dm.DbFastTrans());
        if (!tx.active()) {
            err = tx.lastError();
        } else {
            QSqlQuery q(dm.DbFastTrans());
            // The seat and sheet as they are now, read in this transaction.
            if (exec(q, QStringLiteral("SELECT SEAT, CRUISE_WORK FROM TICKET WHERE TICKET = %1").arg(sqlKey(ticket)),
                     {}, &err)) {
                const bool found = q.next();
                const int seat = found ? q.value(0).toInt() : 0;
                const int sheet = found ? q.value(1).toInt() : 0;
                q.finish();
                // A missing row reads as seat 0, so an unknown ticket is reported as already
                // released, the same as one whose seat is already negative.
                if (seat <= 0)
                    return TReleaseResult::AlreadyReleased;
                QSqlQuery u(dm.DbFastTrans());
                // The SEAT > 0 guard covers another workstation releasing the ticket between the
                // read and this write. Seat 7 becomes -507 once, and a second run matches no row
                // and so reports AlreadyReleased.
                if (exec(u,
                         QStringLiteral("UPDATE TICKET\nSET SEAT = (-500-SEAT)\nWHERE TICKET = %1 AND SEAT > 0")
                             .arg(sqlKey(ticket)),
                         {}, &err)) {
                    if (u.numRowsAffected() == 0)
                        return TReleaseResult::AlreadyReleased;
                    if (execOn(dm.DbFastTrans(),
                               QStringLiteral("INSERT INTO REPORT_ER(CASHIER,CHECKOUT,CHECK_INF,INF,TICKET,KOD)\n"
                                              "VALUES(?,?,-1,?,%1,1)")
                                   .arg(sqlKey(ticket)),
                               {keyOrNull(dm.StaffId), dm.CheckoutNo,
                                QStringLiteral("Место ") + QString::number(seat)},
                               &err)) {
                        // The sheet's seat counts are stored again inside the same transaction,
                        // and any failure is reported into err.
                        dm.SheetSeatCounts(sheet, true, &err);
                    }
                }
            }
            // The bound is read before commit. If the wait limit ran out, nothing is committed and
            // the caller gets the lock-wait error.
            expired = bound.expired();
            if (!err.isValid() && !expired && tx.commit())
                return TReleaseResult::Released;
            // This is reached with no earlier error only when the commit failed, so the commit's
            // error is the one reported.
            if (!err.isValid() && !expired)
                err = tx.lastError();
        }
    }
    if (error)
        *error = expired ? TLockWait::Error() : err;
    return TReleaseResult::Failed;
}

int ReleaseExpiredReservations(TDmSt& dm, const QDateTime& now, QSqlError* error)
{
    QSqlError err;
    bool expired = false;
    {
        Transaction tx(dm.DbFastTrans());
        if (!tx.active())
            return 0;   // another short write of this workstation is open: next time
        TLockWait bound(dm.DbFastTrans());
        QSqlQuery q(dm.DbFastTrans());
        int done = 0;
        if (exec(q, QStringLiteral("SELECT ROWS_DONE FROM RELEASE_EXPIRED_PREV(?, ?, ?)"),
                 {now, keyOrNull(dm.StaffId), dm.CheckoutNo}, &err)) {
            if (q.next())
                done = q.value(0).toInt();
            q.finish();
        }
        expired = bound.expired();
        if (!err.isValid() && !expired && tx.commit())
            return done;
        if (!err.isValid() && !expired)
            err = tx.lastError();
    }
    if (expired)
        err = TLockWait::Error();
    if (error)
        *error = err;
    return -1;
}

void StartReservationExpiry(TDmSt& dm, QObject* owner, int intervalMs)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(intervalMs);
    // The lambda holds dm by reference, so dm must outlive owner. The timer is a child of owner
    // and is destroyed with it. A tick with the station database closed does nothing.
    QObject::connect(timer, &QTimer::timeout, owner, [&dm] {
        if (!dm.DbStation().isOpen())
            return;
        QSqlError err;
        const int n = ReleaseExpiredReservations(dm, QDateTime::currentDateTime(), &err);
        if (n < 0)
            qCWarning(lcReservations) << "expired reservations not released:" << errorText(err);
        else if (n > 0)
            qCInfo(lcReservations) << n << "expired reservations released";
    });
    timer->start();
}
