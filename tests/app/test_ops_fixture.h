// A data module started on a small station: the shared operations' tests.
#pragma once

#include "app/dmst.h"
#include "db/sql.h"
#include "support/testdb.h"
#include "app/messages.h"

#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace ops {

// This station is Ростов (1). Trip 10 runs daily Ростов 08:00 - Азов 09:40 -
// Ейск 11:00 (100 + 150 km, the second leg stored as Ейск-Азов) with bus
// model 1 (40 seats) and a standing reservation of seats 1..2 under code 3.
inline const char* const kStation = R"(
INSERT INTO SETTING (STATION, KOL_CHAR, CHECK_INF, DAY_ROLL, DISTANCE_SEAT, ST_TAKE, ST_TAKE_M, DOP_ST_TAKE,
                     KOMISSION, BAGGAGE, VAL_KOD)
  VALUES (1, 6, 'F', 15, 300, 10, 20, 10, 10, 10, 1);
INSERT INTO STATION (STATION, NAME, KOD) VALUES (1, 'Ростов', '0001');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (2, 'Азов', '0002');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (3, 'Ейск', '0003');
INSERT INTO STATION (STATION, NAME, KOD) VALUES (4, 'Таганрог', '0004');
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (1, 'ЛиАЗ', 40);
INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (2, 'Неоплан', 90);
INSERT INTO CARRIER (CARRIER, NAME, KOD, KOD_REP) VALUES (1, 'Автоколонна 1', '6161', 501);
INSERT INTO ROUTE (ROUTE, NOMER_MNST, NAME) VALUES (1, 101, 'Ростов - Ейск');
INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, INDAT, CUR_DAT,
                    IN_BRON, OUT_BRON, KOD_BRON)
  VALUES (10, '101', 1, 1, 1, 40, 'ВНР', 0, '01.01.2020', '01.01.2020', 1, 2, 3);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (101, 10, 1, 1, 1, 0, 2);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (102, 10, 1, 2, 2, 1, 3);
INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN) VALUES (103, 10, 1, 3, 3, 2, 0);
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (1011, 101, 10, '00:00', '08:00');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (1021, 102, 10, '09:30', '09:40');
INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, OUT_TIME) VALUES (1031, 103, 10, '11:00', '00:00');
INSERT INTO DISTANCE (DISTANCE, ST1, ST2, LEN) VALUES (1, 1, 2, 100);
INSERT INTO DISTANCE (DISTANCE, ST1, ST2, LEN) VALUES (2, 3, 2, 150);
ALTER SEQUENCE GEN_DISTANCE RESTART WITH 10;
COMMIT;
)";

inline const QDate kDay(2024, 3, 10);

class OpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_EQ(db.runScript(QString::fromUtf8(kStation)), QString());
        db.writeStationIni({db.path(), "0"});
        dm = std::make_unique<TDmSt>(WorkstationConfig::load(db.dir()));
        ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
        messages.clear();
    }

    // Statements separated by ";" at line ends, in one committed transaction.
    void run(const QString& script)
    {
        Transaction tx(dm->DbFastTrans());
        for (const QString& part : script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
            const QString sql = part.trimmed();
            if (sql.isEmpty())
                continue;
            QSqlError e;
            ASSERT_TRUE(execOn(dm->DbFastTrans(), sql, {}, &e)) << sql.toStdString() << "\n" << e.text().toStdString();
        }
        ASSERT_TRUE(tx.commit());
    }
    void run(const char* script) { run(QString::fromUtf8(script)); }

    // DDL (a test trigger), committed at once.
    void ddl(const QString& sql)
    {
        QSqlError e;
        ASSERT_TRUE(execOn(dm->DBTrans(), sql, {}, &e)) << e.text().toStdString();
    }

    QVariant value(const QString& sql) const { return scalar(dm->DbReadTrans(), sql); }
    int count(const QString& sql) const { return value(sql).toInt(); }

    // Whether CRUISE_WORK_DEL guards deletions.
    bool sheetGuardActive() const
    {
        return value(QStringLiteral("SELECT COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS "
                                    "WHERE RDB$TRIGGER_NAME = 'CRUISE_WORK_DEL'"))
                   .toInt()
               == 0;
    }

    TestDb db;
    MessageCapture messages;
    std::unique_ptr<TDmSt> dm;
};

