// The connection to the server goes away in the middle of an operation that
// writes several rows: the server rolls the operation back whole, the
// database validates clean, and the workstation works on once it attaches
// again.
#include "app/seats.h"
#include "test_ops_fixture.h"

#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

namespace {

class OpsLost : public ops::OpsServerTest {
protected:
    // A probe row that a third connection holds while `operation` runs: a
    // trigger made by the test makes the operation wait on it in its middle,
    // after its first rows are written. As soon as the operation's statement
    // is seen waiting, its attachment is shut down, as when the server or the
    // network goes away, and the probe is let go.
    void loseTheConnectionInTheMiddle(const QString& trigger, const std::function<void()>& operation)
    {
        ASSERT_EQ(station.runScript(QStringLiteral("CREATE TABLE PROBE (ID INTEGER NOT NULL PRIMARY KEY, X INTEGER);\n"
                                                   "INSERT INTO PROBE VALUES (1, 0);\nCOMMIT;\n")
                                    + trigger + QStringLiteral("\nCOMMIT;\n")),
                  QString());
        const WorkstationConfig cfg = one->Config();
        std::promise<bool> held;
        std::thread other([&] {
            {
                QSqlDatabase holder = QSqlDatabase::addDatabase("QIBASE", "lost.holder");
                QSqlDatabase watcher = QSqlDatabase::addDatabase("QIBASE", "lost.watcher");
                for (QSqlDatabase* d : {&holder, &watcher}) {
                    d->setDatabaseName(station.serverPath());
                    d->setUserName(cfg.dbUser);
                    d->setPassword(cfg.dbPassword);
                }
                bool ok = holder.open() && watcher.open() && holder.transaction()
                          && QSqlQuery(holder).exec("UPDATE PROBE SET X = 1 WHERE ID = 1");
                held.set_value(ok);
                for (int i = 0; ok && i < 3000; ++i) {
                    // The waiting statement's attachment: not the holder's, not ours.
                    QSqlQuery q(watcher);
                    if (q.exec(QStringLiteral("SELECT FIRST 1 s.MON$ATTACHMENT_ID FROM MON$STATEMENTS s "
                                              "JOIN MON$ATTACHMENTS a ON a.MON$ATTACHMENT_ID = s.MON$ATTACHMENT_ID "
                                              "WHERE s.MON$STATE = 1 AND a.MON$REMOTE_PID = %1 "
                                              "AND s.MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                              "AND a.MON$ATTACHMENT_ID NOT IN (SELECT MON$ATTACHMENT_ID FROM "
                                              "MON$TRANSACTIONS t WHERE t.MON$TRANSACTION_ID = %2)")
                                   .arg(::getpid())
                                   .arg(holderTransaction(holder)))
                        && q.next()) {
                        const int victim = q.value(0).toInt();
                        q.clear();
                        QSqlQuery kill(watcher);
                        kill.exec(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(victim));
                        dropped = true;
                        break;
                    }
                    q.clear();
                    QThread::msleep(10);
                }
                if (ok)
                    holder.rollback();
                holder.close();
                watcher.close();
            }
            QSqlDatabase::removeDatabase("lost.holder");
            QSqlDatabase::removeDatabase("lost.watcher");
        });
        const bool ok = held.get_future().get();
        if (ok)
            operation();
        other.join();
        ASSERT_TRUE(ok);
        ASSERT_TRUE(dropped) << "the operation never waited on the probe";
    }

    static int holderTransaction(const QSqlDatabase& holder)
    {
        QSqlQuery q(holder);
        return q.exec("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE") && q.next() ? q.value(0).toInt() : 0;
    }

    int count(const QString& sql) { return scalar(two->DbReadTrans(), sql).toInt(); }

    // The server's online validation of the station database (the workstations
    // stay attached, as at a station) finds no error in any table or index.
    void validatesClean()
    {
        const QString path = station.serverPath();
        const QString host = path.section(QLatin1Char(':'), 0, 0);
        const QString file = path.section(QLatin1Char(':'), 1);
        QProcess svc;
        svc.setProcessChannelMode(QProcess::MergedChannels);
        svc.start(QStringLiteral("fbsvcmgr"),
                  {host + QStringLiteral(":service_mgr"), QStringLiteral("-user"), qEnvironmentVariable("ISC_USER"),
                   QStringLiteral("-password"), qEnvironmentVariable("ISC_PASSWORD"), QStringLiteral("action_validate"),
                   QStringLiteral("dbname"), file});
        ASSERT_TRUE(svc.waitForFinished(120000));
        const QString out = QString::fromUtf8(svc.readAll());
        EXPECT_EQ(svc.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("Validation finished"))) << out.toStdString();
        static const QRegularExpression errors(QStringLiteral("\\d+ errors"));
        for (const QString& line : out.split(QLatin1Char('\n')))
            if (line.contains(errors))
                EXPECT_TRUE(line.contains(QStringLiteral(" 0 errors"))) << line.toStdString();
    }

