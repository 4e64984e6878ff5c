/*
 * Turns SIGTERM, SIGINT and SIGHUP into the Qt signal terminationRequested. The constructor blocks
 * them in the calling thread (threads started later inherit the mask) and starts a thread that
 * waits for them with sigwait and writes each number into a socket pair; a QSocketNotifier on the
 * other end runs readSignal in the event loop. Only one instance works at a time: while gPipe is
 * open a second one handles nothing.
 */
#include "app/termination.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTermination, "dispatcher.termination")

namespace {

// The waiting thread writes the signal's number into a socket; the event
// loop reads it on the other end.
int gPipe[2] = {-1, -1};
std::atomic<bool> gStopping{false};
std::atomic<int> gArrived{0};

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

void waitForSignals(int fd)
{
    const sigset_t set = terminationSet();
    for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0)
            continue;
        // The destructor sets gStopping and then sends SIGHUP to this thread, so the wait returns
        // and the loop ends.
        if (gStopping.load())
            return;
        // gArrived is reset only by the constructor, so any signal after the first exits at once,
        // with 143 for SIGTERM (15).
        if (gArrived.fetch_add(1) > 0)
            ::_exit(128 + sig);   // asked again while the first is handled: no more waiting
        const unsigned char n = static_cast<unsigned char>(sig);
        [[maybe_unused]] const ssize_t written = ::write(fd, &n, 1);
    }
}

}  // namespace

void TTerminationSignals::HoldBack()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent)
{
    // An open gPipe means another instance already owns the socket pair.
    if (gPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPipe) != 0) {
        qCWarning(lcTermination) << "termination signals are not handled";
        return;
    }
    HoldBack();
    gStopping = false;
    gArrived = 0;
    notifier_ = new QSocketNotifier(gPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TTerminationSignals::readSignal);
    waiter_ = std::thread(waitForSignals, gPipe[0]);
}

TTerminationSignals::~TTerminationSignals()
{
    if (!notifier_)
        return;
    gStopping = true;
    pthread_kill(waiter_.native_handle(), SIGHUP);
    waiter_.join();
    delete notifier_;
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    // Marking the pair closed lets a later instance be constructed.
    gPipe[0] = gPipe[1] = -1;
}

void TTerminationSignals::readSignal()
{
    unsigned char n = 0;
    if (::read(gPipe[1], &n, 1) != 1)
        return;
    received_ = n;
    qCInfo(lcTermination) << "ending on signal" << int(n);
    emit terminationRequested(n);
}
