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

    // Opens every role's attachment; on failure closes what was opened and
    // returns the database client's error.
    bool open(QSqlError* error = nullptr);
    void close();
    bool isOpen() const { return open_; }

    // The attachment of a role (one of the names given to the constructor).
    QSqlDatabase role(const QString& role) const;
    QString connectionName(const QString& role) const;
    const QStringList& roles() const { return roles_; }

private:
    QString name_;
    QStringList roles_;
    QString path_;
    Credentials creds_;
    bool open_ = false;
};
