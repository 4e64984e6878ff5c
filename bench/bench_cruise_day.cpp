// Speed of the current schedule on a large station: opening the screen and
// moving through its whole list. Both cost a fixed number of statements,
// whatever the number of trips: the list is one statement, the header of the
// current row is read from the list, and nothing is asked of the database
// while the dispatcher moves. The counters show it: "statements" per
// iteration, the same for the full list of a day and for a list of one trip.
//
// The stations are the one of bench_inf_cruise_dat (2,400 trips of six
// stops, 30 days of sheets with five tickets each) and one of the same shape
// with 60 trips, both built at the start of the run.
//
//   bench_cruise_day [--benchmark_repetitions=N ...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "app/dmst.h"
#include "dispatch/cruise_day_db.h"
#include "dispatch/cruise_day_models.h"
#include "dispatch/fm_cruise_day.h"
#include "ui/common/messages.h"

namespace {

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

// The station with `trips` trips (the script's 2,400 by default).
bool buildStation(const QString& dir, int trips, QString* path, QString* error)
{
    *path = dir + QStringLiteral("/station.fdb");
    QFile create(dir + QStringLiteral("/create.sql"));
    QFile station(dir + QStringLiteral("/station.sql"));
    QFile ini(dir + QStringLiteral("/station.ini"));
    if (!create.open(QIODevice::WriteOnly) || !station.open(QIODevice::WriteOnly) || !ini.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the scripts");
        return false;
    }
    create.write(QStringLiteral("CREATE DATABASE '%1' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n").arg(*path).toUtf8());
    create.close();
    QString script = QString::fromUtf8(kStation);
    script.replace(QStringLiteral("I <= 2400"), QStringLiteral("I <= %1").arg(trips));
    station.write(script.toUtf8());
    station.close();
    ini.write((*path + QStringLiteral("\n0\n")).toUtf8());
    ini.close();
    error->clear();
    run({"-q", "-i", create.fileName()}, error);
    if (error->isEmpty()) {
        QProcess::execute(QStringLiteral("gfix"), {"-write", "async", *path});
        run({"-q", "-ch", "UTF8", "-bail", "-i", "db/station.sql", *path}, error);
    }
    if (error->isEmpty())
        run({"-q", "-ch", "UTF8", "-bail", "-c", "40000", "-i", station.fileName(), *path}, error);
    return error->isEmpty();
}

// The two stations: a small one and the large one, same shape.
const int kTrips[] = {60, 2400};
TDmSt* g_dm[2] = {nullptr, nullptr};

// Opening the screen: the window with its list of today, shown.
void OpenScreen(benchmark::State& state)
{
    TDmSt& dm = *g_dm[state.range(0)];
    qint64 statements = 0;
    int rows = 0;
    for (auto _ : state) {
        const qint64 before = CruiseDayDb::StatementCount();
        auto fm = std::make_unique<TFmCruise_Day>(dm);
        fm->show();
        QApplication::processEvents();
        statements = CruiseDayDb::StatementCount() - before;
        rows = fm->DayList()->rowCount();
    }
    state.counters["trips"] = kTrips[state.range(0)];
    state.counters["rows"] = rows;
    state.counters["statements"] = double(statements);
}

// Moving from the first row to the last by Down keys, the header following.
void MoveThroughList(benchmark::State& state)
{
    auto fm = std::make_unique<TFmCruise_Day>(*g_dm[state.range(0)]);
    fm->show();
    QApplication::processEvents();
    const int rows = fm->DayList()->rowCount();
    qint64 statements = 0;
    for (auto _ : state) {
        fm->SetCurrentRow(0);
        const qint64 before = CruiseDayDb::StatementCount();
        for (int i = 1; i < rows; ++i) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(fm->DBGCruise, &down);
        }
        statements = CruiseDayDb::StatementCount() - before;
        if (fm->CurrentRow() != rows - 1)
            state.SkipWithError("the list did not reach its last row");
    }
    state.counters["trips"] = kTrips[state.range(0)];
    state.counters["rows"] = rows;
    state.counters["statements"] = double(statements);
}

BENCHMARK(OpenScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MoveThroughList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The offscreen platform's notes on every window are noise here.
void quiet(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.contains(QLatin1String("propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Messages::SetHandler({[](const QString&) {}, [](const QString&, bool yes) { return yes; }});

    QTemporaryDir dirs[2];
    std::unique_ptr<TDmSt> dms[2];
    for (int i = 0; i < 2; ++i) {
        QString path, error;
        std::fprintf(stderr, "building a station of %d trips in %s ...\n", kTrips[i], qPrintable(dirs[i].path()));
        if (!dirs[i].isValid() || !buildStation(dirs[i].path(), kTrips[i], &path, &error)) {
            std::fprintf(stderr, "cannot build the station: %s\n", qPrintable(error));
            return 1;
        }
        dms[i] = std::make_unique<TDmSt>(WorkstationConfig::load(dirs[i].path()));
        if (dms[i]->DataModuleCreate(dirs[i].path()) != TDmSt::Startup::Ready) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
            return 1;
        }
        g_dm[i] = dms[i].get();
    }
    benchmark::RunSpecifiedBenchmarks();
    g_dm[0] = g_dm[1] = nullptr;
    benchmark::Shutdown();
    return 0;
}
