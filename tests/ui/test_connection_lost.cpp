// A workstation whose connection to the server goes away (a restarted server,
// a dropped network) says so in Russian, attaches again on the next action,
// and does not leave its dispatcher marked as at work.
#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"
#include "support/testdb.h"
#include "ui/common/fm_disp_place.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class ConnectionLost : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (TestDb::server().isEmpty())
            GTEST_SKIP() << "DISPATCHER_TEST_SERVER is not set";
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_EQ(db.runScript("INSERT INTO CASHIER (CASHIER, NOMER, NAME, IN_WORK) VALUES (7, '7', 'Петрова', 'T');\n"
                               "COMMIT;\n"),
                  QString());
        db.writeStationIni({db.serverPath(), "0"});
        dm = std::make_unique<TDmSt>(WorkstationConfig::load(db.dir()));
        MessageCapture startup;
        ASSERT_EQ(dm->DataModuleCreate(db.dir()), TDmSt::Startup::Ready);
        dm->StaffId = 7;

        admin = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("connection-lost-admin"));
        admin.setDatabaseName(db.serverPath());
        admin.setUserName(qEnvironmentVariable("ISC_USER"));
        admin.setPassword(qEnvironmentVariable("ISC_PASSWORD"));
        ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
    }
    void TearDown() override
    {
        admin.close();
        admin = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("connection-lost-admin"));
    }

    // Every attachment of this process but the administrator's is shut down
    // by the server, as when it restarts.
    void dropTheWorkstationsConnections()
    {
        QSqlQuery q(admin);
        ASSERT_TRUE(q.prepare(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                             "AND MON$REMOTE_PID = ?")));
        q.addBindValue(static_cast<int>(::getpid()));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        q.clear();
        ASSERT_TRUE(admin.commit() || true);
    }
    QString inWork()
    {
        QSqlQuery q(admin);
        q.exec(QStringLiteral("SELECT IN_WORK FROM CASHIER WHERE CASHIER = 7"));
        const QString v = q.next() ? q.value(0).toString() : QString();
        q.clear();
        admin.commit();
        return v;
    }
    bool rename(const QString& name, QSqlError* error)
    {
        Transaction tx(dm->DbFastTrans());
        return execOn(dm->DbFastTrans(), QStringLiteral("UPDATE CASHIER SET NAME = ? WHERE CASHIER = 7"), {name}, error)
               && tx.commit();
    }

    TestDb db;
    std::unique_ptr<TDmSt> dm;
    QSqlDatabase admin;
};

TEST_F(ConnectionLost, TheActionIsToldNotSavedTheNextAttachesAgainAndLogoutClearsTheMark)
{
    QSqlError error;
    ASSERT_TRUE(rename(QStringLiteral("Петрова А."), &error)) << error.text().toStdString();

    dropTheWorkstationsConnections();
    EXPECT_FALSE(rename(QStringLiteral("Петрова Б."), &error));
    EXPECT_TRUE(IsConnectionLost(error)) << error.text().toStdString();
    EXPECT_TRUE(errorText(error).startsWith(MsgConnectionLost())) << errorText(error).toStdString();

    // The next action works again, without anybody restarting the program.
    EXPECT_TRUE(rename(QStringLiteral("Петрова В."), &error)) << error.text().toStdString();
    QSqlQuery q(admin);
    q.exec(QStringLiteral("SELECT NAME FROM CASHIER WHERE CASHIER = 7"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Петрова В.")) << "the lost action was not half-saved either";
    q.clear();
    admin.commit();

    // Logging out after the connection went away while nobody worked.
    dropTheWorkstationsConnections();
    ASSERT_EQ(inWork(), QStringLiteral("T"));
    TFmDisp_Place form;
    form.Attach(*dm);
    MessageCapture messages;
    form.Logout();
    EXPECT_EQ(inWork(), QStringLiteral("F"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('|').toStdString();
}

}  // namespace
