#include "db/connection.h"

#include <QSqlDriver>

FbDatabase::FbDatabase(QString name, QStringList roles)
    : name_(std::move(name)), roles_(std::move(roles))
{
}

FbDatabase::~FbDatabase()
{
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
        if (!db.open()) {
            if (error)
                *error = db.lastError();
            close();
            return false;
        }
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
            if (db.driver()->hasFeature(QSqlDriver::Transactions))
                db.rollback();
            db.close();
        }
    }
    open_ = false;
}

QSqlDatabase FbDatabase::role(const QString& role) const
{
    return QSqlDatabase::database(connectionName(role), false);
}
