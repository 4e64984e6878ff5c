// Start-up of the workstation: from starting the program to its login form
// on the screen, against the floor of any Qt Widgets program on our database
// (bench/startup_floor.cpp: attach once to the same embedded database, show
// an empty window).
//
// Builds a demo station in a temporary folder from the schema scripts
// (db/station.sql and db/demo/station_demo.sql, as tools/demo does), then
// starts the two programs in turn, program and floor, pair after pair, so
// that whatever else the machine does falls on both alike. The workstation is
// started in the station's folder with DISPATCHER_EXIT_AT_LOGIN=1: it prints
// "login form shown" on stdout as soon as its login form has been painted
// the first time and ends; the floor prints the same line after its first
// paint. The time counted is from starting the process to that line; each
// program ends (closing the database) before the next one starts, since an
// embedded database takes one process at a time.
//
// Prints the median and the minimum of each and their ratios: of the time
// on the clock, and of the processor time each used until then (the
// "cpu_ms=" both print after the line; all threads), which the other work
// on a shared machine disturbs much less.
//
//   bench_bench_startup [--pairs=N] [--program=PATH]
//
// --program measures another build of the workstation (an older one, to
// compare). QT_QPA_PLATFORM is passed on; when unset, "offscreen".
#include "support/stats.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr char kShown[] = "login form shown";
constexpr int kTimeoutMs = 60000;

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// isql-fb on `db` (or without one when empty) with `input` on its stdin.
bool isql(const QStringList& args, const QByteArray& input, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("isql-fb"), args);
    if (!p.waitForStarted(10000)) {
        *error = QStringLiteral("isql-fb cannot be started: ") + p.errorString();
        return false;
    }
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(300000)) {
        *error = QStringLiteral("isql-fb did not finish");
        return false;
    }
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (p.exitCode() != 0 || !err.isEmpty()) {
        *error = err.isEmpty() ? QStringLiteral("isql-fb failed with code %1").arg(p.exitCode()) : err;
        return false;
    }
    return true;
}

// The demo station in `dir`: station.fdb with the demo data, station.ini
// (line 1 the database, line 2 no cash desk) and an empty dispatcher.conf, so
// that no configuration of the user running the benchmark is read.
bool BuildDemoStation(const QString& dir, QString* dbPath, QString* error)
{
    const QString src = QStringLiteral(DISPATCHER_BENCH_SOURCE_DIR);
    const QString path = QDir(dir).filePath(QStringLiteral("station.fdb"));
    if (!isql({QStringLiteral("-q")},
              "CREATE DATABASE '" + path.toUtf8() + "' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n", error))
        return false;
    for (const char* script : {"db/station.sql", "db/demo/station_demo.sql"}) {
        if (!isql({QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-bail"),
                   QStringLiteral("-i"), src + QLatin1Char('/') + QLatin1String(script), path},
                  {}, error))
            return false;
    }
    QFile ini(QDir(dir).filePath(QStringLiteral("station.ini")));
    QFile conf(QDir(dir).filePath(QStringLiteral("dispatcher.conf")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(path.toUtf8() + "\n0\n\n\n\n") < 0
        || !conf.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the station's files in ") + dir;
        return false;
    }
    *dbPath = path;
    return true;
}

// Starts `argv` in `cwd` and returns the milliseconds until it printed the
// shown line, and in *cpuMs the processor time it said it used until then
// (negative when it did not say); then waits for its end, which must be
// with 0. Negative on failure, with the reason in *error.
double TimeToFirstWindow(const std::vector<std::string>& argv, const std::string& cwd, char** env,
                         double* cpuMs, std::string* error)
{
    *cpuMs = -1;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        *error = std::strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const double start = nowMs();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        *error = argv[0] + ": " + std::strerror(rc);
        return -1;
    }

    std::string seen;
    double shown = -1;
    while (shown < 0) {
        pollfd p{out[0], POLLIN, 0};
        const int left = kTimeoutMs - int(nowMs() - start);
        if (left <= 0 || poll(&p, 1, left) <= 0) {
            *error = argv[0] + ": no first window within a minute";
            kill(pid, SIGKILL);
            break;
        }
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) {
            *error = argv[0] + ": ended before its first window";
            break;
        }
        seen.append(buf, size_t(n));
        const size_t at = seen.find(kShown);
        if (at != std::string::npos && seen.find('\n', at) != std::string::npos) {
            shown = nowMs() - start;
            const size_t cpu = seen.find("cpu_ms=", at);
            if (cpu != std::string::npos && cpu < seen.find('\n', at))
                *cpuMs = std::atof(seen.c_str() + cpu + 7);
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (shown >= 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        *error = argv[0] + ": did not end with 0 after its first window";
        shown = -1;
    }
    return shown;
}

} // namespace

