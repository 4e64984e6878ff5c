#include "db/sql.h"
#include "db/connection.h"

#include "db/lock_wait.h"

#include <QDate>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlDriver>

#include <QHash>
#include <QSet>

#include <atomic>

Q_LOGGING_CATEGORY(lcSql, "dispatcher.sql")

namespace {
// A failure of a statement or transaction on `db`: a lost connection marks
// its database, which then attaches again on its next use; while it stays
// lost the error says so whatever the driver made of it.
void noteFailure(const QSqlDatabase& db, QSqlError* error)
{
    if (IsConnectionLost(*error))
        FbDatabase::MarkLost(db.connectionName());
    else if (FbDatabase::IsLost(db.connectionName()))
        *error = QSqlError(QStringLiteral("connection lost"), error->text(), QSqlError::ConnectionError,
                           QStringLiteral("connection lost"));
}
// The connection of the program's databases a query runs on (only looked up
// when a statement failed).
QSqlDatabase databaseOf(const QSqlQuery& q)
{
    const QString name = FbDatabase::ConnectionOfDriver(q.driver());
    return name.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(name, false);
}
}  // namespace

// The statements prepared in one transaction, by text.
class TStatementCache {
public:
    QHash<QString, std::shared_ptr<QSqlQuery>> queries;
    QSet<QString> prepared;
    quint64 serial = 0;  // which transaction: a statement kept past its end never counts as prepared
};

namespace {
// The statement cache of the transaction under way on each connection of
// this thread.
thread_local QHash<QString, TStatementCache*> t_caches;
thread_local quint64 t_serial = 0;
std::atomic<qint64> g_prepared{0};
}  // namespace

Transaction::Transaction(QSqlDatabase db) : db_(std::move(db))
{
    FbDatabase::OperationOn(db_.connectionName(), +1);
    active_ = db_.transaction();
    if (!active_) {
        error_ = db_.lastError();
        noteFailure(db_, &error_);
        qCWarning(lcSql) << "cannot start a transaction on" << db_.connectionName() << error_.text();
        return;
    }
    if (!t_caches.contains(db_.connectionName())) {
        statements_ = std::make_unique<TStatementCache>();
        statements_->serial = ++t_serial;
        t_caches.insert(db_.connectionName(), statements_.get());
    }
}

Transaction::~Transaction()
{
    if (active_)
        rollback();
    endStatements();
    FbDatabase::OperationOn(db_.connectionName(), -1);
}

void Transaction::endStatements()
{
    if (!statements_)
        return;
    const auto it = t_caches.constFind(db_.connectionName());
    if (it != t_caches.cend() && *it == statements_.get())
        t_caches.erase(it);
    statements_.reset();
}

bool Transaction::commit()
{
    if (!active_)
        return false;
    active_ = false;
    endStatements();
    if (db_.commit())
        return true;
    error_ = db_.lastError();
    noteFailure(db_, &error_);
    qCWarning(lcSql) << "commit failed on" << db_.connectionName() << error_.text();
    db_.rollback();
    return false;
}

void Transaction::rollback()
{
    if (!active_)
        return;
    active_ = false;
    endStatements();
    db_.rollback();
}

namespace {
std::atomic<qint64> g_statements{0};
} // namespace

qint64 StatementCount()
{
    return g_statements.load();
}

namespace {

void bindAll(QSqlQuery& q, std::initializer_list<Bind> binds)
{
    for (const Bind& b : binds) {
        if (b.name.isEmpty())
            q.addBindValue(b.value);
        else
            q.bindValue(b.name.startsWith(QLatin1Char(':')) ? b.name : QLatin1Char(':') + b.name, b.value);
    }
}

void bindAll(QSqlQuery& q, const QVariantList& binds)
{
    for (const QVariant& v : binds)
        q.addBindValue(v);
}

// Runs the prepared (or to be prepared) statement `q` with its values bound
// by `bind`; a failure is noted on its database, handed to *error and
// logged with the statement text, never the values.
bool run(QSqlQuery& q, const QString& sql, bool prepare, const std::function<void(QSqlQuery&)>& bind,
         QSqlError* error)
{
    ++g_statements;
    bool ok = !prepare || q.prepare(sql);
    if (ok) {
        bind(q);
        TStatementScope running(q.driver());
        ok = q.exec();
    }
    if (!ok) {
        QSqlError e = q.lastError();
        noteFailure(databaseOf(q), &e);
        if (error)
            *error = e;
        qCWarning(lcSql).noquote() << "statement failed:" << e.text() << "\n" << sql;
    }
    return ok;
}

}  // namespace