    std::atomic<bool> dropped{false};
};

TEST_F(OpsLost, ASheetWithStandingReservationsIsMadeWholeOrNotAtAll)
{
    // The sheet row is written, then its first standing reservation waits.
    QSqlError err;
    int sheet = -1;
    loseTheConnectionInTheMiddle(
        QStringLiteral("SET TERM ^ ;\nCREATE TRIGGER PROBE_TICKET FOR TICKET AFTER INSERT AS BEGIN "
                       "UPDATE PROBE SET X = X + 1 WHERE ID = 1; END^\nSET TERM ; ^"),
        [&] { sheet = one->EnsureTripSheet(10, ops::kDay, &err); });
    EXPECT_EQ(sheet, 0);
    EXPECT_TRUE(IsConnectionLost(err)) << err.text().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM CRUISE_WORK"), 0) << "no sheet without its reservations";
    EXPECT_EQ(count("SELECT COUNT(*) FROM TICKET"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SEAT_HOLD"), 0);
    validatesClean();

    // The workstation works on: the sheet is made whole now.
    ASSERT_EQ(station.runScript("DROP TRIGGER PROBE_TICKET;\nCOMMIT;\n"), QString());
    EXPECT_GT(one->EnsureTripSheet(10, ops::kDay, &err), 0) << err.text().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TICKET WHERE PREV_TICKET > 0"), 2);
}

TEST_F(OpsLost, ABulkDeletionRemovesEverySheetOrNone)
{
    QSqlError err;
    for (int day = 0; day < 3; ++day)
        ASSERT_GT(two->EnsureTripSheet(10, ops::kDay.addDays(day), &err), 0) << err.text().toStdString();
    const int tickets = count("SELECT COUNT(*) FROM TICKET");
    ASSERT_EQ(tickets, 6);
    // The first sheet goes, then the deletion waits before the second.
    bool deleted = true;
    loseTheConnectionInTheMiddle(
        QStringLiteral("SET TERM ^ ;\nCREATE TRIGGER PROBE_SHEET FOR CRUISE_WORK AFTER DELETE AS BEGIN "
                       "UPDATE PROBE SET X = X + 1 WHERE ID = 1; END^\nSET TERM ; ^"),
        [&] { deleted = one->DeleteTripSheets("WHERE CRUISE = ?", {10}); });
    EXPECT_FALSE(deleted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CRUISE_WORK"), 3) << "every sheet kept";
    EXPECT_EQ(count("SELECT COUNT(*) FROM TICKET"), tickets) << "with every ticket";
    EXPECT_EQ(count("SELECT COUNT(*) FROM SEAT_HOLD"), tickets * 2) << "and every seat held (two legs each)";
    validatesClean();
}

TEST_F(OpsLost, PassengersMovedOffCutSeatsMoveAllOrNone)
{
    QSqlError err;
    const int sheet = two->EnsureTripSheet(10, ops::kDay, &err);
    ASSERT_GT(sheet, 0) << err.text().toStdString();
    QString sales;
    for (int seat : {38, 39, 40})
        sales += QStringLiteral("INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF) VALUES (%1, %2, 1, 3, %2);\n")
                     .arg(sheet)
                     .arg(seat);
    ASSERT_EQ(station.runScript(sales + "COMMIT;\n"), QString());
    // The first blocked seat is written, then the move waits.
    loseTheConnectionInTheMiddle(
        QStringLiteral("SET TERM ^ ;\nCREATE TRIGGER PROBE_MOVE FOR TICKET AFTER INSERT AS BEGIN "
                       "IF (NEW.BLK = 'T') THEN UPDATE PROBE SET X = X + 1 WHERE ID = 1; END^\nSET TERM ; ^"),
        [&] { TSeatPicture(*one).MoveSeatsAbove(sheet, 37, true); });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TICKET WHERE CRUISE_WORK = %1 AND BLK = 'T'").arg(sheet)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT LIST(SEAT) FROM (SELECT SEAT FROM TICKET WHERE CRUISE_WORK = %1 "
                                   "AND CHECK_INF > 0 ORDER BY SEAT)")
                        .arg(sheet)),
              0);
    EXPECT_EQ(scalar(two->DbReadTrans(), QStringLiteral("SELECT LIST(SEAT) FROM (SELECT SEAT FROM TICKET WHERE "
                                                        "CRUISE_WORK = %1 AND CHECK_INF > 0 ORDER BY SEAT)")
                                             .arg(sheet))
                  .toString(),
              QStringLiteral("38,39,40"))
        << "every passenger where they were";
    validatesClean();
}

}  // namespace