int main(int argc, char** argv)
{
    int pairs = 15;
    std::string program = DISPATCHER_EXE;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--pairs=", 0) == 0 && std::atoi(a.c_str() + 8) > 0) {
            pairs = std::atoi(a.c_str() + 8);
        } else if (a.rfind("--program=", 0) == 0) {
            program = a.substr(10);
        } else {
            std::fprintf(stderr, "usage: %s [--pairs=N] [--program=PATH]\n", argv[0]);
            return 2;
        }
    }

    QTemporaryDir dir;
    QString db, error;
    if (!dir.isValid() || !BuildDemoStation(dir.path(), &db, &error)) {
        std::fprintf(stderr, "cannot build the demo station: %s\n", qPrintable(error));
        return 1;
    }

    // The environment of both: ours, with the workstation's switch and a
    // platform that needs no display unless one is asked for.
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("DISPATCHER_EXIT_AT_LOGIN=", 0) != 0 && v.rfind("DISPATCHER_CONF=", 0) != 0)
            envText.push_back(v);
    }
    envText.push_back("DISPATCHER_EXIT_AT_LOGIN=1");
    if (!std::getenv("QT_QPA_PLATFORM"))
        envText.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> env;
    for (std::string& v : envText)
        env.push_back(v.data());
    env.push_back(nullptr);

    const std::vector<std::string> programArgs{program};
    const std::vector<std::string> floorArgs{STARTUP_FLOOR_EXE, db.toStdString()};
    const std::string stationDir = dir.path().toStdString();

    std::vector<double> programMs, floorMs, programCpu, floorCpu;
    std::string failure;
    // One pair first that is not counted: files into the page cache.
    for (int i = -1; i < pairs && failure.empty(); ++i) {
        double pc = -1, fc = -1;
        const double p = TimeToFirstWindow(programArgs, stationDir, env.data(), &pc, &failure);
        const double f = failure.empty() ? TimeToFirstWindow(floorArgs, stationDir, env.data(), &fc, &failure) : -1;
        if (!failure.empty())
            break;
        if (i >= 0) {
            programMs.push_back(p);
            floorMs.push_back(f);
            if (pc >= 0 && fc >= 0) {
                programCpu.push_back(pc);
                floorCpu.push_back(fc);
            }
        }
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }

    std::printf("start-up to the first window, %d pairs (program, floor), ms\n", pairs);
    std::printf("  program  median %7.1f  min %7.1f   (%s)\n", Median(programMs), Smallest(programMs), program.c_str());
    std::printf("  floor    median %7.1f  min %7.1f   (Qt window + one attachment)\n", Median(floorMs), Smallest(floorMs));
    std::printf("  ratio    median %7.2f  min %7.2f\n", Median(programMs) / Median(floorMs),
                Smallest(programMs) / Smallest(floorMs));
    if (programCpu.size() == programMs.size()) {
        std::printf("processor time until then, ms (all threads)\n");
        std::printf("  program  median %7.1f  min %7.1f\n", Median(programCpu), Smallest(programCpu));
        std::printf("  floor    median %7.1f  min %7.1f\n", Median(floorCpu), Smallest(floorCpu));
        std::printf("  ratio    median %7.2f  min %7.2f\n", Median(programCpu) / Median(floorCpu),
                    Smallest(programCpu) / Smallest(floorCpu));
    }
    return 0;
}
