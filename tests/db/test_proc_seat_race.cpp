// Two workstations reserve the same seat through the server, each having
// checked that it is free: exactly one gets it, the other gets the
// seat-taken message.
#include "db/sql.h"
#include "support/testdb.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QSqlDatabase connect(const QString& name, const QString& path)
{
    QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", name);
    c.setDatabaseName(path);
    c.setUserName(qEnvironmentVariable("ISC_USER"));
    c.setPassword(qEnvironmentVariable("ISC_PASSWORD"));
    c.open();
    return c;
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
    {
        QSqlDatabase a = connect("race-a", path);
        QSqlDatabase watch = connect("race-watch", path);
        ASSERT_TRUE(a.isOpen()) << a.lastError().text().toStdString();
        ASSERT_TRUE(watch.isOpen()) << watch.lastError().text().toStdString();

        // Workstation A reserves seat 7 and has not committed yet.
        Transaction tx(a);
        QSqlError err;
        ASSERT_TRUE(execOn(a, "EXECUTE PROCEDURE INS_TICKET_PREV(1, 7, 12, 3, 2, 17)", {}, &err))
            << errorText(err).toStdString();

        // Workstation B (another program on the server) starts after A's
        // check and insert, sees the seat free in its own snapshot and
        // reserves it too: its insert waits for A.
        QFile script(db.dir() + "/workstation-b.sql");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("EXECUTE PROCEDURE INS_TICKET_PREV(1, 7, 12, 3, 2, 18);\nCOMMIT;\n");
        script.close();
        QProcess b;
        b.start("isql-fb", {"-q", "-ch", "UTF8", "-i", script.fileName(), path});
        ASSERT_TRUE(b.waitForStarted());
        const QDeadlineTimer deadline(60000);
        bool waiting = false;
        while (!waiting && !deadline.hasExpired() && b.state() == QProcess::Running) {
            waiting = scalar(watch,
                             "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE > 0 "
                             "AND MON$SQL_TEXT CONTAINING 'INS_TICKET_PREV' "
                             "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION")
                          .toInt() > 0;
            if (!waiting)
                QThread::msleep(20);
        }
        ASSERT_TRUE(waiting) << "workstation B never reached its insert: "
                             << QString::fromUtf8(b.readAllStandardError()).toStdString();

        // A commits: A has the seat, B is refused with the readable message.
        ASSERT_TRUE(tx.commit()) << errorText(tx.lastError()).toStdString();
        ASSERT_TRUE(b.waitForFinished(60000));
        const QString refused = QString::fromUtf8(b.readAllStandardError());
        EXPECT_TRUE(refused.contains(QStringLiteral("Место 7 в ведомости 1 уже занято"))) << refused.toStdString();

        QSqlQuery q(watch);
        ASSERT_TRUE(exec(q, "SELECT DISP FROM TICKET WHERE CRUISE_WORK = 1 AND SEAT = 7"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 17);
        EXPECT_FALSE(q.next()) << "one live ticket on the seat";
    }
    QSqlDatabase::removeDatabase("race-a");
    QSqlDatabase::removeDatabase("race-watch");
}

} // namespace
