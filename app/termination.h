#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a shutdown, kill, Ctrl+C, a closed
// terminal) into a Qt signal delivered by the event loop, where it is safe to
// end the program properly: log out, close the databases. Only one instance
// may exist; the signals' previous handlers come back when it goes.
class TTerminationSignals : public QObject {
    Q_OBJECT
public:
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
    int received_ = 0;
};