// Two workstations on one station database through the server (and, when
// given, one reports database), as the workstations of a station share it.
class OpsServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (TestDb::server().isEmpty())
            GTEST_SKIP() << "DISPATCHER_TEST_SERVER is not set";
        ASSERT_TRUE(station.ok() && reports.ok());
        ASSERT_EQ(station.runScript(QString::fromUtf8(kStation)), QString());
        if (reportsScript)
            ASSERT_EQ(reports.runScript(QString::fromUtf8(reportsScript)), QString());
        station.writeStationIni({station.serverPath(), "0", "", "", reports.serverPath()});
        for (auto* dm : {&one, &two}) {
            *dm = std::make_unique<TDmSt>(WorkstationConfig::load(station.dir()));
            ASSERT_EQ((*dm)->DataModuleCreate(station.dir()), TDmSt::Startup::Ready);
        }
        messages.clear();
    }

    // Runs `sql` in an open transaction of a third workstation (its own
    // attachment on a thread of its own) and calls `meanwhile`, which is
    // expected to meet that transaction and wait for it. The transaction
    // commits as soon as a statement of another attachment whose text
    // contains `waiting` is executing: the server's monitoring tables say
    // when, nothing sleeps on a guess. False when `sql` could not run.
    bool whileAnotherHolds(const QString& path, const QString& sql, const QString& waiting,
                           const std::function<void()>& meanwhile)
    {
        const WorkstationConfig cfg = one->Config();
        std::promise<bool> held;
        std::thread other([&] {
            {
                QSqlDatabase holder = QSqlDatabase::addDatabase("QIBASE", "ops.holder");
                QSqlDatabase watcher = QSqlDatabase::addDatabase("QIBASE", "ops.watcher");
                for (QSqlDatabase* d : {&holder, &watcher}) {
                    d->setDatabaseName(path);
                    d->setUserName(cfg.dbUser);
                    d->setPassword(cfg.dbPassword);
                }
                bool ok = holder.open() && watcher.open() && holder.transaction();
                int self = 0;
                if (ok) {
                    QSqlQuery q(holder);
                    ok = q.exec("SELECT CURRENT_CONNECTION FROM RDB$DATABASE") && q.next();
                    self = q.value(0).toInt();
                }
                ok = ok && QSqlQuery(holder).exec(sql);
                held.set_value(ok);
                for (int i = 0; ok && i < 3000; ++i) {
                    QSqlQuery q(watcher);
                    q.prepare(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1"
                                             " AND MON$ATTACHMENT_ID NOT IN (CURRENT_CONNECTION, %1)"
                                             " AND MON$SQL_TEXT CONTAINING ?")
                                  .arg(self));
                    q.addBindValue(waiting);
                    if (q.exec() && q.next() && q.value(0).toInt() > 0)
                        break;
                    q.clear();
                    QThread::msleep(10);
                }
                if (ok)
                    holder.commit();
                holder.close();
                watcher.close();
            }
            QSqlDatabase::removeDatabase("ops.holder");
            QSqlDatabase::removeDatabase("ops.watcher");
        });
        const bool ok = held.get_future().get();
        if (ok)
            meanwhile();
        other.join();
        return ok;
    }

    const char* reportsScript = nullptr;  // set before SetUp
    TestDb station;
    TestDb reports{TestDb::Kind::Reports};
    MessageCapture messages;
    std::unique_ptr<TDmSt> one, two;
};

} // namespace ops
