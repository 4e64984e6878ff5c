// Speed of the current schedule's day list: the procedure INF_CRUISE_DAT
// against the plainest query that reads the same trips with their route,
// first and last stop and trip sheet of the date (the floor). The list is
// fetched whole, every column read, as the screen does.
//
// Two stations are built once per run (about a minute together):
// - the large station: 2,400 trips of six stops, three quarters daily and
//   the rest spread over every periodicity code, a few cancelled and added
//   dates, 30 days of sheets (15 past, today, 14 ahead) with five tickets
//   each;
// - the commuter hub: 1,700 trips of 6 to 24 stops, most passing through
//   this station, weekday, weekend, seasonal and listed-date trips, every
//   code, hundreds of cancelled and added dates (today and the date timed
//   ahead among them), 30 days of sheets.
// It is noon: the sheets of this morning's trips were registered and
// departed. Two dates are timed on each: today, whose trips have their
// sheets, and a date three weeks ahead, which has none (every trip's
// periodicity is evaluated).
//
// The list and the floor are timed as interleaved pairs (list, floor, list,
// floor, ...) after a warm-up, so that whatever else the machine does falls
// on both alike; each pair gives a ratio, and the median and the smallest
// ratio are printed with the median times, by CPU time (the engine is
// embedded: it runs in this process) and by wall time. The page fetches of
// one run of each are printed as well.
//
//   bench_bench_inf_cruise_dat [--pairs=N] [--dir=FOLDER] [--only=large|commuter] [--list=SQL]
// --pairs: pairs per station and date (default 15); --dir: build the
// stations there and keep them (an existing station there is reused, so a
// changed procedure can be tried on it); --only: one station; --list: time
// another statement with one date parameter in place of the list.
#include "support/large_station.h"
#include "support/stats.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

QByteArray kDayListText = "SELECT * FROM INF_CRUISE_DAT(?)";
const char* kDayList = kDayListText.constData();

// The same trips with their route, first and last stop and sheet, nothing
// computed: a lower bound for the list.
const char* kFloor =
    "SELECT C.CRUISE, C.NOMER, R.NAME, C.VID, C.VID_PERIOD, C.PERIOD, C.TRANSIT, C.TIME_DEP, C.INDAT, C.OUTDAT,"
    "  C.REVERSE, C.PR, C.BAGGAGE_FIX, C.IN_SEAT, C.OUT_SEAT, C.SEAT,"
    "  (SELECT FIRST 1 S.STATION FROM STAY S WHERE S.CRUISE = C.CRUISE AND S.PARENT = 0),"
    "  (SELECT FIRST 1 S.STATION FROM STAY S WHERE S.CRUISE = C.CRUISE AND S.CHILDREN = 0),"
    "  W.CRUISE_WORK, W.TIME_OBR, W.STATUS, W.TIME_DEP_FACT, W.SEAT, W.CLOSED, W.TICKET_SEL, W.TICKET_BRON,"
    "  W.NMARK_BUS, W.DOP_SEAT, W.TIME_DEP "
    "FROM CRUISE C "
    "LEFT JOIN ROUTE R ON R.ROUTE = C.ROUTE "
    "LEFT JOIN CRUISE_WORK W ON W.CRUISE = C.CRUISE AND W.DAT = ? "
    "WHERE C.VID_PERIOD IS NOT NULL";

struct Sample {
    double cpu = 0;    // ms
    double wall = 0;   // ms
};

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Reads the whole list of a date, every column of every row; false on an
// error (printed).
bool readList(const QSqlDatabase& db, const char* sql, const QDate& day, long* rows, Sample* s)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuMs();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QString::fromLatin1(sql))) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return false;
    }
    q.addBindValue(day);
    if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return false;
    }
    long n = 0;
    const int columns = q.record().count();
    volatile int sink = 0;
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            sink = sink + int(q.value(i).isNull());
        ++n;
    }
    s->cpu = cpuMs() - cpu0;
    s->wall = double(wall.nsecsElapsed()) / 1e6;
    *rows = n;
    return true;
}

// Page fetches and reads of this attachment so far (a fresh statement sees a
// fresh snapshot of the monitoring tables).
bool pageCounts(const QSqlDatabase& db, long long* fetches, long long* reads)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT I.MON$PAGE_FETCHES, I.MON$PAGE_READS FROM MON$ATTACHMENTS A "
                               "JOIN MON$IO_STATS I ON I.MON$STAT_ID = A.MON$STAT_ID "
                               "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
        || !q.next())
        return false;
    *fetches = q.value(0).toLongLong();
    *reads = q.value(1).toLongLong();
    return true;
}

long long fetchesOfOneRun(const QSqlDatabase& db, const char* sql, const QDate& day)
{
    long long f0 = 0, r0 = 0, f1 = 0, r1 = 0;
    long rows = 0;
    Sample s;
    if (!pageCounts(db, &f0, &r0) || !readList(db, sql, day, &rows, &s) || !pageCounts(db, &f1, &r1))
        return -1;
    return f1 - f0;
}

