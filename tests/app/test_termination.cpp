// A shutdown or kill ends every running loop (open screens included) through
// the event loop, so the program can log out and close its databases.
#include "app/termination.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Runs a main loop with a modal screen's loop inside it, raises `sig` inside
// and ends the process with 0 when both loops ended by the signal.
void endOnSignal(int sig)
{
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
        QTimer::singleShot(0, [sig] { std::raise(sig); });
        QTimer::singleShot(5000, &inner, [&inner] { inner.exit(1); });
        innerEnded = inner.exec() == 0;
    });
    QTimer::singleShot(5000, &outer, [&outer] { outer.exit(1); });
    const bool outerEnded = outer.exec() == 0;
    std::exit(termination.ok() && outerEnded && innerEnded && requested == sig && termination.received() == sig ? 0
                                                                                                               : 1);
}

}  // namespace

TEST(TerminationDeathTest, EachSignalEndsTheOpenScreensLoopsThroughTheEventLoop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EXIT(endOnSignal(sig), ::testing::ExitedWithCode(0), "") << sig;
}

TEST(Termination, TheDefaultHandlersComeBackWhenItGoes)
{
    {
        TTerminationSignals termination;
        ASSERT_TRUE(termination.ok());
        struct sigaction now = {};
        sigaction(SIGTERM, nullptr, &now);
        EXPECT_NE(now.sa_handler, SIG_DFL);
    }
    struct sigaction now = {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    TTerminationSignals again;
    EXPECT_TRUE(again.ok()) << "a second one may be made once the first is gone";
}
