// Speed of making trip sheets for a month: CreateSheetsForDays for every
// trip of a 1,000-trip station, 31 days each, against the plainest insert of
// the same sheet rows (INSERT ... SELECT from a table holding them, the
// floor). Both run in one transaction each, on an emptied sheet table, in
// interleaved pairs (sheets, floor, sheets, floor ...); the median and the
// fastest of each and their ratio are printed.
//
// The station is the benchmarks' large station (bench/support) with its
// sheets removed. It is measured embedded and, when DISPATCHER_TEST_SERVER
// names a server (with ISC_USER and ISC_PASSWORD set), through that server.
//
//   bench_bench_sheet_creation [pairs]    (default 5)
#include "support/large_station.h"
#include "support/stats.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/config.h"
#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"

namespace {

constexpr int kTrips = 1000;
constexpr int kDays = 31;

struct Times {
    std::vector<double> ms;
    double median() const { return Median(ms); }
    double fastest() const { return Smallest(ms); }
};

bool fail(const char* what, const QSqlError& e)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(e.text()));
    return false;
}

// Every sheet and ticket gone, the deletion guard off for this transaction.
bool clearSheets(const QSqlDatabase& db)
{
    Transaction tx(db);
    QSqlError e;
    const bool ok =
        execOn(db, QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'CRUISE_WORK_DEL', 'OFF') "
                                  "FROM RDB$DATABASE"),
               {}, &e)
        && execOn(db, QStringLiteral("DELETE FROM TRANSPLAN"), {}, &e) && execOn(db, QStringLiteral("DELETE FROM TICKET"), {}, &e)
        && execOn(db, QStringLiteral("DELETE FROM CRUISE_WORK"), {}, &e) && tx.commit();
    return ok || fail("clearing the sheets", e.isValid() ? e : tx.lastError());
}

// The program's way: one CreateSheetsForDays per trip, one transaction.
bool makeSheets(TDmSt& dm, const QDate& first, double* ms, int* made)
{
    const QSqlDatabase db = dm.DbFastTrans();
    QElapsedTimer t;
    t.start();
    {
        Transaction tx(db);
        QSqlError e;
        for (int trip = 1; trip <= kTrips; ++trip)
            if (!dm.CreateSheetsForDays(trip, kDays, first, &e))
                return fail("CreateSheetsForDays", e);
        if (!tx.commit())
            return fail("commit", tx.lastError());
    }
    *ms = double(t.nsecsElapsed()) / 1e6;
    *made = scalar(dm.DbReadTrans(), QStringLiteral("SELECT COUNT(*) FROM CRUISE_WORK")).toInt();
    return true;
}

// The floor: the same rows in one INSERT ... SELECT.
bool insertFloor(const QSqlDatabase& db, double* ms)
{
    QElapsedTimer t;
    t.start();
    Transaction tx(db);
    QSqlError e;
    if (!execOn(db,
                QStringLiteral("INSERT INTO CRUISE_WORK (CRUISE, DAT, SEAT, SEAT_ST, DOP_SEAT, SEL_DOP_SEAT, CARRIER, "
                               "MARK_BUS, NMARK_BUS, TRANSIT, CALC_TARIF, TICKET_SEL, TICKET_BRON, KIND) "
                               "SELECT CRUISE, DAT, SEAT, SEAT_ST, 0, 0, CARRIER, MARK_BUS, NMARK_BUS, TRANSIT, "
                               "CALC_TARIF, 0, 0, 0 FROM BENCH_SHEETS"),
                {}, &e))
        return fail("the floor's insert", e);
    if (!tx.commit())
        return fail("commit", tx.lastError());
    *ms = double(t.nsecsElapsed()) / 1e6;
    return true;
}

