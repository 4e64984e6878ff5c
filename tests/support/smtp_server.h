#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// A tiny SMTP server on 127.0.0.1 for tests: EHLO/HELO, AUTH PLAIN and
// LOGIN, MAIL, RCPT, DATA, RSET, NOOP, QUIT; no TLS. It keeps every message
// it accepts. It runs on its own thread, so a sender that blocks the test's
// thread (libcurl) can talk to it.
class SmtpTestServer {
public:
    struct Message {
        QString authUser;
        QString authPassword;
        QString mechanism;       // "PLAIN", "LOGIN", empty without AUTH
        QString from;            // envelope sender, without <>
        QStringList to;          // envelope recipients
        QByteArray data;         // the message as sent, dot-stuffing undone
    };

    SmtpTestServer();
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }

    // Answers AUTH with 535 from now on.
    void rejectAuth(bool reject) { rejectAuth_ = reject; }

    QVector<Message> messages() const;

private:
    void serve();
    void session(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> rejectAuth_{false};
    mutable std::mutex mutex_;
    QVector<Message> messages_;
    std::thread thread_;
};

// Parts of a MIME message, enough to read what a test sent.
namespace Mime {
// The value of a header of the top level ("Subject"), unfolded; RFC 2047
// words in UTF-8 base64 are decoded.
QString header(const QByteArray& message, const QByteArray& name);
// The decoded body of the part whose headers mention `marker`
// (e.g. "filename=\"x.rtf\"" or "text/plain"); empty when none.
QByteArray part(const QByteArray& message, const QByteArray& marker);
} // namespace Mime
