#pragma once

#include <QObject>

#include <thread>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a shutdown, kill, Ctrl+C, a closed
// terminal) into a Qt signal delivered by the event loop, where it is safe to
// end the program properly: log out, close the databases.
//
// The signals are never delivered to a handler: every thread holds them back
// (HoldBack() first thing in main(), so that the threads the toolkit and the
// database engine start inherit it), and one waiting thread takes them. So no
// thread of the database engine is ever interrupted in the middle of its work,
// which would leave the engine unable to close its databases. A second signal
// while the first is still being handled ends the process at once.
// Only one instance may exist; the signals stay held back when it goes.
class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    // Holds the termination signals back in the calling thread and in every
    // thread it starts from now on.
    static void HoldBack();

    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

    bool ok() const { return notifier_ != nullptr; }
    // The signal that arrived last (0: none yet).
    int received() const { return received_; }

signals:
    void terminationRequested(int signal);

private:
    void readSignal();
    QSocketNotifier* notifier_ = nullptr;
    std::thread waiter_;
    int received_ = 0;
};
