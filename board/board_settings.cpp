/*
 * Builds BoardSettings from the workstation's configuration. The login and default database path
 * come from WorkstationConfig, and station.ini's first line overrides the path when it is not
 * blank. The [board] keys of the config file come last, when there is a file. problems gathers the
 * messages from both readings.
 */
#include "board/board_settings.h"

#include <QDir>

#include "app/config.h"

BoardSettings BoardSettings::load(const QString& workDir)
{
    BoardSettings s;
    const WorkstationConfig cfg = WorkstationConfig::load(workDir);
    s.problems = cfg.problems;
    s.db.user = cfg.dbUser;
    s.db.password = cfg.dbPassword;
    s.db.path = cfg.defaultStationPath;
    const StationIni ini = StationIni::read(QDir(workDir).filePath(QStringLiteral("station.ini")));
    if (ini.exists && !ini.line(1).trimmed().isEmpty())
        s.db.path = ini.line(1).trimmed();

    if (cfg.configFile.isEmpty())
        return s;
    const ConfFile conf = ConfFile::read(cfg.configFile);
    // A non-numeric or out-of-range value keeps the default and adds a problem; port=70000, for
    // example, leaves the port at 8080.
    const auto number = [&](const QString& key, int* out, int lo, int hi) {
        const QString text = conf.value(key);
        if (text.isEmpty())
            return;
        bool ok = false;
        const int n = text.toInt(&ok);
        if (ok && n >= lo && n <= hi)
            *out = n;
        else
            s.problems << QStringLiteral("%1: неверное значение \"%2\"").arg(key, text);
    };
    const QString listen = conf.value(QStringLiteral("board/listen"));
    // Taken as written; TBoardServer::start checks it when listening.
    if (!listen.isEmpty())
        s.http.address = listen;
    number(QStringLiteral("board/port"), &s.http.port, 0, 65535);
    number(QStringLiteral("board/max_connections"), &s.http.maxConnections, 1, 4096);
    number(QStringLiteral("board/max_per_client"), &s.http.maxPerClient, 0, 4096);
    return s;
}