// Keeps the sheet rows the program made, for the floor to insert.
bool keepRows(const QSqlDatabase& db)
{
    QSqlError e;
    {
        Transaction tx(db);
        if (!execOn(db,
                    QStringLiteral("RECREATE TABLE BENCH_SHEETS (CRUISE INTEGER, DAT DATE, SEAT INTEGER, SEAT_ST "
                                   "SMALLINT, CARRIER INTEGER, MARK_BUS INTEGER, NMARK_BUS VARCHAR(30), TRANSIT "
                                   "VARCHAR(1), CALC_TARIF SMALLINT)"),
                    {}, &e)
            || !tx.commit())
            return fail("the floor's table", e);
    }
    Transaction tx(db);
    return (execOn(db,
                   QStringLiteral("INSERT INTO BENCH_SHEETS SELECT CRUISE, DAT, SEAT, SEAT_ST, CARRIER, MARK_BUS, "
                                  "NMARK_BUS, TRANSIT, CALC_TARIF FROM CRUISE_WORK"),
                   {}, &e)
            && tx.commit())
           || fail("keeping the rows", e);
}

bool measure(const QString& dir, const char* where, int pairs)
{
    auto dm = std::make_unique<TDmSt>(WorkstationConfig::load(dir));
    if (dm->DataModuleCreate(dir) != TDmSt::Startup::Ready) {
        std::fprintf(stderr, "cannot open the station in %s\n", qPrintable(dir));
        return false;
    }
    const QSqlDatabase db = dm->DbFastTrans();
    const QDate first = QDate::currentDate().addDays(40);  // past the station's own sheets
    Times sheets, floor;
    int made = 0;
    if (!clearSheets(db))
        return false;
    // A first pass that is not counted: warms the cache and keeps the rows.
    double ms = 0;
    if (!makeSheets(*dm, first, &ms, &made) || !keepRows(db))
        return false;
    for (int i = 0; i < pairs; ++i) {
        if (!clearSheets(db) || !makeSheets(*dm, first, &ms, &made))
            return false;
        sheets.ms.push_back(ms);
        if (!clearSheets(db) || !insertFloor(db, &ms))
            return false;
        floor.ms.push_back(ms);
    }
    std::printf("%s: %d sheets of %d trips x %d days\n", where, made, kTrips, kDays);
    std::printf("  CreateSheetsForDays  median %8.1f ms  fastest %8.1f ms\n", sheets.median(), sheets.fastest());
    std::printf("  INSERT ... SELECT    median %8.1f ms  fastest %8.1f ms\n", floor.median(), floor.fastest());
    std::printf("  ratio                median %8.2f x   fastest %8.2f x   (target at most 3)\n",
                sheets.median() / floor.median(), sheets.fastest() / floor.fastest());
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Messages::SetHandler({[](const QString&, QWidget*) {}, [](const QString&, bool yes, QWidget*) { return yes; }});
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir dir;
    QString path, error;
    std::fprintf(stderr, "building a station of %d trips in %s ...\n", kTrips, qPrintable(dir.path()));
    if (!dir.isValid() || !BuildLargeStation(dir.path(), kTrips, &path, &error)) {
        std::fprintf(stderr, "cannot build the station: %s\n", qPrintable(error));
        return 1;
    }
    if (!measure(dir.path(), "embedded", pairs))
        return 1;

    const QString server = qEnvironmentVariable("DISPATCHER_TEST_SERVER");
    if (server.isEmpty()) {
        std::printf("through a server: skipped (DISPATCHER_TEST_SERVER is not set)\n");
        return 0;
    }
    // The server runs as its own user: it needs to reach the folder and
    // write the file.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755));
    QFile::setPermissions(path, QFileDevice::Permissions(0x6666));
    QTemporaryDir remote;
    QFile ini(remote.filePath(QStringLiteral("station.ini")));
    if (!remote.isValid() || !ini.open(QIODevice::WriteOnly)
        || ini.write((server + QLatin1Char(':') + path + QStringLiteral("\n0\n")).toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write the server's station.ini\n");
        return 1;
    }
    ini.close();
    return measure(remote.path(), "through the server", pairs) ? 0 : 1;
}
