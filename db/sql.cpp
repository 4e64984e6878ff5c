#include "db/sql.h"

#include "db/lock_wait.h"

#include <QDate>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlDriver>

#include <atomic>

Q_LOGGING_CATEGORY(lcSql, "dispatcher.sql")

Transaction::Transaction(QSqlDatabase db) : db_(std::move(db))
{
    active_ = db_.transaction();
    if (!active_) {
        error_ = db_.lastError();
        qCWarning(lcSql) << "cannot start a transaction on" << db_.connectionName() << error_.text();
    }
}

Transaction::~Transaction()
{
    if (active_)
        rollback();
}

bool Transaction::commit()
{
    if (!active_)
        return false;
    active_ = false;
    if (db_.commit())
        return true;
    error_ = db_.lastError();
    qCWarning(lcSql) << "commit failed on" << db_.connectionName() << error_.text();
    db_.rollback();
    return false;
}

void Transaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    db_.rollback();
}

namespace {
std::atomic<qint64> g_statements{0};
} // namespace

qint64 StatementCount()
{
    return g_statements.load();
}

bool exec(QSqlQuery& q, const QString& sql, std::initializer_list<Bind> binds, QSqlError* error)
{
    ++g_statements;
    bool ok = q.prepare(sql);
    if (ok) {
        for (const Bind& b : binds) {
            if (b.name.isEmpty())
                q.addBindValue(b.value);
            else
                q.bindValue(b.name.startsWith(QLatin1Char(':')) ? b.name : QLatin1Char(':') + b.name, b.value);
        }
        TStatementScope running(q.driver());
        ok = q.exec();
    }
    if (!ok) {
        if (error)
            *error = q.lastError();
        qCWarning(lcSql).noquote() << "statement failed:" << q.lastError().text() << "\n" << sql;
    }
    return ok;
}

bool exec(QSqlQuery& q, const QString& sql, const QVariantList& binds, QSqlError* error)
{
    ++g_statements;
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant& v : binds)
            q.addBindValue(v);
        TStatementScope running(q.driver());
        ok = q.exec();
    }
    if (!ok) {
        if (error)
            *error = q.lastError();
        qCWarning(lcSql).noquote() << "statement failed:" << q.lastError().text() << "\n" << sql;
    }
    return ok;
}

bool execOn(const QSqlDatabase& db, const QString& sql, std::initializer_list<Bind> binds, QSqlError* error)
{
    QSqlQuery q(db);
    return exec(q, sql, binds, error);
}

QVariant scalar(const QSqlDatabase& db, const QString& sql, std::initializer_list<Bind> binds,
                const QVariant& fallback)
{
    QSqlQuery q(db);
    if (!exec(q, sql, binds) || !q.next())
        return fallback;
    return q.value(0);
}

QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    // The driver asks for one argument more than a raised exception carries
    // and says so in the text; and a raised exception comes headed by its
    // number and name. The user reads the exception's own message.
    static const QRegularExpression missing(QStringLiteral("\\s*-?\\s*<Missing arg #\\d+[^>]*>"));
    static const QRegularExpression header(QStringLiteral("^exception \\d+ - [A-Z0-9_$]+ - "));
    t.remove(missing);
    t.remove(header);
    return t.trimmed();
}

QString sqlDate(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}
