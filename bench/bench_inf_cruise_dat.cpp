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
//   bench_bench_inf_cruise_dat [--benchmark_repetitions=9 ...]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

const char* kConnection = "bench";

// The large station, built inside the database in a few statements.
const char* kStation = R"SQL(
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER;
DECLARE K INTEGER;
DECLARE OWN_ORD INTEGER;
DECLARE ST INTEGER;
DECLARE PREV_ST INTEGER;
DECLARE NEXT_ST INTEGER;
DECLARE CODE SMALLINT;
DECLARE DEP INTEGER;
BEGIN
  INSERT INTO SETTING (SETTING, STATION) VALUES (1, 1);
  I = 1;
  WHILE (I <= 200) DO BEGIN
    INSERT INTO STATION (STATION, NAME, KOD) VALUES (:I, 'Станция ' || :I, LPAD(:I, 7, '0'));
    I = I + 1;
  END
  I = 1;
  WHILE (I <= 8) DO BEGIN
    INSERT INTO MARK_BUS (MARK_BUS, NAME, SEAT) VALUES (:I, 'Модель ' || :I, 20 + 4 * :I);
    I = I + 1;
  END
  I = 1;
  WHILE (I <= 20) DO BEGIN
    INSERT INTO CARRIER (CARRIER, NAME, KOD_REP) VALUES (:I, 'Перевозчик ' || :I, 100 + :I);
    I = I + 1;
  END
  I = 1;
  WHILE (I <= 100) DO BEGIN
    INSERT INTO ROUTE (ROUTE, NAME, NOMER_MNST) VALUES (:I, 'Маршрут ' || :I, 5000 + :I);
    I = I + 1;
  END
  /* Trips: this station is the first stop, the third (transit trips, one in
     ten) or the last (trips that end here, one in ten). */
  I = 1;
  WHILE (I <= 2400) DO BEGIN
    CODE = IIF(MOD(I, 4) <> 0, 0, MOD(I / 4, 15));
    OWN_ORD = DECODE(MOD(I, 10), 0, 3, 1, 6, 1);
    DEP = 300 + MOD(I * 37, 1080);
    INSERT INTO CRUISE (CRUISE, NOMER, ROUTE, CARRIER, MARK_BUS, SEAT, VID, VID_PERIOD, PERIOD, INDAT,
                        TIME_DEP, TIME_ARR, TRANSIT, PR, CUR_DAT)
      VALUES (:I, :I, 1 + MOD(:I, 100), 1 + MOD(:I, 20), 1 + MOD(:I, 8), 20 + 4 * (1 + MOD(:I, 8)),
              IIF(MOD(:I, 3) = 0, 'МЖР', 'ВНР'), :CODE,
              DECODE(:CODE, 2, '1,3,5', 3, '6,7', 10,
                     DATE_TEXT(CURRENT_DATE) || '#' || DATE_TEXT(CURRENT_DATE + 3), NULL),
              CURRENT_DATE - 400, DATEADD(:DEP MINUTE TO TIME '00:00'),
              DATEADD(:DEP + 200 MINUTE TO TIME '00:00'), IIF(:OWN_ORD = 3, 'T', 'F'), MOD(:I, 12),
              CURRENT_DATE - 400);
    K = 1;
    WHILE (K <= 6) DO BEGIN
      ST = IIF(K = OWN_ORD, 1, 2 + MOD(I + K * 31, 199));
      PREV_ST = IIF(K = 1, 0, IIF(K - 1 = OWN_ORD, 1, 2 + MOD(I + (K - 1) * 31, 199)));
      NEXT_ST = IIF(K = 6, 0, IIF(K + 1 = OWN_ORD, 1, 2 + MOD(I + (K + 1) * 31, 199)));
      INSERT INTO STAY (STAY, CRUISE, ROUTE, STATION, ORD, PARENT, CHILDREN)
        VALUES ((:I - 1) * 6 + :K, :I, 1 + MOD(:I, 100), :ST, :K, :PREV_ST, :NEXT_ST);
      INSERT INTO STAY_TIME (STAY_TIME, STAY, CRUISE, IN_TIME, PARKING_TIME, OUT_TIME)
        VALUES ((:I - 1) * 6 + :K, (:I - 1) * 6 + :K, :I,
                IIF(:K = 1, TIME '00:00', DATEADD(:DEP + (:K - :OWN_ORD) * 40 - 5 MINUTE TO TIME '00:00')),
                IIF(:K IN (1, 6), TIME '00:00', TIME '00:05'),
                IIF(:K = 6, TIME '00:00', DATEADD(:DEP + (:K - :OWN_ORD) * 40 MINUTE TO TIME '00:00')));
      K = K + 1;
    END
    IF (MOD(I, 50) = 0) THEN
      INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 1, CURRENT_DATE + 1);
    IF (MOD(I, 50) = 1) THEN
      INSERT INTO CRUISE_DOP (CRUISE, KOD, DAT_INF) VALUES (:I, 3, CURRENT_DATE + 2);
    I = I + 1;
  END
END^
SET TERM ; ^
COMMIT;

/* 30 days of trip sheets for the trips that run, none for those that end
   here. It is noon: the sheets of the past days and of this morning's trips
   were registered (scheduled times copied onto the sheet) and departed; the
   rest are open. */
