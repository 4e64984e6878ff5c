/*
 * Runs a headless Chromium as a child process and drives it over its DevTools pipe. start forks
 * the browser with its command and answer pipes on descriptors 3 and 4, then checks that it
 * answers. open creates a page and attaches a flat session, and eval runs expressions in that
 * session. Each request goes through call, which writes one NUL-ended JSON message and reads
 * answers into buffer_ until the one with its own id arrives. Calls must come in the order start,
 * open, then eval, because eval needs the session that open stores. The destructor closes both
 * pipes, then stops the browser, asking first and killing if it has to.
 */
#include "headless_browser.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace boardtest {

QString HeadlessBrowser::program()
{
    // The names are tried in this order, and the first one found on the PATH wins.
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString p = QStandardPaths::findExecutable(QLatin1String(name));
        if (!p.isEmpty())
            return p;
    }
    return {};
}

HeadlessBrowser::~HeadlessBrowser()
{
    if (toBrowser_ >= 0)
        ::close(toBrowser_);
    if (fromBrowser_ >= 0)
        ::close(fromBrowser_);
    // SIGTERM comes first, followed by up to 50 non-blocking waits 100 ms apart (about 5 s). If
    // the browser is still alive after that, SIGKILL and a blocking wait reap it.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            ::usleep(100 * 1000);
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
}

bool HeadlessBrowser::start(int width, int height, QString* error)
{
    const QString exe = program();
    if (exe.isEmpty()) {
        *error = QStringLiteral("no chromium");
        return false;
    }
    // --remote-debugging-pipe makes the browser read and write descriptors 3 and 4. profile_ gives
    // each instance a fresh user-data folder. For example, start(1920, 1080) passes
    // --window-size=1920,1080.
    const QList<QByteArray> args{exe.toLocal8Bit(),
                                 "--headless",
                                 "--no-sandbox",
                                 "--disable-gpu",
                                 "--no-first-run",
                                 "--remote-debugging-pipe",
                                 QStringLiteral("--window-size=%1,%2").arg(width).arg(height).toLatin1(),
                                 "--user-data-dir=" + profile_.path().toLocal8Bit(),
                                 "about:blank"};
    // The pointers point into the QByteArrays in args, which live until start returns. execv needs
    // the list to end with nullptr.
    std::vector<char*> argv;
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    int to[2], from[2];
    // O_CLOEXEC keeps the raw pipe ends out of the exec'd browser. Only descriptors 3 and 4, made
    // by dup2 without that flag, reach it.
    if (::pipe2(to, O_CLOEXEC) != 0 || ::pipe2(from, O_CLOEXEC) != 0) {
        *error = QStringLiteral("pipe");
        return false;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        // The browser reads commands on 3 and writes answers on 4.
        const int r = ::fcntl(to[0], F_DUPFD_CLOEXEC, 10);
        const int w = ::fcntl(from[1], F_DUPFD_CLOEXEC, 10);
        ::dup2(r, 3);
        ::dup2(w, 4);
        // The browser's output is sent to /dev/null. Exit code 127 means execv failed.
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(to[0]);
    ::close(from[1]);
    // The parent keeps only the write end of the command pipe and the read end of the answer pipe.
    // Once the browser exits, reads hit end of file.
    toBrowser_ = to[1];
    fromBrowser_ = from[0];
    if (pid_ < 0) {
        *error = QStringLiteral("fork");
        return false;
    }
    // Browser.getVersion serves as a handshake: an answer carrying "result" within the call
    // timeout shows that the pipe works.
    const QJsonObject v = call(QStringLiteral("Browser.getVersion"), {}, false);
    if (!v.contains(QStringLiteral("result"))) {
        *error = QStringLiteral("the browser does not answer");
        return false;
    }
    return true;
}

bool HeadlessBrowser::open(const QString& url, QString* error)
{
    // If createTarget fails, target is empty, the attach fails too and session_ stays empty. The
    // error text is then the attach answer as compact JSON.
    const QJsonObject t = call(QStringLiteral("Target.createTarget"), {{"url", url}}, false);
    const QString target = t.value("result").toObject().value("targetId").toString();
    const QJsonObject a =
        call(QStringLiteral("Target.attachToTarget"), {{"targetId", target}, {"flatten", true}}, false);
    // flatten=true gives a sessionId. call adds it to every inPage message.
    session_ = a.value("result").toObject().value("sessionId").toString();
    if (session_.isEmpty()) {
        *error = QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
        return false;
    }
    return true;
}

QString HeadlessBrowser::eval(const QString& expression)
{
    const QJsonObject r = call(QStringLiteral("Runtime.evaluate"),
                               {{"expression", expression}, {"returnByValue", true}}, true);
    // The value sits at result.result.value, and returnByValue puts it in the JSON. For example,
    // "1+1" gives the double 2, which becomes "2"; a bool becomes "true" or "false"; objects and
    // undefined give an empty string.
    const QJsonValue v = r.value("result").toObject().value("result").toObject().value("value");
    return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : v.isBool() ? (v.toBool() ? "true" : "false") : QString();
}

QJsonObject HeadlessBrowser::call(const QString& method, const QJsonObject& params, bool inPage, int timeoutMs)
{
    // Ids rise with each call, and answers are matched by id. Events and answers with other ids
    // are dropped.
    const int id = nextId_++;
    QJsonObject msg{{"id", id}, {"method", method}, {"params", params}};
    if (inPage)
        msg.insert("sessionId", session_);
    QByteArray out = QJsonDocument(msg).toJson(QJsonDocument::Compact);
    // The NUL byte ends each message, both in what is sent and in what is read back.
    out.append('\0');
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(toBrowser_, out.constData() + done, size_t(out.size() - done));
        if (n <= 0)
            return {};
        done += n;
    }
    QElapsedTimer t;
    t.start();
    char buf[65536];
    while (t.elapsed() < timeoutMs) {
        qsizetype end;
        // Complete messages left in buffer_ from earlier reads are handled first. After that, a
        // 100 ms poll lets the loop check the timeout about every 100 ms.
        while ((end = buffer_.indexOf('\0')) >= 0) {
            const QJsonObject m = QJsonDocument::fromJson(buffer_.left(end)).object();
            buffer_.remove(0, end + 1);
            if (m.value("id").toInt() == id)
                return m;
        }
        pollfd p{fromBrowser_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(fromBrowser_, buf, sizeof buf);
        if (n <= 0)
            return {};
        buffer_.append(buf, n);
    }
    // An empty object stands for a write failure, end of file or timeout. Callers see no "result"
    // in it.
    return {};
}

} // namespace boardtest
