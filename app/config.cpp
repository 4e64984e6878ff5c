#include "app/config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

Q_LOGGING_CATEGORY(lcConfig, "dispatcher.config")

StationIni StationIni::read(const QString& path)
{
    StationIni ini;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ini.exists = true;
        QTextStream in(&f);
        in.setEncoding(QStringConverter::Utf8);
        while (ini.lines.size() < 5 && !in.atEnd())
            ini.lines << in.readLine();
    }
    while (ini.lines.size() < 5)
        ini.lines << QString();
    return ini;
}

QString WorkstationConfig::builtInDefaultStationPath()
{
    return QStringLiteral("/var/lib/dispatcher/station.fdb");
}

static QString findConfigFile(const QString& workDir)
{
    const QString env = qEnvironmentVariable("DISPATCHER_CONF");
    if (!env.isEmpty())
        return env;
    const QString local = QDir(workDir).filePath(QStringLiteral("dispatcher.conf"));
    if (QFileInfo::exists(local))
        return local;
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/dispatcher/dispatcher.conf");
    if (QFileInfo::exists(home))
        return home;
    return {};
}

WorkstationConfig WorkstationConfig::load(const QString& workDir)
{
    WorkstationConfig c;
    c.defaultStationPath = builtInDefaultStationPath();
    c.pdfDir = QDir::home().filePath(QStringLiteral("dispatcher-documents"));

    c.configFile = findConfigFile(workDir);
    if (!c.configFile.isEmpty() && QFileInfo::exists(c.configFile)) {
        QSettings s(c.configFile, QSettings::IniFormat);
        c.dbUser = s.value(QStringLiteral("database/user")).toString();
        c.dbPassword = s.value(QStringLiteral("database/password")).toString();
        c.defaultStationPath = s.value(QStringLiteral("database/default_path"), c.defaultStationPath).toString();
        c.pdfDir = s.value(QStringLiteral("printing/pdf_dir"), c.pdfDir).toString();
        c.dbfDir = s.value(QStringLiteral("export/dbf_dir")).toString();
        c.siteHost = s.value(QStringLiteral("internet/host")).toString();
        c.sitePort = s.value(QStringLiteral("internet/port")).toInt();
        c.siteDatabase = s.value(QStringLiteral("internet/database")).toString();
        c.siteUser = s.value(QStringLiteral("internet/user")).toString();
        c.sitePassword = s.value(QStringLiteral("internet/password")).toString();
        if (!c.dbPassword.isEmpty() || !c.sitePassword.isEmpty()) {
            const QFile::Permissions p = QFileInfo(c.configFile).permissions();
            if (p & (QFile::ReadGroup | QFile::ReadOther))
                qCWarning(lcConfig).noquote() << c.configFile
                    << "holds a password and is readable by others; chmod 600 it";
        }
    }
    if (qEnvironmentVariableIsSet("ISC_USER"))
        c.dbUser = qEnvironmentVariable("ISC_USER");
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        c.dbPassword = qEnvironmentVariable("ISC_PASSWORD");
    return c;
}
