/*
 * Opens loopback TCP connections to the board's server. Send writes a request, reads until the
 * server closes or the deadline passes, then splits the bytes into head, body and status. Get
 * builds an HTTP/1.0 GET for it. EventStream starts a thread in its constructor; the thread
 * requests /events and appends what it receives to data_ under mutex_ until stop_ is set or the
 * connection ends. The destructor sets stop_ and joins. received and messages read a copy under
 * the same lock.
 */
#include "http_client.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace boardtest {

namespace {

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL makes a closed peer produce an error instead of a SIGPIPE that would end
        // the process.
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

Reply Send(int port, const QByteArray& request, int timeoutMs)
{
    Reply r;
    const int fd = connectTo(port);
    if (fd < 0)
        return r;
    sendAll(fd, request);   // the server may answer before it has read it all
    QByteArray all;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[8192];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // recv returning 0 means the server closed, which ends the answer under HTTP/1.0.
        if (n <= 0)
            break;
        all.append(buf, n);
    }
    ::close(fd);
    // For example, "HTTP/1.0 200 OK\r\n…\r\n\r\nbody" gives status 200 and body "body". Without a
    // blank line, everything is head and body is empty. status stays 0 unless the first line
    // starts with "HTTP/".
    const qsizetype split = all.indexOf("\r\n\r\n");
    r.head = split < 0 ? all : all.left(split);
    r.body = split < 0 ? QByteArray() : all.mid(split + 4);
    const QList<QByteArray> first = r.head.left(r.head.indexOf("\r\n")).split(' ');
    if (first.size() >= 2 && first[0].startsWith("HTTP/"))
        r.status = first[1].toInt();
    return r;
}

Reply Get(int port, const QByteArray& path)
{
    return Send(port, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

// thread_ is declared last, so the other members are initialized before the thread starts.
EventStream::EventStream(int port) : thread_([this, port] { run(port); }) {}

EventStream::~EventStream()
{
    stop_ = true;
    thread_.join();
}

void EventStream::run(int port)
{
    fd_ = connectTo(port);
    if (fd_ < 0 || !sendAll(fd_, "GET /events HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n"))
        return;
    connected_ = true;
    char buf[8192];
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // The 50 ms poll means stop_ is seen within about 50 ms of the destructor setting it.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        std::lock_guard lock(mutex_);
        data_.append(buf, n);
    }
    connected_ = false;
    ::close(fd_);
}

QByteArray EventStream::received() const
{
    std::lock_guard lock(mutex_);
    return data_;
}

QList<QByteArray> EventStream::messages() const
{
    QList<QByteArray> out;
    // The whole received text is split again on each call. For example, "data: {…}\n\n" gives one
    // entry "{…}".
    for (const QByteArray& line : received().split('\n'))
        if (line.startsWith("data: "))
            out << line.mid(6);
    return out;
}

} // namespace boardtest
