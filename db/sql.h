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

#include <initializer_list>
#include <utility>

// Small helpers around Qt SQL that every screen and the data module share.

// Rolls back unless committed; never throws. One per business operation:
//   Transaction tx(dm.fast()); ...statements...; if (!tx.commit()) ...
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