bool exec(QSqlQuery& q, const QString& sql, std::initializer_list<Bind> binds, QSqlError* error)
{
    return run(q, sql, true, [&binds](QSqlQuery& query) { bindAll(query, binds); }, error);
}

bool exec(QSqlQuery& q, const QString& sql, const QVariantList& binds, QSqlError* error)
{
    return run(q, sql, true, [&binds](QSqlQuery& query) { bindAll(query, binds); }, error);
}

TStatement::TStatement(QSqlDatabase db) : db_(std::move(db)), query_(std::make_shared<QSqlQuery>(db_)) {}

TStatement::~TStatement() = default;

void TStatement::acquire(const QString& sql)
{
    sql_ = sql;
    prepared_ = false;
    cache_ = nullptr;
    const auto cache = t_caches.constFind(db_.connectionName());
    if (cache != t_caches.cend()) {
        std::shared_ptr<QSqlQuery>& slot = (*cache)->queries[sql];
        if (!slot)
            slot = std::make_shared<QSqlQuery>(db_);
        if (slot == query_ || slot.use_count() == 1) {  // not being read by another TStatement
            query_ = slot;
            cache_ = *cache;
            serial_ = cache_->serial;
            prepared_ = cache_->prepared.contains(sql);
            return;
        }
    }
    if (query_.use_count() > 1)  // still held by a transaction's statements
        query_ = std::make_shared<QSqlQuery>(db_);
}

bool TStatement::exec(const QString& sql, const std::function<void(QSqlQuery&)>& bind, QSqlError* error)
{
    // Reused as it stands only inside the transaction it was prepared in.
    const TStatementCache* current = t_caches.value(db_.connectionName(), nullptr);
    if (sql != sql_ || !cache_ || !prepared_ || cache_ != current || current->serial != serial_)
        acquire(sql);
    const bool prepare = !prepared_;
    if (prepare)
        ++g_prepared;
    const bool ok = run(*query_, sql_, prepare, bind, error);
    if (ok && prepare && cache_) {
        prepared_ = true;
        cache_->prepared.insert(sql_);
    }
    if (!ok) {
        // Prepared afresh next time, whatever went wrong.
        if (cache_) {
            const auto it = cache_->queries.constFind(sql_);
            if (it != cache_->queries.cend() && *it == query_) {
                cache_->queries.erase(it);
                cache_->prepared.remove(sql_);
            }
        }
        prepared_ = false;
        cache_ = nullptr;
        sql_.clear();
    }
    return ok;
}

bool exec(TStatement& q, const QString& sql, std::initializer_list<Bind> binds, QSqlError* error)
{
    return q.exec(sql, [&binds](QSqlQuery& query) { bindAll(query, binds); }, error);
}

bool exec(TStatement& q, const QString& sql, const QVariantList& binds, QSqlError* error)
{
    return q.exec(sql, [&binds](QSqlQuery& query) { bindAll(query, binds); }, error);
}

qint64 PreparedCount()
{
    return g_prepared.load();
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

bool IsConnectionLost(const QSqlError& e)
{
    if (e.nativeErrorCode() == QLatin1String("connection lost"))
        return true;
    static const QRegularExpression lost(
        QStringLiteral("Error (writing|reading) data (to|from) the connection|connection shutdown|"
                       "connection lost to database|Unable to complete network request|database .* shutdown"),
        QRegularExpression::CaseInsensitiveOption);
    return lost.match(e.databaseText()).hasMatch() || lost.match(e.driverText()).hasMatch();
}

QString MsgConnectionLost()
{
    return QStringLiteral(" Связь с базой данных потеряна: последнее действие не записано. "
                          "Когда сервер снова доступен, повторите его - программа подключится сама. ");
}

QString errorText(const QSqlError& e)
{
    if (IsConnectionLost(e)) {
        const QString client = (e.databaseText().isEmpty() ? e.driverText() : e.databaseText()).trimmed();
        return client.isEmpty() || e.nativeErrorCode() == QLatin1String("connection lost")
                   ? MsgConnectionLost()
                   : MsgConnectionLost() + QLatin1Char('\n') + client;
    }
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
