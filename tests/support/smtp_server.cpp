/*
 * A minimal SMTP listener on a loopback port chosen by the kernel, served by a thread that the
 * constructor starts. serve accepts one connection at a time and hands it to session. session
 * reads CRLF lines through readLine, answers each command, and when DATA ends appends the Message
 * to messages_ under mutex_; messages() copies that list under the same lock. stop_ is checked
 * after every 200 ms poll, so the destructor can set it and join. The Mime helpers read header
 * values and part bodies back out of the captured message text.
 */
#include "support/smtp_server.h"

#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// send may write only part of the buffer, so this loops until every byte is out. MSG_NOSIGNAL
// turns a closed peer into an error return instead of SIGPIPE, and a zero return also counts as
// failure.
bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Reads one line ending in CRLF (returned without it); false when the peer
// has gone or the server stops.
bool readLine(int fd, QByteArray& buffer, QByteArray* line, const std::atomic<bool>& stop)
{
    for (;;) {
        // Bytes after the first CRLF stay in buffer for the next call, so commands that arrive
        // together are not lost.
        const qsizetype end = buffer.indexOf("\r\n");
        if (end >= 0) {
            *line = buffer.left(end);
            buffer.remove(0, end + 2);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        // The 200 ms timeout lets a silent peer still notice stop.
        const int ready = ::poll(&p, 1, 200);
        if (stop)
            return false;
        if (ready <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
    }
}

// Takes the text between the first '<' and the last '>', so " <a@b> SIZE=10" gives "a@b". Without
// brackets, the trimmed argument is used as it stands.
QString address(const QByteArray& arg)
{
    const qsizetype open = arg.indexOf('<'), close = arg.lastIndexOf('>');
    if (open >= 0 && close > open)
        return QString::fromUtf8(arg.mid(open + 1, close - open - 1));
    return QString::fromUtf8(arg.trimmed());
}

} // namespace

// Port 0 lets the kernel pick a free port, and getsockname reads it back. On any failure listenFd_
// is -1, port_ stays 0 so ok() is false, and no thread starts.
SmtpTestServer::SmtpTestServer()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0)
        return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 4) != 0
        || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

SmtpTestServer::~SmtpTestServer()
{
    // stop_ is set before the join so that serve and any readLine leave their poll loops.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    // The listening socket is closed only after the thread has ended, because serve still polls
    // it.
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

QVector<SmtpTestServer::Message> SmtpTestServer::messages() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

// A second client waits in the listen backlog of 4 until the current session has closed.
void SmtpTestServer::serve()
{
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0)
            continue;
        session(fd);
        ::close(fd);
    }
}

void SmtpTestServer::session(int fd)
{
    QByteArray buffer, line;
    // msg lives for the whole connection. Credentials from AUTH stay with every message sent later
    // on it, and each new connection starts empty.
    Message msg;
    auto reply = [fd](const char* text) { return sendAll(fd, QByteArray(text) + "\r\n"); };
    if (!reply("220 localhost test SMTP"))
        return;
    // The credentials are recorded even when rejectAuth_ makes the reply 535, so a test can check
    // what was attempted.
    auto authenticated = [&](const QByteArray& user, const QByteArray& password, const char* mechanism) {
        msg.authUser = QString::fromUtf8(user);
        msg.authPassword = QString::fromUtf8(password);
        msg.mechanism = QString::fromLatin1(mechanism);
        return reply(rejectAuth_ ? "535 5.7.8 authentication failed" : "235 2.7.0 accepted");
    };
    while (readLine(fd, buffer, &line, stop_)) {
        // Commands are matched on an uppercase copy, but arguments are taken from the original
        // line, so addresses keep their case.
        const QByteArray upper = line.toUpper();
        if (upper.startsWith("EHLO")) {
            reply("250-localhost");
            reply("250-AUTH PLAIN LOGIN");
            reply("250 8BITMIME");
        } else if (upper.startsWith("HELO")) {
            reply("250 localhost");
        } else if (upper.startsWith("AUTH PLAIN")) {
            // 10 is the length of "AUTH PLAIN". The initial response may follow on the same line;
            // otherwise an empty 334 challenge is sent and the next line is read. The decoded
            // parts are separated by NUL, and value() gives empty fields when parts are missing.
            QByteArray b64 = line.mid(10).trimmed();
            if (b64.isEmpty()) {
                reply("334 ");
                if (!readLine(fd, buffer, &b64, stop_))
                    return;
            }
            const QList<QByteArray> parts = QByteArray::fromBase64(b64).split('\0');
            authenticated(parts.value(1), parts.value(2), "PLAIN");
        } else if (upper.startsWith("AUTH LOGIN")) {
            // The user name may come as an initial response on the AUTH line; otherwise it is
            // prompted for. The password is always read from its own line.
            QByteArray user = line.mid(10).trimmed(), password;
            if (user.isEmpty()) {
                reply("334 VXNlcm5hbWU6");
                if (!readLine(fd, buffer, &user, stop_))
                    return;
            }
            reply("334 UGFzc3dvcmQ6");
            if (!readLine(fd, buffer, &password, stop_))
                return;
            authenticated(QByteArray::fromBase64(user), QByteArray::fromBase64(password), "LOGIN");
        } else if (upper.startsWith("MAIL FROM:")) {
            // MAIL FROM starts a new transaction: recipients and data are cleared, while the auth
            // fields are kept.
            msg.from = address(line.mid(10));
            msg.to.clear();
            msg.data.clear();
            reply("250 OK");
        } else if (upper.startsWith("RCPT TO:")) {
            msg.to << address(line.mid(8));
            reply("250 OK");
        } else if (upper == "DATA") {
            reply("354 end with <CRLF>.<CRLF>");
            QByteArray data;
            for (;;) {
                if (!readLine(fd, buffer, &line, stop_))
                    return;
                // A lone dot ends the data, and one leading dot is removed from other lines, so
                // "..x" is stored as ".x". Each line gets its CRLF back.
                if (line == ".")
                    break;
                if (line.startsWith('.'))
                    line.remove(0, 1);
                data += line + "\r\n";
            }
            msg.data = data;
            {
                // messages() reads the list from the test's thread, hence the lock.
                std::lock_guard<std::mutex> lock(mutex_);
                messages_ << msg;
            }
            reply("250 OK queued");
        } else if (upper == "RSET" || upper == "NOOP") {
            reply("250 OK");
        } else if (upper == "QUIT") {
            reply("221 bye");
            return;
        } else {
            // Every other command, STARTTLS included, is answered with 502 and the session
            // continues.
            reply("502 not implemented");
        }
    }
}

