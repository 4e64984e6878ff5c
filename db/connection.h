#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

// One logical Firebird database (a path plus the credentials of the workstation)
// reached through several physical attachments, one per transaction role.
//
// Why several attachments: a QSqlDatabase carries at most one transaction. The
// program keeps apart the reads of its screens, the posts of edited grids, the
// short writes of business operations and the shared lookups, so each of those
// roles is its own named Qt connection to the same file.
//
// Transaction options (the Qt Firebird driver offers no way to set them, so
// they are chosen by how each role is used, and written down here):
//  - every transaction is SNAPSHOT (concurrency), READ WRITE, WAIT;
//  - read roles never start an explicit transaction: each statement runs in
//    its own transaction that ends when the query object is cleared, so a
//    fresh query object sees everything committed before it started;
//  - write roles wrap each operation in an explicit transaction (see
//    Transaction in db/sql.h) that is committed at once or rolled back whole;
//    WAIT means a write meeting another workstation's uncommitted change
//    waits for it and then fails with an update conflict if that change was
//    committed, which the caller reports; nothing is retried silently. The
//    driver sets no lock timeout: transactions that take seats bound their
//    wait themselves (TLockWait in db/lock_wait.h).
class FbDatabase {
public:
    struct Credentials {
        QString user;
        QString password;
    };

    // `name` prefixes the Qt connection names: "<name>.<role>".
    FbDatabase(QString name, QStringList roles);
    ~FbDatabase();
    FbDatabase(const FbDatabase&) = delete;
    FbDatabase& operator=(const FbDatabase&) = delete;

    void setCredentials(const Credentials& c) { creds_ = c; }
    void setPath(const QString& path) { path_ = path; }
    QString path() const { return path_; }

    // Attaches the first role, which proves the path and the credentials;
    // on failure returns the database client's error. Every other role is
    // attached when first used (see role()), so that start-up and a screen
    // that reads only pay for the attachments they need.
    bool open(QSqlError* error = nullptr);
    void close();
    bool isOpen() const { return open_; }

    // The attachment of a role (one of the names given to the constructor).
    // After a lost connection every role is attached afresh first, unless an
    // operation (a Transaction) is still under way on the database: the rest
    // of that operation must fail as its beginning did, never run on a fresh
    // attachment and be saved in part.
    // A role not attached yet is attached here (or when a Transaction begins
    // on it); when that fails the database counts as lost: its statements
    // fail with the lost-connection error and the next use tries again.
    QSqlDatabase role(const QString& role) const;
    // The role's connection as it is, attached or not (for holders that only
    // write through a Transaction, which attaches it).
    QSqlDatabase unattached(const QString& role) const;

    // The server or the connection went away under an attachment: the
    // database attaches again when one of its roles is next asked for.
    bool lost() const { return lost_; }
    // Called by the SQL helpers when a statement of `connectionName` met a
    // lost connection; marks the database it belongs to.
    static void MarkLost(const QString& connectionName);
    // Whether the database `connectionName` belongs to is marked lost.
    static bool IsLost(const QString& connectionName);
    // A Transaction begins (+1) or ends (-1) on `connectionName`; a beginning
    // attaches a lost database again first.
    static void OperationOn(const QString& connectionName, int delta);
    // The name of the role's connection that `driver` belongs to, among the
    // databases of this program; empty when none.
    static QString ConnectionOfDriver(const QSqlDriver* driver);
    QString connectionName(const QString& role) const;
    const QStringList& roles() const { return roles_; }

private:
    QString name_;
    QStringList roles_;
    QString path_;
    Credentials creds_;
    bool open_ = false;
    mutable bool lost_ = false;
    int operations_ = 0;
    bool reattach() const;
    // Attaches a role's connection that was never attached (open() attaches
    // only the first); false, with the database marked lost, on failure.
    bool attachLate(QSqlDatabase& db) const;
    QSqlDatabase connectionOf(const QString& role) const;
};
