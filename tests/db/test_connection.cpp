// A database of several roles attaches only its first one when opened; the
// others attach when first used, and one that cannot attach then behaves as
// a lost connection.
#include "db/connection.h"
#include "db/sql.h"
#include "support/testdb.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

bool attached(const QString& connection) { return QSqlDatabase::database(connection, false).isOpen(); }

TEST(LateAttachment, OpenAttachesTheFirstRoleTheOthersAttachWhenFirstUsed)
{
    TestDb file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    FbDatabase db(QStringLiteral("late"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    db.setPath(file.path());
    QSqlError error;
    ASSERT_TRUE(db.open(&error)) << error.text().toStdString();
    EXPECT_TRUE(attached(QStringLiteral("late.a")));
    EXPECT_FALSE(attached(QStringLiteral("late.b")));
    EXPECT_FALSE(attached(QStringLiteral("late.c")));

    // Asked for: attached, and it works.
    EXPECT_EQ(scalar(db.role(QStringLiteral("b")), QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")).toInt(), 1);
    EXPECT_TRUE(attached(QStringLiteral("late.b")));

    // A holder of the bare connection that writes through a Transaction.
    QSqlDatabase c = db.unattached(QStringLiteral("c"));
    EXPECT_FALSE(c.isOpen());
    {
        Transaction tx(c);
        EXPECT_TRUE(tx.active());
        EXPECT_TRUE(execOn(c, QStringLiteral("UPDATE STATION SET NAME = NAME WHERE 1 = 0"), {}, &error))
            << error.text().toStdString();
        EXPECT_TRUE(tx.commit()) << tx.lastError().text().toStdString();
    }
    EXPECT_TRUE(attached(QStringLiteral("late.c")));

    // Closed and opened again: the first role only, once more.
    db.close();
    ASSERT_TRUE(db.open(&error)) << error.text().toStdString();
    EXPECT_TRUE(attached(QStringLiteral("late.a")));
    EXPECT_FALSE(attached(QStringLiteral("late.b")));
}

// Through the server: the database is shut down after the first role has
// attached, so the second cannot attach when it is first used. Its statement
// fails as on a lost connection, and once the database is back the next use
// attaches every role afresh.
TEST(LateAttachment, ARoleThatCannotAttachFailsAsALostConnectionAndAttachesOnItsNextUse)
{
    if (TestDb::server().isEmpty())
        GTEST_SKIP() << "DISPATCHER_TEST_SERVER is not set";
    TestDb file;
    ASSERT_TRUE(file.ok()) << file.error().toStdString();
    const QString path = file.serverPath();
    FbDatabase db(QStringLiteral("late-lost"), {QStringLiteral("a"), QStringLiteral("b")});
    db.setPath(path);
    db.setCredentials({qEnvironmentVariable("ISC_USER"), qEnvironmentVariable("ISC_PASSWORD")});
    QSqlError error;
    ASSERT_TRUE(db.open(&error)) << error.text().toStdString();

    const auto gfix = [&](const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("gfix"), args + QStringList{QStringLiteral("-user"), qEnvironmentVariable("ISC_USER"),
                                                           QStringLiteral("-password"),
                                                           qEnvironmentVariable("ISC_PASSWORD"), path});
        return p.waitForFinished(60000) && p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAll()) + "!";
    };
    ASSERT_EQ(gfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"), QStringLiteral("0")}),
              QString());
    QSqlQuery q(db.role(QStringLiteral("b")));
    EXPECT_FALSE(exec(q, QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE"), {}, &error));
    EXPECT_TRUE(IsConnectionLost(error)) << error.text().toStdString();
    EXPECT_TRUE(db.lost());
    q = QSqlQuery();

    ASSERT_EQ(gfix({QStringLiteral("-online"), QStringLiteral("normal")}), QString());
    EXPECT_EQ(scalar(db.role(QStringLiteral("b")), QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")).toInt(), 1);
    EXPECT_FALSE(db.lost());
    EXPECT_EQ(scalar(db.role(QStringLiteral("a")), QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")).toInt(), 1);
}

}  // namespace