INSERT INTO CRUISE_WORK (CRUISE, DAT, SEAT, MARK_BUS, CARRIER, TRANSIT, CALC_TARIF, TICKET_SEL, TICKET_BRON,
                         STATUS, CLOSED, TIME_OBR, TIME_DEP, TIME_ARR, TIME_DEP_FACT)
SELECT X.CRUISE, X.DAT, X.SEAT, X.MARK_BUS, X.CARRIER, X.TRANSIT, 0, 4, 1,
       IIF(X.GONE = 1, 'РО', NULL), IIF(X.GONE = 1, 'T', NULL), IIF(X.GONE = 1, DATEADD(-15 MINUTE TO X.TIME_DEP), NULL),
       IIF(X.GONE = 1, X.TIME_DEP, NULL), IIF(X.GONE = 1, X.TIME_ARR, NULL), IIF(X.GONE = 1, X.TIME_DEP, NULL)
FROM (
  WITH RECURSIVE DAYS (N) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM DAYS WHERE N < 29)
  SELECT C.CRUISE, CURRENT_DATE - 15 + D.N AS DAT, C.SEAT, C.MARK_BUS, C.CARRIER, C.TRANSIT, C.TIME_DEP, C.TIME_ARR,
         IIF(D.N < 15 OR (D.N = 15 AND C.TIME_DEP < TIME '12:00'), 1, 0) AS GONE
  FROM CRUISE C CROSS JOIN DAYS D
  WHERE MOD(C.CRUISE, 10) <> 1
    AND TRIP_RUNS_ON(C.VID_PERIOD, C.PERIOD, C.INDAT, C.OUTDAT, COALESCE(C.INDAT, C.CUR_DAT), C.ANNUALLY,
                     C.IN_M, C.IN_D, C.OUT_M, C.OUT_D, NULL, CURRENT_DATE - 15 + D.N) = 1) X;
COMMIT;

/* Five tickets a sheet: four sold, one reserved. */
INSERT INTO TICKET (CRUISE_WORK, SEAT, FROM_ST, TO_ST, CHECK_INF, CASHIER, CHECKOUT, PRICE, ST_TAKE, ITOGO,
                    PREV_TICKET, PREV_TICKET_KOD, CUR_DAT)
WITH RECURSIVE SEATS (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM SEATS WHERE N < 5)
SELECT W.CRUISE_WORK, S.N, 1, 2 + MOD(W.CRUISE + 6 * 31, 199), IIF(S.N <= 4, W.CRUISE_WORK * 10 + S.N, NULL),
       IIF(S.N <= 4, 2, NULL), 1, 100, 10, 110, IIF(S.N > 4, 1, NULL), IIF(S.N > 4, 12, NULL), W.DAT - 1
FROM CRUISE_WORK W CROSS JOIN SEATS S;
COMMIT;

/* A passenger moved off one sheet in 25. */
INSERT INTO TRANSPLAN (TICKET, CRUISE_WORK, L_CRUISE_WORK, OLD_SEAT, NEW_SEAT)
SELECT T.TICKET, T.CRUISE_WORK, T.CRUISE_WORK, T.SEAT, T.SEAT
FROM CRUISE_WORK W JOIN TICKET T ON T.CRUISE_WORK = W.CRUISE_WORK AND T.SEAT = 1
WHERE MOD(W.CRUISE, 25) = 0;
COMMIT;

/* Index statistics as a working database has them. */
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE NAME VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO NAME DO
    EXECUTE STATEMENT 'SET STATISTICS INDEX "' || NAME || '"';
END^
SET TERM ; ^
COMMIT;
)SQL";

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

QString run(const QStringList& args, QString* error)
{
    QProcess p;
    p.setWorkingDirectory(QStringLiteral(DISPATCHER_SOURCE_DIR));
    p.start(QStringLiteral("isql-fb"), args);
    p.closeWriteChannel();
    if (!p.waitForFinished(1800000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool buildStation(const QString& dir, QString* path, QString* error)
{
    *path = dir + QStringLiteral("/station.fdb");
    QFile create(dir + QStringLiteral("/create.sql"));
    QFile station(dir + QStringLiteral("/station.sql"));
    if (!create.open(QIODevice::WriteOnly) || !station.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the scripts");
        return false;
    }
    create.write(QStringLiteral("CREATE DATABASE '%1' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n").arg(*path).toUtf8());
    create.close();
    station.write(kStation);
    station.close();
    error->clear();
    run({"-q", "-i", create.fileName()}, error);
    if (error->isEmpty()) {
        // Loading speed only: the benchmark itself reads from the cache.
        QProcess::execute(QStringLiteral("gfix"), {"-write", "async", *path});
        run({"-q", "-ch", "UTF8", "-bail", "-i", "db/station.sql", *path}, error);
    }
    if (error->isEmpty())
        run({"-q", "-ch", "UTF8", "-bail", "-c", "40000", "-i", station.fileName(), *path}, error);
    return error->isEmpty();
}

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

// With --benchmark_repetitions the comparison takes each one's fastest
// repetition: on a busy machine that is the one least disturbed.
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
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    QString path, error;
    std::fprintf(stderr, "building the station in %s ...\n", qPrintable(dir.path()));
    if (!dir.isValid() || !buildStation(dir.path(), &path, &error)) {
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
