// The dispatcher's workstation: title, main form, data module, message loop.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <dlfcn.h>
#include <ibase.h>
#include <sys/resource.h>

#include "app/config.h"
#include "app/dmst.h"
#include "app/reservations.h"
#include "app/termination.h"
#include "app/program/screens.h"
#include "ui/common/fm_disp_place.h"
#include "ui/common/message_boxes.h"
#include "ui/common/translations.h"

namespace {

double CpuMs(const rusage& u)
{
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Calls `then` once, on the turn of the event loop after the first paint of
// the widget it watches: the moment the widget is on the screen. A widget
// that no platform paints (never exposed) gets it a little later all the same.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* w, std::function<void()> then) : then_(std::move(then))
    {
        w->installEventFilter(this);
        QTimer::singleShot(kLatestMs, this, [this, w] {
            w->removeEventFilter(this);
            fire();
        });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            o->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { fire(); });
        }
        return false;
    }

private:
    static constexpr int kLatestMs = 2000;
    void fire()
    {
        if (fired_)
            return;
        fired_ = true;
        then_();
    }
    std::function<void()> then_;
    bool fired_ = false;
};

// The embedded engine costs some 20 ms on the first attachment of a process:
// loading it and, the most of it, its search for the ICU libraries through
// some 470 file names, which no setting of Firebird 3 shortens (see
// README.md, "Start-up"). A thread makes that attachment to the station
// database from the first moment of the program, while the application and
// the main form are being built, and keeps it until the data module has
// attached: the data module's attachment then finds the engine and the
// database ready and costs a couple of milliseconds. The thread speaks to the
// client library itself (loaded here; the Qt driver loaded later finds it
// loaded), as the Qt driver needs the application object, which takes a
// couple of milliseconds to build. The data module attaches only once the
// thread's attachment is made: the engine lets an attachment that meets
// another one still opening the same database sleep for a whole second.
// Only for a database in a file (embedded): a server's attachment gains
// nothing from it. Nothing is reported from here; the data module says what
// fails.
class EngineWarmUp {
public:
    explicit EngineWarmUp(const QString& workDir)
    {
        const StationIni ini = StationIni::read(QDir(workDir).filePath(QStringLiteral("station.ini")));
        const QString path = ini.line(1);
        if (!ini.exists || path.trimmed().isEmpty() || path.contains(QLatin1Char(':')))
            return;
        attached_ = attachedPromise_.get_future();
        thread_ = std::thread([this, name = QFile::encodeName(path), released = released_.get_future()] {
            void* client = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL);
            const auto attach = client ? reinterpret_cast<decltype(&isc_attach_database)>(
                                             dlsym(client, "isc_attach_database"))
                                       : nullptr;
            const auto detach = client ? reinterpret_cast<decltype(&isc_detach_database)>(
                                             dlsym(client, "isc_detach_database"))
                                       : nullptr;
            ISC_STATUS status[20] = {};
            isc_db_handle db = 0;
            const char params[] = {isc_dpb_version1};
            const bool open = attach && detach && name.size() < 32000
                              && attach(status, short(name.size()), name.constData(), &db, short(sizeof params),
                                        params) == 0;
            attachedPromise_.set_value();
            if (open) {
                released.wait();
                detach(status, &db);
            }
            // the library stays loaded: the Qt driver uses it
        });
    }
    ~EngineWarmUp()
    {
        Release();
        if (thread_.joinable())
            thread_.join();
    }
    EngineWarmUp(const EngineWarmUp&) = delete;
    EngineWarmUp& operator=(const EngineWarmUp&) = delete;

    // Waits until the thread's attachment is made (or has failed).
    void WaitAttached()
    {
        if (attached_.valid())
            attached_.wait();
    }
    // The data module has attached, or given up: the thread detaches.
    void Release()
    {
        if (!releasedOnce_)
            released_.set_value();
        releasedOnce_ = true;
    }

private:
    std::promise<void> attachedPromise_;
    std::future<void> attached_;
    std::promise<void> released_;
    bool releasedOnce_ = false;
    std::thread thread_;
};

} // namespace

int main(int argc, char** argv)
{
    // Before any thread starts: the termination signals go to one waiting
    // thread only (see TTerminationSignals).
    TTerminationSignals::HoldBack();
    EngineWarmUp engine(QDir::currentPath());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dispatcher"));
    QApplication::setApplicationDisplayName(QStringLiteral("Диспетчер"));
    InstallRussianTranslations(app);
    // DISPATCHER_EXIT_AT_LOGIN=1 is the start-up benchmark's switch
    // (bench/bench_startup.cpp): messages are only logged, never shown in
    // boxes that wait for a hand, and as soon as the login form has been
    // painted the first time the program prints "login form shown" on stdout
    // (with the processor time it has used so far, "cpu_ms=...")
    // and ends with 0, nobody being logged in yet. Unset, nothing changes.
    const bool exitAtLogin = qEnvironmentVariable("DISPATCHER_EXIT_AT_LOGIN") == QLatin1String("1");
    if (!exitAtLogin)
        InstallMessageBoxes();
    RegisterScreens();

    // A shutdown, a session manager's end and kill end every open loop (a
    // message of the start-up included); then the dispatcher is logged out and
    // the databases closed, so that the next login is not refused as "already
    // at work".
    bool ending = false;
    const auto end = [&ending] {
        ending = true;
        QCoreApplication::exit(0);
    };
    TTerminationSignals termination;
    QObject::connect(&termination, &TTerminationSignals::terminationRequested, &app, end);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [end](QSessionManager&) { end(); });

    // The data module outlives every screen: the screens' statements and
    // transactions are gone before the databases are closed.
    std::unique_ptr<TDmSt> dm;
    // The main form comes first and does not touch the database.
    TFmDisp_Place main;

    dm = std::make_unique<TDmSt>();
    // What can stop the start-up first (the station database, the settings,
    // the cash desk), then the readiness message and the trips' creation
    // dates, before the login form as always.
    engine.WaitAttached();
    const TDmSt::Startup started = dm->DataModuleOpen(QDir::currentPath());
    engine.Release();
    if (ending)
        return 0;
    if (started != TDmSt::Startup::Ready)
        return 1;   // never let anyone work without the station database
    dm->DataModuleReady();
    if (ending)
        return 0;   // ended while the readiness message was shown

    main.Attach(*dm);
    // Reservations whose release time has come are released on every
    // running workstation, whatever screen is open.
    StartReservationExpiry(*dm, &main);
    // Closing the main form, by any means, logs out and ends the program.
    QObject::connect(&main, &QDialog::finished, &app, &QCoreApplication::quit);
    std::unique_ptr<FirstPaint> shown;
    if (exitAtLogin)
        shown = std::make_unique<FirstPaint>(&main, [] {
            rusage used{};
            getrusage(RUSAGE_SELF, &used);
            std::printf("login form shown cpu_ms=%.1f\n", CpuMs(used));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    main.showMaximized();
    const int rc = app.exec();
    main.Logout();
    return rc;
}
