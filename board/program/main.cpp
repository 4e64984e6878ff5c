// departure-board: the station hall's departure board over HTTP, read from
// the station database of the folder it is started in.
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include "app/termination.h"
#include "board/board_feed.h"
#include "board/board_settings.h"

int main(int argc, char** argv)
{
    // Signals end the program through the event loop; the server's threads
    // inherit the held-back mask.
    TTerminationSignals::HoldBack();
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QString workDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const BoardSettings s = BoardSettings::load(workDir);
    for (const QString& p : s.problems)
        err << "departure-board: " << p << Qt::endl;
    if (s.db.path.isEmpty()) {
        err << "departure-board: no station database (station.ini line 1, or default_path in dispatcher.conf)"
            << Qt::endl;
        return 1;
    }

    TBoardSnapshot board;
    TBoardFeed feed(s.db, board);
    feed.start();
    TBoardServer server(board);
    QString why;
    if (!server.start(s.http, &why)) {
        err << "departure-board: " << why << Qt::endl;
        return 1;
    }
    const QString host = s.http.address.contains(QLatin1Char(':')) ? QLatin1Char('[') + s.http.address + QLatin1Char(']')
                                                                    : s.http.address;
    err << "departure-board: http://" << host << ':' << server.port() << "/" << Qt::endl;

    TTerminationSignals termination;
    QObject::connect(&termination, &TTerminationSignals::terminationRequested, &app, &QCoreApplication::quit);
    const int rc = app.exec();
    server.stop();
    feed.stop();
    return rc;
}
