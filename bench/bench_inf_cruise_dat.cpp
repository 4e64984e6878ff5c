// Speed of the current schedule's day list: the procedure INF_CRUISE_DAT
// against the plainest query that reads the same trips with their route,
// first and last stop and trip sheet of the date (the floor). The list is
// fetched whole, every column read, as the screen does.
//
// The station is built once per run (about half a minute): 2,400 trips of
// six stops with times, three quarters daily and the rest spread over every
// periodicity code, some cancelled and added dates, and 30 days of trip
// sheets (15 past, today, 14 ahead) for the trips that run, five tickets
// each (about 55,000 sheets and 270,000 tickets). It is noon: the sheets
// of this morning's trips were registered and departed. Two dates are
// timed: today, whose trips all have their sheets, and a date three weeks
// ahead, which has none (every trip's periodicity is evaluated).
//
//   bench_bench_inf_cruise_dat [--benchmark_repetitions=N ...]
#include "support/large_station.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const char* kConnection = "bench";

const char* kDayList = "SELECT * FROM INF_CRUISE_DAT(?)";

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

// Reads the whole list of a date, every column of every row.
void readList(benchmark::State& state, const char* sql, int daysAhead)
{
    QSqlDatabase db = QSqlDatabase::database(kConnection);
    const QDate day = QDate::currentDate().addDays(daysAhead);
    long rows = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(QString::fromLatin1(sql))) {
            state.SkipWithError(q.lastError().text().toStdString().c_str());
            break;
        }
        q.addBindValue(day);
        if (!q.exec()) {
            state.SkipWithError(q.lastError().text().toStdString().c_str());
            break;
        }
        rows = 0;
        const int columns = q.record().count();
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                benchmark::DoNotOptimize(q.value(i));
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}

void DayList_Today(benchmark::State& s) { readList(s, kDayList, 0); }
void Floor_Today(benchmark::State& s) { readList(s, kFloor, 0); }
void DayList_NoSheets(benchmark::State& s) { readList(s, kDayList, 21); }
void Floor_NoSheets(benchmark::State& s) { readList(s, kFloor, 21); }

// The comparison takes each one's fastest repetition: on a busy machine
// that is the one least disturbed.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(Floor_Today)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(DayList_Today)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(Floor_NoSheets)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(DayList_NoSheets)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// Prints as usual and keeps each benchmark's wall and CPU time per
// iteration (the fastest repetition when repeated) for the comparison.
class Reporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name;
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            const bool min = r.run_type == Run::RT_Aggregate && r.aggregate_name == "min";
            if (single || min)
                times[name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        }
    }
    std::map<std::string, Times> times;
};

// The first reads of a freshly built database come from disk: one pass over
// every list before timing.
void warmUp()
{
    QSqlDatabase db = QSqlDatabase::database(kConnection);
    for (const char* sql : {kDayList, kFloor})
        for (int days : {0, 21}) {
            QSqlQuery q(db);
            q.prepare(QString::fromLatin1(sql));
            q.addBindValue(QDate::currentDate().addDays(days));
            if (q.exec())
                while (q.next()) {
                }
        }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // By default each list is timed in seven repetitions and the fastest of
    // each is compared; flags given on the command line come later and win.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=7";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, aggregates});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());

    QTemporaryDir dir;
    QString path, error;
    std::fprintf(stderr, "building the station in %s ...\n", qPrintable(dir.path()));
    if (!dir.isValid() || !BuildLargeStation(dir.path(), 2400, &path, &error)) {
        std::fprintf(stderr, "cannot build the station: %s\n", qPrintable(error));
        return 1;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), kConnection);
        db.setDatabaseName(path);
        if (!db.open()) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(db.lastError().text()));
            return 1;
        }
    }

    warmUp();
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The database is embedded: its engine runs in this process, so the CPU
    // time covers the server's work as well and is the steadier measure on
    // a busy machine.
    auto ratio = [&](const char* list, const char* floor, const char* what) {
        if (!reporter.times.count(list) || !reporter.times.count(floor))
            return;
        const Reporter::Times l = reporter.times[list];
        const Reporter::Times f = reporter.times[floor];
        if (f.real <= 0 || f.cpu <= 0)
            return;
        std::printf("%-36s %5.2f x the floor by CPU time (%.1f ms against %.1f ms), %5.2f x by wall time "
                    "(%.1f ms against %.1f ms); target at most 1.5\n",
                    what, l.cpu / f.cpu, l.cpu, f.cpu, l.real / f.real, l.real, f.real);
    };
    ratio("DayList_Today", "Floor_Today", "INF_CRUISE_DAT today (sheets):");
    ratio("DayList_NoSheets", "Floor_NoSheets", "INF_CRUISE_DAT in 3 weeks (no sheets):");

    QSqlDatabase::database(kConnection).close();
    QSqlDatabase::removeDatabase(kConnection);
    benchmark::Shutdown();
    return 0;
}
