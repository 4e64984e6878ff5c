// Bursts of workstations on the same seats, through the Firebird server.
//
// Eight connections (threads) wait on a barrier and are released together;
// each then takes all the seats of one trip sheet in one transaction, one
// seat at a time through the stored procedures, goes on past a refused seat
// (as a careless client would) and commits what it got; with --rollback it
// rolls back at the first refusal, as the program does. After each round the
// live tickets of the sheet are checked: two live tickets whose legs (stop to
// stop segments) overlap on one seat are a double hold, and every live ticket
// must have exactly its hold rows (SEAT_HOLD), nothing else.
//
// The connections sell different legs of a trip 1 -> 20 -> 30: whole trip
// (reservation or sale), 1 -> 20 and 20 -> 30, so touching legs must both be
// sold and overlapping ones refused.
//
//   bench_seat_burst [--rounds N] [--seats N] [--connections N]
//                    [--order asc|shuffle] [--same-legs] [--rollback]
//                    [--bound-ms N] [--source DIR]
//
// The server is DISPATCHER_TEST_SERVER (default localhost), the login the
// client's ISC_USER / ISC_PASSWORD. --source names the tree whose db/ scripts
// build the database (default: this tree). --order shuffle takes the seats in
// a random order per connection (the order rule broken on purpose). Every
// transaction runs under the program's bounded lock wait (TLockWait, 10 s
// unless --bound-ms says otherwise); a transaction cut short by it counts as
// a lock timeout and is rolled back. Prints rounds, commits, refusals, timeouts,
// other errors, double holds and hold mismatches.
#include "db/lock_wait.h"
#include "db/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

struct Options {
    int rounds = 200;
    int seats = 40;
    int connections = 8;
    bool shuffle = false;
    bool sameLegs = false;
    bool rollbackOnRefusal = false;
    int boundMs = 10000;
    QString source = QStringLiteral(DISPATCHER_BENCH_SOURCE_DIR);
};

bool isql(const QString& source, const QStringList& args, QString* error)
{
    QProcess p;
    p.setWorkingDirectory(source);
    p.start(QStringLiteral("isql-fb"), args);
    p.closeWriteChannel();
    if (!p.waitForFinished(600000) || p.exitCode() != 0 || !p.readAllStandardError().isEmpty()) {
        *error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return false;
    }
    return true;
}

const char* kSeed =
    "INSERT INTO SETTING (SETTING, STATION) VALUES (1, 1);\n"
    "INSERT INTO STATION (STATION, NAME, KOD) VALUES (1, 'Здесь', '0610001');\n"
    "INSERT INTO STATION (STATION, NAME, KOD) VALUES (20, 'Середина', '0610020');\n"
    "INSERT INTO STATION (STATION, NAME, KOD) VALUES (30, 'Конец', '0610030');\n"
    "INSERT INTO CRUISE (CRUISE, NOMER, VID_PERIOD, TRANSIT) VALUES (1, '101', 0, 'F');\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (1, 1, 1, 1, 0, 20);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (2, 1, 20, 2, 1, 30);\n"
    "INSERT INTO STAY (STAY, CRUISE, STATION, ORD, PARENT, CHILDREN) VALUES (3, 1, 30, 3, 20, 0);\n"
    "INSERT INTO CRUISE_WORK (CRUISE_WORK, CRUISE, DAT, SEAT) VALUES (1, 1, CURRENT_DATE, 80);\n"
    "COMMIT;\n";

// What connection i sells: the statement and its (from, to) stop orders.
struct Sale {
    QString sql;   // with ? for the seat
    int from, to;
};

Sale saleOf(int i, bool sameLegs)
{
    const QString sell = QStringLiteral(
        "EXECUTE PROCEDURE INS_TICKET(1, ?, 100, 10, 0, 0, 0, 0, NULL, NULL, 110, %1, 0, 0, NULL, NULL, 555, %2)");
    if (sameLegs)
        return {QStringLiteral("EXECUTE PROCEDURE INS_TICKET_PREV(1, ?, 12, 3, 30, %1)").arg(100 + i), 1, 3};
    switch (i % 4) {
    case 0: return {QStringLiteral("EXECUTE PROCEDURE INS_TICKET_PREV(1, ?, 12, 3, 30, %1)").arg(100 + i), 1, 3};
    case 1: return {sell.arg(20).arg(1), 1, 2};
    case 2: return {sell.arg(30).arg(20), 2, 3};
    default: return {sell.arg(30).arg(1), 1, 3};
    }
}

