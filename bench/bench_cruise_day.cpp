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
#include "support/large_station.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "app/dmst.h"
#include "dispatch/cruise_day_db.h"
#include "dispatch/cruise_day_models.h"
#include "dispatch/fm_cruise_day.h"
#include "app/messages.h"

namespace {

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
        const qint64 before = StatementCount();
        auto fm = std::make_unique<TFmCruise_Day>(dm);
        fm->show();
        QApplication::processEvents();
        statements = StatementCount() - before;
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
        const qint64 before = StatementCount();
        for (int i = 1; i < rows; ++i) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(fm->DBGCruise, &down);
        }
        statements = StatementCount() - before;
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
    Messages::SetHandler({[](const QString&, QWidget*) {}, [](const QString&, bool yes, QWidget*) { return yes; }});

    QTemporaryDir dirs[2];
    std::unique_ptr<TDmSt> dms[2];
    for (int i = 0; i < 2; ++i) {
        QString path, error;
        std::fprintf(stderr, "building a station of %d trips in %s ...\n", kTrips[i], qPrintable(dirs[i].path()));
        if (!dirs[i].isValid() || !BuildLargeStation(dirs[i].path(), kTrips[i], &path, &error)) {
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
