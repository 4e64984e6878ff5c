// Two workstations reserve the same seat at the same instant through the
// server: exactly one gets it, the other gets the seat-taken message.
#include "db/sql.h"
#include "support/testdb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

namespace {

struct Outcome {
    bool reserved = false;
    QString error;
};

// One workstation: its own connection, a transaction started before the
// other one's insert, the reservation, the commit.
void reserve(const QString& path, const QString& name, std::barrier<>& started, Outcome* out)
{
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", name);
        c.setDatabaseName(path);
        c.setUserName(qEnvironmentVariable("ISC_USER"));
        c.setPassword(qEnvironmentVariable("ISC_PASSWORD"));
        if (!c.open()) {
            out->error = c.lastError().text();
            started.arrive_and_drop();
            return;
        }
        Transaction tx(c);
        started.arrive_and_wait();
        QSqlQuery q(c);
        QSqlError err;
        if (exec(q, "EXECUTE PROCEDURE INS_TICKET_PREV(1, 7, 12, 3, 2, 17)", {}, &err) && q.next()) {
            q.finish();
            out->reserved = tx.commit();
            if (!out->reserved)
                out->error = tx.lastError().text();
        } else {
            out->error = err.text();
        }
        q = QSqlQuery();
    }
    QSqlDatabase::removeDatabase(name);
}

TEST(ProcSeatRace, TwoServerConnectionsTakeTheSameSeatExactlyOneWins)
{
    if (TestDb::server().isEmpty())
        GTEST_SKIP() << "DISPATCHER_TEST_SERVER is not set";
    TestDb db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_EQ(db.runScript("INSERT INTO SETTING (SETTING, STATION) VALUES (1, 1);\n"
                           "INSERT INTO CRUISE (CRUISE, NOMER, VID_PERIOD) VALUES (1, '101', 0);\n"
                           "INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (1, 1, CURRENT_DATE, 40);\n"
                           "COMMIT;\n"),
              QString());
    const QString path = db.serverPath();

    for (int round = 0; round < 3; ++round) {
        Outcome a, b;
        std::barrier started(2);
        std::thread ta(reserve, path, QStringLiteral("race-a"), std::ref(started), &a);
        std::thread tb(reserve, path, QStringLiteral("race-b"), std::ref(started), &b);
        ta.join();
        tb.join();

        EXPECT_NE(a.reserved, b.reserved) << "round " << round << ": " << a.error.toStdString() << " | "
                                          << b.error.toStdString();
        const QString loser = a.reserved ? b.error : a.error;
        EXPECT_TRUE(loser.contains(QStringLiteral("Место 7 в ведомости 1 уже занято"))) << loser.toStdString();

        // Release the seat for the next round, as the reservation screen does.
        QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", "race-check");
        c.setDatabaseName(path);
        c.setUserName(qEnvironmentVariable("ISC_USER"));
        c.setPassword(qEnvironmentVariable("ISC_PASSWORD"));
        ASSERT_TRUE(c.open()) << c.lastError().text().toStdString();
        EXPECT_EQ(scalar(c, "SELECT COUNT(*) FROM TICKET WHERE CRUISE_WORK = 1 AND SEAT = 7").toInt(), 1);
        ASSERT_TRUE(execOn(c, "UPDATE TICKET SET SEAT = (-500-SEAT) WHERE CRUISE_WORK = 1 AND SEAT = 7"));
        c.close();
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase("race-check");
    }
}

} // namespace