struct Totals {
    std::atomic<long> commits{0}, refusals{0}, timeouts{0}, others{0}, sold{0};
    // This round's failed seats per connection ("refused" or the error), to
    // tell what the owners of a double hold were told.
    std::mutex lock;
    std::map<std::pair<int, int>, QString> failed;  // (connection, seat)
};

QSqlDatabase connectTo(const QString& name, const QString& path)
{
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    c.setDatabaseName(path);
    c.setUserName(qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA")));
    c.setPassword(qEnvironmentVariable("ISC_PASSWORD", QStringLiteral("masterkey")));
    c.open();
    return c;
}

void worker(int i, const Options& o, const QString& path, std::barrier<>& start, std::barrier<>& done, Totals& t,
            std::mutex& printLock)
{
    const QString name = QStringLiteral("burst-%1").arg(i);
    {
        QSqlDatabase db = connectTo(name, path);
        if (!db.isOpen()) {
            std::lock_guard<std::mutex> l(printLock);
            std::fprintf(stderr, "connection %d: %s\n", i, qPrintable(db.lastError().text()));
        }
        const Sale sale = saleOf(i, o.sameLegs);
        std::vector<int> seats(o.seats);
        for (int s = 0; s < o.seats; ++s)
            seats[s] = s + 1;
        std::mt19937 rng(1234 + i);
        int shown = 0;
        for (int round = 0; round < o.rounds; ++round) {
            if (o.shuffle)
                std::shuffle(seats.begin(), seats.end(), rng);
            start.arrive_and_wait();
            {
                Transaction tx(db);
                TLockWait bound(db, o.boundMs);
                QSqlQuery q(db);
                bool alive = q.prepare(sale.sql);
                for (int seat : seats) {
                    if (!alive)
                        break;
                    q.addBindValue(seat);
                    bool done = false;
                    {
                        TStatementScope running(q.driver());
                        done = q.exec();
                    }
                    if (done) {
                        ++t.sold;
                        q.finish();
                        continue;
                    }
                    const QString e = errorText(q.lastError());
                    {
                        std::lock_guard<std::mutex> l(t.lock);
                        t.failed[{i, seat}] = bound.expired() ? QStringLiteral("cancelled") : e.left(60);
                    }
                    if (bound.expired()) {
                        ++t.timeouts;
                        alive = false;
                    } else if (e.contains(QStringLiteral("уже занято"))) {
                        ++t.refusals;
                        alive = !o.rollbackOnRefusal;
                    } else {
                        ++t.others;
                        if (shown++ < 3) {
                            std::lock_guard<std::mutex> l(printLock);
                            std::fprintf(stderr, "connection %d seat %d: %s\n", i, seat, qPrintable(e));
                        }
                        alive = e.contains(QStringLiteral("duplicate")) || e.contains(QStringLiteral("violation"));
                    }
                }
                q.clear();
                // A transaction cut short by the bound is rolled back whole,
                // whatever its statements said.
                if (bound.expired()) {
                    if (alive)
                        ++t.timeouts;
                    alive = false;
                }
                if (alive && tx.commit())
                    ++t.commits;
            }
            done.arrive_and_wait();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Live tickets of sheet 1 whose legs overlap another live ticket's on its seat.
int doubleHolds(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("SELECT T.SEAT, COALESCE(F.ORD, 1), COALESCE(D.ORD, 3) FROM TICKET T "
                                "LEFT JOIN STAY F ON F.CRUISE = 1 AND F.STATION = T.FROM_ST "
                                "LEFT JOIN STAY D ON D.CRUISE = 1 AND D.STATION = T.TO_ST "
                                "WHERE T.CRUISE_WORK = 1 AND T.SEAT > 0 AND COALESCE(T.RET_TICKET, 0) = 0")))
        return -1;
    std::map<int, std::vector<std::pair<int, int>>> bySeat;
    while (q.next())
        bySeat[q.value(0).toInt()].push_back({q.value(1).toInt(), q.value(2).toInt()});
    int doubles = 0;
    for (auto& [seat, legs] : bySeat)
        for (size_t a = 0; a < legs.size(); ++a)
            for (size_t b = a + 1; b < legs.size(); ++b)
                if (legs[a].first < legs[b].second && legs[b].first < legs[a].second)
                    ++doubles;
    return doubles;
}

// Live tickets without their hold rows, and hold rows of no live ticket.
int holdMismatches(const QSqlDatabase& db)
{
    const QVariant has = scalar(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SEAT_HOLD'"));
    if (has.toInt() == 0)
        return 0;
    return scalar(db, QStringLiteral(
                          "SELECT (SELECT COUNT(*) FROM SEAT_HOLD H WHERE NOT EXISTS(SELECT 1 FROM TICKET T "
                          "  WHERE T.TICKET = H.TICKET AND T.CRUISE_WORK = H.CRUISE_WORK AND T.SEAT = H.SEAT "
                          "  AND COALESCE(T.RET_TICKET, 0) = 0)) "
                          "+ (SELECT COUNT(*) FROM TICKET T WHERE T.SEAT > 0 AND COALESCE(T.RET_TICKET, 0) = 0 "
                          "  AND NOT EXISTS(SELECT 1 FROM SEAT_HOLD H WHERE H.TICKET = T.TICKET)) "
                          "FROM RDB$DATABASE"))
        .toInt();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--rounds")) o.rounds = next.toInt(), ++i;
        else if (a == QLatin1String("--seats")) o.seats = next.toInt(), ++i;
        else if (a == QLatin1String("--connections")) o.connections = next.toInt(), ++i;
        else if (a == QLatin1String("--order")) o.shuffle = next == QLatin1String("shuffle"), ++i;
        else if (a == QLatin1String("--same-legs")) o.sameLegs = true;
        else if (a == QLatin1String("--rollback")) o.rollbackOnRefusal = true;
        else if (a == QLatin1String("--bound-ms")) o.boundMs = next.toInt(), ++i;
        else if (a == QLatin1String("--source")) o.source = next, ++i;
        else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(a));
            return 2;
        }
    }
    const QString server = qEnvironmentVariable("DISPATCHER_TEST_SERVER", QStringLiteral("localhost"));
    qputenv("ISC_USER", qgetenv("ISC_USER").isEmpty() ? QByteArray("SYSDBA") : qgetenv("ISC_USER"));
    qputenv("ISC_PASSWORD", qgetenv("ISC_PASSWORD").isEmpty() ? QByteArray("masterkey") : qgetenv("ISC_PASSWORD"));

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/seat-burst-XXXXXX"));
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    const QString path = server + QLatin1Char(':') + dir.path() + QStringLiteral("/burst.fdb");
    QFile create(dir.path() + QStringLiteral("/create.sql"));
    QFile seed(dir.path() + QStringLiteral("/seed.sql"));
    create.open(QIODevice::WriteOnly);
    create.write(QStringLiteral("CREATE DATABASE '%1' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n").arg(path).toUtf8());
    create.close();
    seed.open(QIODevice::WriteOnly);
    seed.write(kSeed);
    seed.close();
    QString error;
    if (!isql(o.source, {"-q", "-i", create.fileName()}, &error)
        || !isql(o.source, {"-q", "-ch", "UTF8", "-bail", "-i", "db/station.sql", path}, &error)
        || !isql(o.source, {"-q", "-ch", "UTF8", "-bail", "-i", seed.fileName(), path}, &error)) {
        std::fprintf(stderr, "cannot build the database: %s\n", qPrintable(error));
        return 1;
    }

    Totals t;
    std::mutex printLock;
    int doubles = 0, mismatches = 0, roundsWithDoubles = 0;
    QSqlDatabase check = connectTo(QStringLiteral("burst-check"), path);
    if (!check.isOpen()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(check.lastError().text()));
        return 1;
    }
    std::barrier<> start(o.connections + 1);
    // After every round the main thread checks and clears the sheet.
    std::barrier<> done(o.connections + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < o.connections; ++i)
        threads.emplace_back(worker, i, std::cref(o), std::cref(path), std::ref(start), std::ref(done), std::ref(t),
                             std::ref(printLock));
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < o.rounds; ++round) {
        start.arrive_and_wait();
        done.arrive_and_wait();
        const int d = doubleHolds(check);
        if (d > 0) {
            // Who holds the doubled seats, and what each was told about them.
            QSqlQuery q(check);
            exec(q, QStringLiteral("SELECT SEAT, DISP, TICKET FROM TICKET T WHERE CRUISE_WORK = 1 AND SEAT > 0 "
                                   "AND (SELECT COUNT(*) FROM TICKET U WHERE U.CRUISE_WORK = 1 AND U.SEAT = T.SEAT) > 1 "
                                   "ORDER BY SEAT, TICKET"));
            while (q.next()) {
                const int seat = q.value(0).toInt();
                const int conn = q.value(1).toInt() - 100;
                const auto it = t.failed.find({conn, seat});
                std::fprintf(stderr, "round %d seat %d: ticket %d of connection %d, told: %s\n", round + 1, seat,
                             q.value(2).toInt(), conn,
                             it == t.failed.end() ? "nothing (sold)" : qPrintable(it->second));
            }
        }
        if (d < 0) {
            std::fprintf(stderr, "round %d: the check failed\n", round + 1);
        } else {
            doubles += d;
            roundsWithDoubles += d > 0;
        }
        const int m = holdMismatches(check);
        mismatches += m;
        if (m > 0) {
            QSqlQuery q(check);
            exec(q, QStringLiteral(
                        "SELECT 'ticket without hold', T.SEAT, T.DISP, T.TICKET FROM TICKET T WHERE T.SEAT > 0 "
                        "AND COALESCE(T.RET_TICKET, 0) = 0 AND NOT EXISTS(SELECT 1 FROM SEAT_HOLD H WHERE H.TICKET = T.TICKET) "
                        "UNION ALL SELECT 'hold without ticket', H.SEAT, H.LEG, H.TICKET FROM SEAT_HOLD H "
                        "WHERE NOT EXISTS(SELECT 1 FROM TICKET T WHERE T.TICKET = H.TICKET)"));
            int shown = 0;
            while (q.next() && shown++ < 6) {
                const int seat = q.value(1).toInt();
                const int conn = q.value(2).toInt() - 100;
                const auto it = t.failed.find({conn, seat});
                std::fprintf(stderr, "round %d: %s seat %d (%d) ticket %d, told: %s\n", round + 1,
                             qPrintable(q.value(0).toString()), seat, q.value(2).toInt(), q.value(3).toInt(),
                             it == t.failed.end() ? "nothing" : qPrintable(it->second));
            }
        }
        t.failed.clear();
        Transaction tx(check);
        execOn(check, QStringLiteral("DELETE FROM TICKET WHERE CRUISE_WORK = 1"));
        tx.commit();
        if ((round + 1) % 50 == 0)
            std::fprintf(stderr, "round %d: double holds so far %d\n", round + 1, doubles);
    }
    for (std::thread& th : threads)
        th.join();
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("rounds %d, connections %d, seats %d, order %s, legs %s, on refusal %s, bound %d ms, %.1f s\n",
                o.rounds, o.connections, o.seats, o.shuffle ? "shuffled" : "ascending", o.sameLegs ? "same" : "mixed",
                o.rollbackOnRefusal ? "roll back" : "go on", o.boundMs, seconds);
    std::printf("tickets sold %ld, commits %ld, refusals %ld, lock timeouts %ld, other errors %ld\n", t.sold.load(),
                t.commits.load(), t.refusals.load(), t.timeouts.load(), t.others.load());
    std::printf("double holds %d (in %d rounds), hold mismatches %d\n", doubles, roundsWithDoubles, mismatches);
    check.close();
    check = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("burst-check"));
    return doubles == 0 && mismatches == 0 ? 0 : 1;
}
