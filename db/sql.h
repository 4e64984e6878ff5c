#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

// Small helpers around Qt SQL that every screen and the data module share.

class TStatementCache;

// Rolls back unless committed; never throws. One per business operation:
//   Transaction tx(dm.fast()); ...statements...; if (!tx.commit()) ...
// While it is under way, the statements run on its database through
// TStatement are prepared once and reused (see TStatement).
class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool active() const { return active_; }
    bool commit();
    void rollback();
    QSqlError lastError() const { return error_; }

private:
    QSqlDatabase db_;
    bool active_ = false;
    QSqlError error_;
    std::unique_ptr<TStatementCache> statements_;
    void endStatements();
};

// A statement with its bound values, in the order of its "?" or by ":NAME".
struct Bind {
    QString name;   // empty: positional
    QVariant value;
    // Implicit on purpose: exec(q, sql, {42, name, date}).
    Bind(QVariant v) : value(std::move(v)) {}                                      // NOLINT
    Bind(int v) : value(v) {}                                                      // NOLINT
    Bind(qlonglong v) : value(v) {}                                                // NOLINT
    Bind(double v) : value(v) {}                                                   // NOLINT
    Bind(const QString& v) : value(v) {}                                           // NOLINT
    Bind(const char* v) : value(QString::fromUtf8(v)) {}                           // NOLINT
    Bind(const QDate& v) : value(v) {}                                             // NOLINT
    Bind(const QTime& v) : value(v) {}                                             // NOLINT
    Bind(const QDateTime& v) : value(v) {}                                         // NOLINT
    Bind(QString n, QVariant v) : name(std::move(n)), value(std::move(v)) {}
};

// Prepares and runs `sql` on `db`, binding `binds`. On failure returns false,
// puts the database client's error into *error (when given) and logs it with
// the statement text (never the bound values: they may be passwords).
bool exec(QSqlQuery& q, const QString& sql, std::initializer_list<Bind> binds = {}, QSqlError* error = nullptr);

// The same with values bound in the order of the statement's "?".
bool exec(QSqlQuery& q, const QString& sql, const QVariantList& binds, QSqlError* error = nullptr);

// A query an operation runs many times (a row of a loop, a procedure called
// per seat or per sheet). Inside a Transaction on its database each
// statement text is prepared once, on its first run, and every later run of
// the same text through a TStatement reuses it with new values until the
// transaction ends; outside a transaction it is prepared on each run, like
// exec() on a QSqlQuery.
//
// Why no longer than a transaction: the database client ties a prepared
// statement to the transaction it was prepared in, and a transaction begins
// on a fresh attachment after a lost connection, so nothing prepared can
// outlive either. A statement still being read (a loop over its rows that
// runs the same text inside) is never handed out twice: the inner run gets
// a statement of its own.
//
//   TStatement q(db);
//   for (...) if (!exec(q, QStringLiteral("EXECUTE PROCEDURE INS_X (?, ?)"), {a, b}, &err)) break;
class TStatement {
public:
    explicit TStatement(QSqlDatabase db);
    ~TStatement();
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    bool exec(const QString& sql, const std::function<void(QSqlQuery&)>& bind, QSqlError* error);
    // The rows and values of the last run.
    QSqlQuery& query() { return *query_; }
    bool next() { return query_->next(); }
    QVariant value(int i) const { return query_->value(i); }
    QVariant value(const QString& name) const { return query_->value(name); }

private:
    QSqlDatabase db_;
    QString sql_;
    std::shared_ptr<QSqlQuery> query_;
    bool prepared_ = false;
    TStatementCache* cache_ = nullptr;
    quint64 serial_ = 0;
    void acquire(const QString& sql);
};

bool exec(TStatement& q, const QString& sql, std::initializer_list<Bind> binds = {}, QSqlError* error = nullptr);
bool exec(TStatement& q, const QString& sql, const QVariantList& binds, QSqlError* error = nullptr);

// Statements prepared by TStatement since the program started (a reused
// statement is not prepared again); tests read it.
qint64 PreparedCount();

// Statements run through exec() and the helpers below since the program
// started. Tests and benchmarks read it to show that a list costs one
// statement, not one per row.
qint64 StatementCount();

// Runs a statement on `db` in a fresh query; for writes inside a Transaction.
bool execOn(const QSqlDatabase& db, const QString& sql, std::initializer_list<Bind> binds = {},
            QSqlError* error = nullptr);

// First column of the first row, or `fallback` when there is no row or the
// statement fails (failures are logged).
QVariant scalar(const QSqlDatabase& db, const QString& sql, std::initializer_list<Bind> binds = {},
                const QVariant& fallback = {});

// The text the user sees for a database error: the client's own message.
QString errorText(const QSqlError& e);

// Whether `e` says the connection to the database went away (server stopped,
// network down, attachment shut down).
bool IsConnectionLost(const QSqlError& e);
// What a dispatcher reads first when the connection went away.
QString MsgConnectionLost();

// A key or number the program computed (never typed text), written into SQL
// as decimal.
inline QString sqlKey(qint64 v)
{
    return QString::number(v);
}

// dd.mm.yyyy, the date form the database is addressed with.
QString sqlDate(const QDate& d);
