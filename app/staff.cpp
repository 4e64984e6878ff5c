#include "app/staff.h"

#include <QLoggingCategory>
#include <QSqlQuery>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"

Q_LOGGING_CATEGORY(lcStaff, "dispatcher.staff")

namespace Staff {

const char* const kReferencingTables[] = {
    // The sales side: tickets, returns, extra items, corrections, receipts,
    // dues, cash-ins, cancellations and shift reports.
    "COR_TICKET", "DUES", "IN_MONEY", "RECT", "RET_TICKET", "STORN", "TICKET", "TICKET_DOP", "Z_OTCH",
    // Who wrote a dispatcher's log line, and whose print error was logged.
    "CRUISE_WORK_BOOK", "REPORT_ER",
};
const int kReferencingTableCount = int(sizeof(kReferencingTables) / sizeof(kReferencingTables[0]));

namespace {

// One statement on the short-write transaction, committed at once; the
// number of rows it touched, or -1 after a failure (shown to the user).
int writeOne(TDmSt& dm, const QString& sql, std::initializer_list<Bind> binds)
{
    QSqlError err;
    Transaction tx(dm.DbFastTrans());
    int rows = -1;
    {
        QSqlQuery q(dm.DbFastTrans());
        if (exec(q, sql, binds, &err))
            rows = q.numRowsAffected();
    }
    if (rows >= 0 && tx.commit())
        return rows;
    Messages::Show(errorText(err.isValid() ? err : tx.lastError()));
    return -1;
}

bool refuseUnlessAdmin(const TDmSt& dm, AdminOnly what)
{
    if (IsAdmin(dm))
        return true;
    Messages::Show(NotAdminText(what));
    return false;
}

} // namespace

bool IsAdmin(const TDmSt& dm)
{
    if (dm.StaffId == 0)
        return false;
    return scalar(dm.DbReadTrans(), QStringLiteral("SELECT ADM FROM CASHIER\nWHERE CASHIER = ") + sqlKey(dm.StaffId))
               .toString()
        == QLatin1String("T");
}

QString NotAdminText(AdminOnly what)
{
    switch (what) {
    case AdminOnly::Rights:
        return QStringLiteral(" Права сотрудников может изменять только администратор ");
    case AdminOnly::Password:
        return QStringLiteral(" Пароль сотрудника может изменять только администратор ");
    case AdminOnly::Key:
        return QStringLiteral(" Код сотрудника может изменять только администратор ");
    case AdminOnly::Delete:
        return QStringLiteral(" Удалять сотрудников может только администратор ");
    }
    return QString();
}

int ChangeKey(TDmSt& dm, int old)
{
    if (!refuseUnlessAdmin(dm, AdminOnly::Key))
        return 0;
    const QSqlDatabase db = dm.DbFastTrans();
    QSqlError err;
    qint64 key = 0;
    bool atWork = false;
    {
        Transaction tx(db);
        bool ok = tx.active();
        {
            QSqlQuery q(db);
            // The key is taken from the generator now, inside the change: a
            // staff member another workstation adds meanwhile gets a key of
            // its own and none of these rows.
            ok = ok && exec(q, QStringLiteral("SELECT GEN_ID(GEN_CASHIER,1) AS ID FROM RDB$DATABASE"), {}, &err)
                && q.next();
            if (ok)
                key = q.value(0).toLongLong();
            // Not while another workstation works under the old key: its
            // sales and its logout would go on naming a key that is gone.
            // The login of this workstation follows the new key instead.
            const QString notAtWork =
                dm.StaffId == old ? QString() : QStringLiteral(" AND (IN_WORK IS NULL OR IN_WORK <> 'T')");
            ok = ok
                && exec(q,
                        QStringLiteral("UPDATE CASHIER\nSET CASHIER = %1\nWHERE CASHIER = %2").arg(key).arg(old)
                            + notAtWork,
                        {}, &err);
            // At work, or removed by another workstation meanwhile: nothing to move.
            if (ok && q.numRowsAffected() != 1) {
                ok = false;
                atWork = scalar(db, QStringLiteral("SELECT IN_WORK FROM CASHIER\nWHERE CASHIER = ") + sqlKey(old))
                             .toString()
                    == QLatin1String("T");
            }
            for (int i = 0; ok && i < kReferencingTableCount; ++i)
                ok = exec(q,
                          QStringLiteral("UPDATE %1\nSET CASHIER = %2\nWHERE CASHIER = %3")
                              .arg(QLatin1String(kReferencingTables[i]))
                              .arg(key)
                              .arg(old),
                          {}, &err);
            // The dispatcher who reserved or blocked a seat.
            if (ok)
                ok = exec(q, QStringLiteral("UPDATE TICKET\nSET DISP = %1\nWHERE DISP = %2").arg(key).arg(old), {},
                          &err);
            // Staff pay-outs name the staff member as the negated key (carriers
            // are positive); a key of 0 or below has no such orders.
            if (ok && old > 0)
                ok = exec(q,
                          QStringLiteral("UPDATE CASH_ORDER\nSET KOD_DESTINATION = %1\nWHERE KOD_DESTINATION = %2")
                              .arg(-key)
                              .arg(-qint64(old)),
                          {}, &err);
        }
        if (ok && tx.commit()) {
            if (dm.StaffId == old)
                dm.StaffId = int(key);
            return int(key);
        }
        if (!err.isValid())
            err = tx.lastError();
    }
    if (atWork) {
        Messages::Show(QStringLiteral("Сотрудник на рабочем месте "));
        return 0;
    }
    qCWarning(lcStaff) << "changing the key of staff member" << old << "failed:" << err.text();
    Messages::Show(QStringLiteral(" Ошибка при изменении кода "));
    return 0;
}

bool FreeFromWork(TDmSt& dm, int staff)
{
    return writeOne(dm, QStringLiteral("UPDATE CASHIER\nSET IN_WORK = 'F',CHECKOUT = NULL\nWHERE CASHIER = ?"), {staff})
        >= 0;
}

DeleteResult Delete(TDmSt& dm, int staff)
{
    if (!refuseUnlessAdmin(dm, AdminOnly::Delete))
        return DeleteResult::NotAdmin;
    const int rows = writeOne(
        dm, QStringLiteral("DELETE FROM CASHIER\nWHERE CASHIER = ? AND (IN_WORK IS NULL OR IN_WORK <> 'T')"), {staff});
    if (rows < 0)
        return DeleteResult::Failed;
    if (rows == 0) {
        const bool atWork = scalar(dm.DbReadTrans(),
                                   QStringLiteral("SELECT IN_WORK FROM CASHIER\nWHERE CASHIER = ") + sqlKey(staff))
                                .toString()
            == QLatin1String("T");
        if (atWork) {
            Messages::Show(QStringLiteral("Сотрудник на рабочем месте "));
            return DeleteResult::AtWork;
        }
    }
    return DeleteResult::Deleted;
}

bool SetPasswordHash(TDmSt& dm, int staff, const QString& hash)
{
    if (!refuseUnlessAdmin(dm, AdminOnly::Password))
        return false;
    return writeOne(dm, QStringLiteral("UPDATE CASHIER\nSET PSW = ?\nWHERE CASHIER = ?"),
                    {hash.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(hash), staff})
        >= 0;
}

bool ToggleFired(TDmSt& dm, int staff)
{
    return writeOne(dm,
                    QStringLiteral("UPDATE CASHIER\n"
                                   "SET FIRED = CASE WHEN FIRED = 'T' THEN 'F' ELSE 'T' END\n"
                                   "WHERE CASHIER = ?"),
                    {staff})
        >= 0;
}

int Add(TDmSt& dm, const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) {
        Messages::Show(QStringLiteral(" Не указано имя сотрудника "));
        return 0;
    }
    QSqlError err;
    Transaction tx(dm.DbFastTrans());
    int key = 0;
    {
        QSqlQuery q(dm.DbFastTrans());
        if (exec(q, QStringLiteral("INSERT INTO CASHIER(NAME)\nVALUES(?)\nRETURNING CASHIER"), {n.left(50)}, &err)
            && q.next())
            key = q.value(0).toInt();
    }
    if (key != 0 && tx.commit())
        return key;
    Messages::Show(errorText(err.isValid() ? err : tx.lastError()));
    return 0;
}

} // namespace Staff
