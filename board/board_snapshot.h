#pragma once

#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <mutex>

// The board's latest JSON, shared between the thread that reads the database
// and the HTTP server's connection threads. Each new board gets a higher
// version; an event stream waits for a version above the one it sent.
class TBoardSnapshot {
public:
    struct Board {
        std::uint64_t version = 0;
        QByteArray json;
    };

    // Publishes `json` when it differs from the current board.
    void publish(const QByteArray& json);
    Board current() const;
    // Waits up to `ms` for a version above `seen`; returns the current board
    // either way. Returns at once after stop().
    Board waitNewer(std::uint64_t seen, int ms) const;
    // Wakes every waiter for good (the server is going down).
    void stop();
    bool stopped() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Board board_;
    bool stopped_ = false;
};
