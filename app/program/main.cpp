// The dispatcher's workstation: title, main form, data module, message loop.
#include <QApplication>
#include <QDir>
#include <QSessionManager>

#include "app/dmst.h"
#include "app/termination.h"
#include "app/program/screens.h"
#include "ui/common/fm_disp_place.h"
#include "ui/common/message_boxes.h"
#include "ui/common/translations.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dispatcher"));
    QApplication::setApplicationDisplayName(QStringLiteral("Диспетчер"));
    InstallRussianTranslations(app);
    InstallMessageBoxes();
    RegisterScreens();

    // The main form comes first and does not touch the database.
    TFmDisp_Place main;

    TDmSt dm;
    if (dm.DataModuleCreate(QDir::currentPath()) != TDmSt::Startup::Ready)
        return 1;   // never let anyone work without the station database

    main.Attach(dm);
    // Closing the main form, by any means, logs out and ends the program.
    QObject::connect(&main, &QDialog::finished, &app, &QCoreApplication::quit);
    // So do a shutdown, a session manager's end and kill: every open screen's
    // loop ends, then the dispatcher is logged out and the databases closed,
    // so that the next login is not refused as "already at work".
    TTerminationSignals termination;
    QObject::connect(&termination, &TTerminationSignals::terminationRequested, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager&) {
        QCoreApplication::exit(0);
    });
    main.showMaximized();
    const int rc = app.exec();
    main.Logout();
    return rc;
}
