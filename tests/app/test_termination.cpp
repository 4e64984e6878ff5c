// A shutdown or kill ends every running loop (open screens included) through
// the event loop, so the program can log out and close its databases.
#include "app/termination.h"
#include "db/connection.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// As the program runs: the signals held back before the database engine
// starts its threads, an embedded database open on several attachments, a main
// loop with a modal screen's loop inside it. `sig` is sent to the process (as
// kill does); the process ends with 0 when both loops ended by the signal and
// the database then closed. An alarm ends a process that hangs.
void endOnSignal(int sig)
{
    alarm(60);
    TTerminationSignals::HoldBack();
    TestDb file;
    FbDatabase db(QStringLiteral("term"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    db.setPath(file.path());
    if (!file.ok() || !db.open())
        std::exit(2);
    QSqlQuery(db.role(QStringLiteral("a"))).exec(QStringLiteral("SELECT COUNT(*) FROM STATION"));

    TTerminationSignals termination;
    int requested = 0;
    QObject::connect(&termination, &TTerminationSignals::terminationRequested, [&](int s) {
        requested = s;
        QCoreApplication::exit(0);   // as the program does: every loop ends
    });
    QEventLoop outer;
    bool innerEnded = false;
    QTimer::singleShot(0, [&] {
        QEventLoop inner;
        QTimer::singleShot(0, [sig] { ::kill(::getpid(), sig); });
        QTimer::singleShot(5000, &inner, [&inner] { inner.exit(1); });
        innerEnded = inner.exec() == 0;
    });
    QTimer::singleShot(5000, &outer, [&outer] { outer.exit(1); });
    const bool outerEnded = outer.exec() == 0;
    db.close();
    std::exit(termination.ok() && outerEnded && innerEnded && requested == sig && termination.received() == sig ? 0
                                                                                                               : 1);
}

}  // namespace

TEST(TerminationDeathTest, EachSignalEndsTheOpenScreensLoopsAndTheDatabaseCloses)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EXIT(endOnSignal(sig), ::testing::ExitedWithCode(0), "") << sig;
}

TEST(Termination, ASecondOneCanBeMadeOnceTheFirstIsGone)
{
    {
        TTerminationSignals termination;
        ASSERT_TRUE(termination.ok());
        TTerminationSignals second;
        EXPECT_FALSE(second.ok()) << "only one at a time";
    }
    TTerminationSignals again;
    EXPECT_TRUE(again.ok());
}
