// The departure board under load: 200 open pages (event streams) on loopback
// while workstations commit changes of today's sheets.
//
//   bench_board_streams [--streams N] [--updates N] [--trips N] [--program PATH]
//
// Builds the large station (bench/support), serves it through the Firebird
// server DISPATCHER_TEST_SERVER (default localhost; login ISC_USER /
// ISC_PASSWORD), starts the departure-board program on it in a child process,
// opens N event streams (default 200) from one client thread, then commits
// --updates changes (default 20), each blocking or unblocking today's open
// sheets in one transaction, and waits until every stream has received the
// new board. Prints, for the board's process: resident memory and threads
// idle, with the streams open and after the updates, CPU time over the update
// phase, and the time from each commit until the last stream had the change
// (median and worst). Not a test: nothing is asserted.
#include "support/large_station.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Proc {
    // Resident set in KiB, from VmRSS.
    long rssKb = 0;
    // Peak resident set in KiB, from VmHWM.
    long hwmKb = 0;
    int threads = 0;
    // User plus system CPU time in seconds, since the process started.
    double cpuSecs = 0;
};

Proc procOf(qint64 pid)
{
    Proc p;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            // A line such as "VmRSS:   12345 kB" becomes ["VmRSS:", "12345", "kB"], so f[1] is the
            // number in KiB.
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() < 2)
                continue;
            if (f[0] == "VmRSS:")
                p.rssKb = f[1].toLong();
            else if (f[0] == "VmHWM:")
                p.hwmKb = f[1].toLong();
            else if (f[0] == "Threads:")
                p.threads = f[1].toInt();
        }
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray s = stat.readAll();
        // Splitting after the last ')' copes with a process name that holds spaces or parentheses.
        // f[0] is then field 3 (the state), so field 14 is f[11]. Ticks are divided by the clock
        // rate: for example, 250 ticks at 100 per second give 2.5 s.
        const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
        // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        if (f.size() > 13)
            p.cpuSecs = double(f[11].toLongLong() + f[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    return p;
}

void print(const char* when, const Proc& p)
{
    // KiB are divided by 1024 to print MiB.
    std::printf("%-28s RSS %7.1f MiB  peak %7.1f MiB  threads %4d\n", when, p.rssKb / 1024.0, p.hwmKb / 1024.0,
                p.threads);
}

// One open page: its socket and how many boards it has received.
struct Stream {
    // -1 once the stream is closed or failed; drain and main skip such streams.
    int fd = -1;
    // The number of "data: " events seen on this stream so far.
    int boards = 0;
    // The last 6 bytes of the previous read, kept to catch an event marker split across reads.
    QByteArray tail;
};

int openStream(int port)
{
    // Returns -1 when the socket, the connect or the request send fails; the caller stops opening
    // streams at the first -1.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    const char req[] = "GET /events HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n";
    // sizeof req - 1 leaves out the terminating NUL. MSG_NOSIGNAL turns a closed peer into an
    // error return instead of SIGPIPE.
    if (::send(fd, req, sizeof req - 1, MSG_NOSIGNAL) != ssize_t(sizeof req - 1)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Reads what has arrived, for up to `ms`; returns the streams still open.
int drain(std::vector<Stream>& streams, int ms)
{
    // fds[i] pairs with streams[i]. Closed streams carry fd -1 and no events, which poll ignores.
    std::vector<pollfd> fds;
    for (const Stream& s : streams)
        fds.push_back({s.fd, short(s.fd >= 0 ? POLLIN : 0), 0});
    ::poll(fds.data(), fds.size(), ms);
    char buf[16384];
    int open = 0;
    for (size_t i = 0; i < streams.size(); ++i) {
        Stream& s = streams[i];
        if (s.fd < 0)
            continue;
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(s.fd, buf, sizeof buf, 0);
            // End of stream or an error closes the socket, and the stream no longer counts as
            // open.
            if (n <= 0) {
                ::close(s.fd);
                s.fd = -1;
                continue;
            }
            QByteArray data = s.tail + QByteArray(buf, int(n));
            // The tail is one byte shorter than "\ndata: ", so a marker is never counted twice,
            // yet one split across two reads is counted once. A first event at the very start of
            // the stream has no newline before it and is counted only while the tail is still
            // empty.
            s.boards += int(data.count("\ndata: ")) + (s.tail.isEmpty() && data.startsWith("data: ") ? 1 : 0);
            s.tail = data.right(6);
        }
        ++open;
    }
    return open;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int streamsWanted = 200, updates = 20, trips = 400;
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../departure-board");
    const QStringList args = app.arguments();
    // Options are read in pairs. An unknown option skips its value, and a trailing option without
    // a value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--streams")
            streamsWanted = args[i + 1].toInt();
        else if (args[i] == "--updates")
            updates = args[i + 1].toInt();
        else if (args[i] == "--trips")
            trips = args[i + 1].toInt();
        else if (args[i] == "--program")
            program = args[i + 1];
    }
    const QString server = qEnvironmentVariable("DISPATCHER_TEST_SERVER", QStringLiteral("localhost"));
    // The credentials are filled in only when unset. The child inherits them through
    // systemEnvironment, read later, and the writer connection reads them back.
    qputenv("ISC_USER", qgetenv("ISC_USER").isEmpty() ? QByteArray("SYSDBA") : qgetenv("ISC_USER"));
    qputenv("ISC_PASSWORD", qgetenv("ISC_PASSWORD").isEmpty() ? QByteArray("masterkey") : qgetenv("ISC_PASSWORD"));

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/board-load-XXXXXX"));
    QString path, error;
    std::printf("building the large station (%d trips)...\n", trips);
    std::fflush(stdout);
    if (!BuildLargeStation(dir.path(), trips, &path, &error)) {
        std::fprintf(stderr, "cannot build the station: %s\n", qPrintable(error));
        return 1;
    }
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(path, QFileDevice::Permissions(0x6666));
    // The Firebird "host:path" form, used both by the board's station.ini and by the writer.
    const QString served = server + QLatin1Char(':') + path;
    QFile ini(dir.filePath(QStringLiteral("station.ini")));
    QFile conf(dir.filePath(QStringLiteral("dispatcher.conf")));
    if (!ini.open(QIODevice::WriteOnly) || !conf.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write the board's folder\n");
        return 1;
    }
    ini.write((served + QStringLiteral("\n0\n")).toUtf8());
    ini.close();
    // The board's port is not fixed: the code reads it back from the board's stderr below. The
    // connection limit leaves room above the streams, for example 216 for 200.
    conf.write(QStringLiteral("[board]\nport=0\nmax_connections=%1\n").arg(streamsWanted + 16).toUtf8());
    conf.close();
    conf.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    QProcess board;
    board.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPATCHER_CONF"), conf.fileName());
    board.setProcessEnvironment(env);
    board.start(program, {dir.path()});
    if (!board.waitForStarted(10000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return 1;
    }
    int port = 0;
    QByteArray said;
    QElapsedTimer wait;
    wait.start();
    const QRegularExpression url(QStringLiteral("http://[^:]+:(\\d+)/"));
    // stderr is accumulated, since the URL may arrive over several reads. The loop ends on a port,
    // after 30 s, or when the board exits.
    while (port == 0 && wait.elapsed() < 30000 && board.state() == QProcess::Running) {
        board.waitForReadyRead(200);
        said += board.readAllStandardError();
        const auto m = url.match(QString::fromUtf8(said));
        if (m.hasMatch())
            port = m.captured(1).toInt();
    }
    if (port == 0) {
        std::fprintf(stderr, "the board did not start: %s\n", said.constData());
        return 1;
    }
    const qint64 pid = board.processId();
    QThread::msleep(500);
    print("idle", procOf(pid));

    std::vector<Stream> streams;
    // Opening stops at the first failure, so fewer streams than asked for may be open.
    for (int i = 0; i < streamsWanted; ++i) {
        Stream s;
        s.fd = openStream(port);
        if (s.fd < 0) {
            std::fprintf(stderr, "stream %d could not connect\n", i);
            break;
        }
        streams.push_back(s);
    }
    wait.restart();
    // Waits up to 10 s for every stream's first board. A stream closed before its first board
    // keeps the loop going until the timeout.
    while (wait.elapsed() < 10000) {
        drain(streams, 50);
        if (std::all_of(streams.begin(), streams.end(), [](const Stream& s) { return s.boards >= 1; }))
            break;
    }
    const int first = int(std::count_if(streams.begin(), streams.end(), [](const Stream& s) { return s.boards >= 1; }));
    std::printf("%d streams open, %d have the board\n", int(streams.size()), first);
    print("with the streams open", procOf(pid));

    QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("writer"));
    w.setDatabaseName(served);
    w.setUserName(qEnvironmentVariable("ISC_USER"));
    w.setPassword(qEnvironmentVariable("ISC_PASSWORD"));
    if (!w.open()) {
        std::fprintf(stderr, "the writer cannot connect: %s\n", qPrintable(w.lastError().text()));
        return 1;
    }
    const Proc before = procOf(pid);
    QElapsedTimer phase;
    phase.start();
    std::vector<qint64> latencies;
    int missed = 0;
    for (int u = 0; u < updates; ++u) {
        // Pending data is read first, so the snapshot in `had` counts every board sent before this
        // commit.
        drain(streams, 0);
        std::vector<int> had;
        for (const Stream& s : streams)
            had.push_back(s.boards);
        w.transaction();
        QSqlQuery q(w);
        // Flips today's sheets between 'БЛ' and NULL, so each update changes the same rows and the
        // board must send a new board.
        if (!q.exec(QStringLiteral("UPDATE CRUISE_WORK SET STATUS = IIF(STATUS = 'БЛ', NULL, 'БЛ')\n"
                                   "WHERE DAT = CURRENT_DATE AND (STATUS IS NULL OR STATUS = 'БЛ')"))) {
            std::fprintf(stderr, "update failed: %s\n", qPrintable(q.lastError().text()));
            return 1;
        }
        q.clear();
        w.commit();
        QElapsedTimer t;
        t.start();
        bool all = false;
        // Waits until every stream still open has one board more than its snapshot; streams closed
        // meanwhile are exempt. The elapsed time is measured from the commit.
        while (!all && t.elapsed() < 10000) {
            drain(streams, 20);
            all = true;
            for (size_t i = 0; i < streams.size(); ++i)
                if (streams[i].fd >= 0 && streams[i].boards <= had[i])
                    all = false;
        }
        if (all)
            latencies.push_back(t.elapsed());
        else
            ++missed;
        // Each update takes at least 500 ms, so the next commit is spaced from this one's board
        // traffic.
        while (t.elapsed() < 500)
            drain(streams, 50);
    }
    const Proc after = procOf(pid);
    const double wall = phase.elapsed() / 1000.0;
    print("after the updates", after);
    std::sort(latencies.begin(), latencies.end());
    const int open = int(std::count_if(streams.begin(), streams.end(), [](const Stream& s) { return s.fd >= 0; }));
    std::printf("updates %d, reached every stream %d, missed %d, streams still open %d\n", updates,
                int(latencies.size()), missed, open);
    // The median is the element at size/2 of the sorted list, for example index 10 of 20
    // latencies.
    if (!latencies.empty())
        std::printf("commit -> last stream: median %lld ms, worst %lld ms\n",
                    static_cast<long long>(latencies[latencies.size() / 2]),
                    static_cast<long long>(latencies.back()));
    // CPU seconds divided by wall seconds give the share of one core; for example, 1.5 s over 15 s
    // prints 10%.
    std::printf("board CPU over the update phase: %.2f s in %.1f s (%.1f%% of one core)\n",
                after.cpuSecs - before.cpuSecs, wall, 100.0 * (after.cpuSecs - before.cpuSecs) / wall);

    for (Stream& s : streams)
        if (s.fd >= 0)
            ::close(s.fd);
    w.close();
    // terminate sends SIGTERM, and the board gets up to 10 s to exit.
    board.terminate();
    board.waitForFinished(10000);
    return 0;
}
