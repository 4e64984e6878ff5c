#pragma once
// A fresh station database with one open connection, for the tests of the
// stored procedures.
#include "db/sql.h"
#include "support/testdb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <gtest/gtest.h>

class ProcDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        name = QUuid::createUuid().toString();
        conn = QSqlDatabase::addDatabase("QIBASE", name);
        conn.setDatabaseName(db.path());
        ASSERT_TRUE(conn.open()) << conn.lastError().text().toStdString();
    }
    void TearDown() override
    {
        conn.close();
        conn = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }

    // Runs a script through isql (seeding); fails the test on an error.
    // isql is another process: an embedded database is closed meanwhile.
    void seed(const QString& sql)
    {
        conn.close();
        const QString err = db.runScript(sql + QStringLiteral("\nCOMMIT;\n"));
        ASSERT_TRUE(conn.open()) << conn.lastError().text().toStdString();
        ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    }

    // First row of a statement; an empty record when there is none.
    QSqlRecord row(const QString& sql, std::initializer_list<Bind> binds = {})
    {
        QSqlQuery q(conn);
        QSqlError err;
        if (!exec(q, sql, binds, &err)) {
            ADD_FAILURE() << sql.toStdString() << ": " << errorText(err).toStdString();
            return {};
        }
        return q.next() ? q.record() : QSqlRecord();
    }

    QVariant one(const QString& sql, std::initializer_list<Bind> binds = {})
    {
        const QSqlRecord r = row(sql, binds);
        return r.isEmpty() ? QVariant() : r.value(0);
    }

    // Every row's first column.
    QVariantList column(const QString& sql, std::initializer_list<Bind> binds = {})
    {
        QSqlQuery q(conn);
        QSqlError err;
        QVariantList out;
        if (!exec(q, sql, binds, &err)) {
            ADD_FAILURE() << sql.toStdString() << ": " << errorText(err).toStdString();
            return out;
        }
        while (q.next())
            out << q.value(0);
        return out;
    }

    // Runs a writing statement and commits; returns the database's message,
    // empty on success.
    QString write(const QString& sql, std::initializer_list<Bind> binds = {})
    {
        Transaction tx(conn);
        QSqlError err;
        if (!execOn(conn, sql, binds, &err))
            return errorText(err);
        return tx.commit() ? QString() : errorText(tx.lastError());
    }

    TestDb db;
    QString name;
    QSqlDatabase conn;
};
