// A loopback HTTP client for the board's tests: plain requests, read to the
// end, and an event stream read in a thread of its own.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace boardtest {

struct Reply {
    int status = 0;        // 0: no answer
    QByteArray head;
    QByteArray body;
};

// Sends `request` as it is (HTTP/1.0, so the server closes after the
// answer) and reads until the connection closes or `timeoutMs` passes.
Reply Send(int port, const QByteArray& request, int timeoutMs = 5000);
Reply Get(int port, const QByteArray& path);

// GET /events, read in the background until stopped.
class EventStream {
public:
    explicit EventStream(int port);
    ~EventStream();
    QByteArray received() const;
    // The data lines received so far, in order.
    QList<QByteArray> messages() const;
    bool open() const { return connected_; }

private:
    void run(int port);
    mutable std::mutex mutex_;
    QByteArray data_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    int fd_ = -1;
    std::thread thread_;
};

} // namespace boardtest
