/*
 * Keeps one logical database as a set of named Qt connections, one per role, plus a process-wide
 * table of databases keyed by name, so the static helpers can map a connection name or a driver
 * back to its database. open() configures every role but attaches only the first; role() and
 * OperationOn() attach the rest on demand and attach again after a loss. close() and the
 * destructor roll back and detach.
 */
#include "db/connection.h"

#include <QHash>
#include <QMutex>
#include <QLoggingCategory>
#include <QSqlDriver>

Q_LOGGING_CATEGORY(lcConnection, "dispatcher.connection")

namespace {
// The open databases by the prefix of their connection names. A database
// lives on the thread that made it; the lock only keeps the table whole when
// several threads make theirs.
QMutex gRegistryLock;
QHash<QString, FbDatabase*>& registry()
{
    static QHash<QString, FbDatabase*> all;
    return all;
}

QString prefixOf(const QString& connectionName)
{
    // Drops the last dot-separated part, the role: "main.read" gives "main" and "a.b.read" gives
    // "a.b", matching connectionName().
    return connectionName.section(QLatin1Char('.'), 0, -2);
}
}  // namespace

FbDatabase::FbDatabase(QString name, QStringList roles)
    : name_(std::move(name)), roles_(std::move(roles))
{
    QMutexLocker lock(&gRegistryLock);
    // QHash::insert replaces an entry of the same name, so a second database with an equal name
    // takes over the lookups.
    registry().insert(name_, this);
}

QString FbDatabase::ConnectionOfDriver(const QSqlDriver* driver)
{
    QMutexLocker lock(&gRegistryLock);
    for (const FbDatabase* db : std::as_const(registry()))
        for (const QString& r : db->roles_) {
            const QString name = db->connectionName(r);
            // Passing false to database() looks the connection up without opening it; only
            // existing connections are compared, and the first match wins.
            if (QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).driver() == driver)
                return name;
        }
    return {};
}

void FbDatabase::MarkLost(const QString& connectionName)
{
    QMutexLocker lock(&gRegistryLock);
    // Only an open database that is not yet lost is marked, so the warning is logged once per
    // loss.
    if (FbDatabase* db = registry().value(prefixOf(connectionName)); db && db->open_ && !db->lost_) {
        qCWarning(lcConnection).noquote() << "the connection to" << db->name_ << "is lost";
        db->lost_ = true;
    }
}

bool FbDatabase::IsLost(const QString& connectionName)
{
    QMutexLocker lock(&gRegistryLock);
    const FbDatabase* db = registry().value(prefixOf(connectionName));
    return db && db->lost_;
}

void FbDatabase::OperationOn(const QString& connectionName, int delta)
{
    FbDatabase* db = nullptr;
    {
        QMutexLocker lock(&gRegistryLock);
        db = registry().value(prefixOf(connectionName));
    }
    if (!db)
        return;
    // Attaches again only when no operation is under way, so a transaction that began on the lost
    // attachment keeps failing to its end.
    if (delta > 0 && db->operations_ == 0 && db->lost_ && db->open_)
        db->reattach();
    if (delta > 0 && db->open_ && !db->lost_) {
        QSqlDatabase c = QSqlDatabase::database(connectionName, false);
        if (!c.isOpen())
            db->attachLate(c);
    }
    // Clamped at zero: an end without a matching beginning leaves the count at 0, not -1.
    db->operations_ = qMax(0, db->operations_ + delta);
}

bool FbDatabase::reattach() const
{
    for (const QString& r : roles_) {
        QSqlDatabase db = QSqlDatabase::database(connectionName(r), false);
        if (!db.isOpen())
            continue;   // never attached: attached when first used
        // Closing first drops the dead attachment; the connection's open() then attaches afresh
        // with the path and credentials FbDatabase::open() set on it.
        db.close();
        if (!db.open()) {
            qCWarning(lcConnection).noquote() << "attaching" << name_ << "again failed:" << db.lastError().text();
            // The first failure stops the loop and lost_ stays true, so the remaining roles are
            // not attached again on this try.
            return false;
        }
    }
    qCInfo(lcConnection).noquote() << "attached" << name_ << "again";
    lost_ = false;
    return true;
}

FbDatabase::~FbDatabase()
{
    {
        QMutexLocker lock(&gRegistryLock);
        // Removed from the table before closing, so the static helpers no longer find a database
        // that is being torn down.
        registry().remove(name_);
    }
    close();
    for (const QString& r : roles_)
        QSqlDatabase::removeDatabase(connectionName(r));
}

QString FbDatabase::connectionName(const QString& role) const
{
    return name_ + QLatin1Char('.') + role;
}

bool FbDatabase::open(QSqlError* error)
{
    close();
    for (const QString& r : roles_) {
        const QString cn = connectionName(r);
        QSqlDatabase db = QSqlDatabase::contains(cn) ? QSqlDatabase::database(cn, false)
                                                      : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), cn);
        db.setDatabaseName(path_);
        db.setUserName(creds_.user);
        db.setPassword(creds_.password);
    }
    // The first role only; the others when first used (attachLate).
    QSqlDatabase first = connectionOf(roles_.value(0));
    if (!first.open()) {
        if (error)
            *error = first.lastError();
        close();
        return false;
    }
    open_ = true;
    return true;
}

void FbDatabase::close()
{
    for (const QString& r : roles_) {
        const QString cn = connectionName(r);
        if (!QSqlDatabase::contains(cn))
            continue;
        QSqlDatabase db = QSqlDatabase::database(cn, false);
        if (db.isOpen()) {
            // Any uncommitted transaction is rolled back explicitly before the attachment is
            // dropped.
            if (db.driver()->hasFeature(QSqlDriver::Transactions))
                db.rollback();
            db.close();
        }
    }
    open_ = false;
    lost_ = false;
}

QSqlDatabase FbDatabase::role(const QString& role) const
{
    if (lost_ && open_ && operations_ == 0)
        reattach();
    QSqlDatabase db = connectionOf(role);
    // Never while the database is lost: an operation under way must not go
    // on on a fresh attachment.
    if (open_ && !lost_ && !db.isOpen())
        attachLate(db);
    return db;
}

QSqlDatabase FbDatabase::unattached(const QString& role) const
{
    return connectionOf(role);
}

QSqlDatabase FbDatabase::connectionOf(const QString& role) const
{
    return QSqlDatabase::database(connectionName(role), false);
}

bool FbDatabase::attachLate(QSqlDatabase& db) const
{
    if (db.open())
        return true;
    qCWarning(lcConnection).noquote() << "attaching" << db.connectionName() << "failed:" << db.lastError().text();
    // Its statements would fail without a word from the driver; as a lost
    // database they fail with the lost-connection error, and the next use
    // attaches again.
    lost_ = true;
    return false;
}