// Times one station and date; prints one block. False on a database error.
bool compare(const QSqlDatabase& db, const char* station, const char* what, int daysAhead, int pairs,
             double target)
{
    const QDate day = QDate::currentDate().addDays(daysAhead);
    long listRows = 0, floorRows = 0;
    Sample s;
    // warm-up: the first reads of a fresh database come from disk
    for (int i = 0; i < 2; ++i)
        if (!readList(db, kDayList, day, &listRows, &s) || !readList(db, kFloor, day, &floorRows, &s))
            return false;
    std::vector<double> listCpu, floorCpu, listWall, floorWall, ratioCpu, ratioWall;
    for (int i = 0; i < pairs; ++i) {
        Sample l, f;
        if (!readList(db, kDayList, day, &listRows, &l) || !readList(db, kFloor, day, &floorRows, &f))
            return false;
        listCpu.push_back(l.cpu);
        floorCpu.push_back(f.cpu);
        listWall.push_back(l.wall);
        floorWall.push_back(f.wall);
        if (f.cpu > 0)
            ratioCpu.push_back(l.cpu / f.cpu);
        if (f.wall > 0)
            ratioWall.push_back(l.wall / f.wall);
    }
    if (ratioCpu.empty() || ratioWall.empty())
        return false;
    const long long listFetches = fetchesOfOneRun(db, kDayList, day);
    const long long floorFetches = fetchesOfOneRun(db, kFloor, day);
    std::printf("%s, %s: %ld rows (floor %ld), %d pairs\n", station, what, listRows, floorRows, pairs);
    std::printf("  by CPU time:  median %.2f x the floor, smallest %.2f x (list %.1f ms, floor %.1f ms)\n",
                Median(ratioCpu), Smallest(ratioCpu), Median(listCpu), Median(floorCpu));
    std::printf("  by wall time: median %.2f x the floor, smallest %.2f x (list %.1f ms, floor %.1f ms)\n",
                Median(ratioWall), Smallest(ratioWall), Median(listWall), Median(floorWall));
    std::printf("  page fetches: list %lld, floor %lld; target at most %.1f x\n", listFetches, floorFetches,
                target);
    std::fflush(stdout);
    return true;
}

struct Station {
    const char* name;
    const char* folder;
    int trips;
    bool (*build)(const QString&, int, QString*, QString*);
    double target;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int pairs = 15;
    QString keep;
    QString only;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith(QLatin1String("--pairs=")))
            pairs = std::max(1, a.mid(8).toInt());
        else if (a.startsWith(QLatin1String("--dir=")))
            keep = a.mid(6);
        else if (a.startsWith(QLatin1String("--only=")))
            only = a.mid(7);
        else if (a.startsWith(QLatin1String("--list="))) {
            kDayListText = a.mid(7).toUtf8();
            kDayList = kDayListText.constData();
        }
        else {
            std::fprintf(stderr, "usage: %s [--pairs=N] [--dir=FOLDER] [--only=large|commuter] [--list=SQL]\n", argv[0]);
            return 2;
        }
    }
    std::unique_ptr<QTemporaryDir> temp;
    QString root = keep;
    if (root.isEmpty()) {
        temp = std::make_unique<QTemporaryDir>();
        if (!temp->isValid()) {
            std::fprintf(stderr, "cannot make a temporary folder\n");
            return 1;
        }
        root = temp->path();
    }

    const Station stations[] = {
        {"large station (2,400 trips)", "large", 2400, BuildLargeStation, 1.3},
        {"commuter hub (1,700 trips)", "commuter", 1700, BuildCommuterStation, 1.5},
    };
    bool ok = true;
    for (const Station& st : stations) {
        if (!only.isEmpty() && only != QLatin1String(st.folder))
            continue;
        const QString dir = QDir(root).filePath(QString::fromLatin1(st.folder));
        QString path = QDir(dir).filePath(QStringLiteral("station.fdb"));
        QString error;
        if (!QFileInfo::exists(path)) {
            QDir().mkpath(dir);
            std::fprintf(stderr, "building the %s in %s ...\n", st.name, qPrintable(dir));
            QElapsedTimer t;
            t.start();
            if (!st.build(dir, st.trips, &path, &error)) {
                std::fprintf(stderr, "cannot build the station: %s\n", qPrintable(error));
                return 1;
            }
            std::fprintf(stderr, "built in %.0f s\n", double(t.elapsed()) / 1e3);
        }
        const QString connection = QString::fromLatin1(st.folder);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connection);
            db.setDatabaseName(path);
            if (!db.open()) {
                std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(db.lastError().text()));
                return 1;
            }
            ok = compare(db, st.name, "today (sheets)", 0, pairs, st.target)
                 && compare(db, st.name, "in 3 weeks (no sheets)", 21, pairs, st.target) && ok;
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    return ok ? 0 : 1;
}
