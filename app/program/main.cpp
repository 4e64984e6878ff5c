// The dispatcher's workstation: title, main form, data module, message loop.
#include <QApplication>
#include <QDir>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include "app/dmst.h"
#include "app/reservations.h"
#include "app/termination.h"
#include "app/program/screens.h"
#include "ui/common/fm_disp_place.h"
#include "ui/common/message_boxes.h"
#include "ui/common/translations.h"

namespace {

// Calls `then` once, on the turn of the event loop after the first paint of
// the widget it watches: the moment the widget is on the screen.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* w, std::function<void()> then) : then_(std::move(then)) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            o->removeEventFilter(this);
            QTimer::singleShot(0, this, then_);
        }
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

int main(int argc, char** argv)
{
    // Before any thread starts: the termination signals go to one waiting
    // thread only (see TTerminationSignals).
    TTerminationSignals::HoldBack();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dispatcher"));
    QApplication::setApplicationDisplayName(QStringLiteral("Диспетчер"));
    InstallRussianTranslations(app);
    // DISPATCHER_EXIT_AT_LOGIN=1 is the start-up benchmark's switch
    // (bench/bench_startup.cpp): messages are only logged, never shown in
    // boxes that wait for a hand, and as soon as the login form has been
    // painted the first time the program prints "login form shown" on stdout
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
    const TDmSt::Startup started = dm->DataModuleCreate(QDir::currentPath());
    if (ending)
        return 0;
    if (started != TDmSt::Startup::Ready)
        return 1;   // never let anyone work without the station database

    main.Attach(*dm);
    // Reservations whose release time has come are released on every
    // running workstation, whatever screen is open.
    StartReservationExpiry(*dm, &main);
    // Closing the main form, by any means, logs out and ends the program.
    QObject::connect(&main, &QDialog::finished, &app, &QCoreApplication::quit);
    std::unique_ptr<FirstPaint> atLogin;
    if (exitAtLogin)
        atLogin = std::make_unique<FirstPaint>(&main, [] {
            std::fputs("login form shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    main.showMaximized();
    const int rc = app.exec();
    main.Logout();
    return rc;
}