namespace Mime {

namespace {

// Returns everything up to the first blank line, or the whole message when there is none.
QByteArray headerBlock(const QByteArray& message)
{
    const qsizetype end = message.indexOf("\r\n\r\n");
    return end < 0 ? message : message.left(end);
}

// Only UTF-8 B-encoded words are decoded, matched case-insensitively; any other encoding stays as
// written. Whitespace between two adjacent encoded words is dropped, so a subject split into two
// words joins without a gap.
QString decodeWords(const QByteArray& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="),
                                         QRegularExpression::CaseInsensitiveOption);
    QString v = QString::fromUtf8(value);
    QString out;
    qsizetype last = 0;
    auto it = word.globalMatch(v);
    while (it.hasNext()) {
        const auto m = it.next();
        QString between = v.mid(last, m.capturedStart() - last);
        if (last > 0 && between.trimmed().isEmpty())
            between.clear(); // blanks between encoded words vanish
        out += between + QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1()));
        last = m.capturedEnd();
    }
    return out + v.mid(last);
}

} // namespace

// Lines are split on LF with a trailing CR cut off. A line starting with a space or tab continues
// the current header and is appended with its leading blank. The name is matched
// case-insensitively and must be followed directly by a colon, and the last matching header wins.
QString header(const QByteArray& message, const QByteArray& name)
{
    const QList<QByteArray> lines = headerBlock(message).split('\n');
    QByteArray value;
    bool in = false;
    for (QByteArray l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
        if (in && (l.startsWith(' ') || l.startsWith('\t'))) {
            value += l;
            continue;
        }
        in = false;
        if (l.toLower().startsWith(name.toLower() + ":")) {
            value = l.mid(name.size() + 1).trimmed();
            in = true;
        }
    }
    return decodeWords(value.trimmed());
}

// The boundary comes from the first boundary= in the top-level headers, quoted or not. Each
// stretch between two boundary markers is split at its first blank line. The first part whose
// headers contain marker, compared case-sensitively, is returned. Base64 bodies are decoded after
// their CRLFs are removed; other bodies lose the CRLF that precedes the next boundary.
QByteArray part(const QByteArray& message, const QByteArray& marker)
{
    static const QRegularExpression boundaryRe(QStringLiteral("boundary=\"?([^\";\\r\\n]+)\"?"),
                                               QRegularExpression::CaseInsensitiveOption);
    const auto m = boundaryRe.match(QString::fromLatin1(headerBlock(message)));
    if (!m.hasMatch())
        return {};
    const QByteArray boundary = "--" + m.captured(1).toLatin1();
    const QByteArray& text = message;
    qsizetype pos = text.indexOf(boundary);
    while (pos >= 0) {
        const qsizetype start = pos + boundary.size();
        const qsizetype next = text.indexOf(boundary, start);
        if (next < 0)
            break;
        const QByteArray chunk = text.mid(start, next - start);
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        if (split >= 0) {
            const QByteArray headers = chunk.left(split);
            if (headers.contains(marker)) {
                QByteArray body = chunk.mid(split + 4);
                if (headers.toLower().contains("base64")) {
                    body.replace("\r\n", "");
                    return QByteArray::fromBase64(body);
                }
                if (body.endsWith("\r\n"))
                    body.chop(2);
                return body;
            }
        }
        pos = next;
    }
    return {};
}

} // namespace Mime
