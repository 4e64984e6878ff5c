/*
 * Reads this workstation's settings at start-up. StationIni keeps the first five lines of a
 * keyless file. ConfFile parses "[section]" and "key = value" text into a flat map keyed
 * "section/key". WorkstationConfig::load picks a single config file: the one the environment
 * names, else one in the working directory, else one under the user's config location. It reads
 * that file through ConfFile and copies the known keys over built-in defaults, then lets ISC_USER
 * and ISC_PASSWORD override the login. Both readers call plainSettingsFile first, so a device, a
 * pipe or an oversized file is treated like a missing one.
 */
#include "app/config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QHash>
#include <QStandardPaths>
#include <QTextStream>

Q_LOGGING_CATEGORY(lcConfig, "dispatcher.config")

// A settings file is a regular file of a sane size: a pipe or a device would
// make start-up wait for ever, a huge file is no settings file.
static bool plainSettingsFile(const QString& path, QString* why)
{
    // QFileInfo follows symlinks, so a link to a regular file passes. A missing path returns false
    // with why left empty, which is how callers tell "absent" from "refused".
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (!info.isFile()) {
        *why = QStringLiteral("%1 не является обычным файлом").arg(path);
        return false;
    }
    if (info.size() > kMostSettingsFileBytes) {
        *why = QStringLiteral("%1 больше %2 байт").arg(path).arg(kMostSettingsFileBytes);
        return false;
    }
    return true;
}

StationIni StationIni::read(const QString& path)
{
    StationIni ini;
    QFile f(path);
    QString why;
    // why is filled only when the path exists but is refused, so a plain absence logs nothing. In
    // both cases ini.exists stays false.
    const bool plain = plainSettingsFile(path, &why);
    if (!why.isEmpty())
        qCWarning(lcConfig).noquote() << why << "- taken as missing";
    if (plain && f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ini.exists = true;
        QTextStream in(&f);
        in.setEncoding(QStringConverter::Utf8);
        // Reading stops after five lines and anything further is ignored. A failed open leaves
        // lines empty here.
        while (ini.lines.size() < 5 && !in.atEnd())
            ini.lines << in.readLine();
    }
    // Padding guarantees five slots, so line(1) to line(5) never index past the end. For example,
    // a two-line file leaves lines[2] to lines[4] as empty strings.
    while (ini.lines.size() < 5)
        ini.lines << QString();
    return ini;
}

QString WorkstationConfig::builtInDefaultStationPath()
{
    return QStringLiteral("/var/lib/dispatcher/station.fdb");
}

static QString findConfigFile(const QString& workDir, bool* named)
{
    // An environment value wins outright, even when it names a file that does not exist. named
    // tells load to report that case instead of reading.
    const QString env = qEnvironmentVariable("DISPATCHER_CONF");
    *named = !env.isEmpty();
    if (*named)
        return env;
    const QString local = QDir(workDir).filePath(QStringLiteral("dispatcher.conf"));
    if (QFileInfo::exists(local))
        return local;
    // Falls back to the user's generic config directory, as reported by QStandardPaths.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/dispatcher/dispatcher.conf");
    if (QFileInfo::exists(home))
        return home;
    // Empty when no candidate exists; load then keeps its built-in defaults and records no
    // problem.
    return {};
}

ConfFile ConfFile::read(const QString& path)
{
    ConfFile conf;
    QString why;
    // For a missing file why is empty, so the problem text falls back to the "no such file" note
    // naming the path. conf.exists stays false on every early return.
    if (!plainSettingsFile(path, &why)) {
        conf.problems << (why.isEmpty() ? QStringLiteral("файла %1 нет").arg(path) : why);
        return conf;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        conf.problems << QStringLiteral("файл %1 не читается: %2").arg(path, f.errorString());
        return conf;
    }
    conf.exists = true;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QString section;
    // lineNo counts every physical line, blanks and comments included, so problem messages point
    // at the real line of the file.
    for (int lineNo = 1; !in.atEnd(); ++lineNo) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // The brackets are stripped and the name is trimmed. "[]" resets to no section, so the
            // keys after it are stored bare.
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        // eq > 0 rejects a line without '=' (indexOf gives -1) as well as one starting with '='. A
        // key made only of blanks also ends up empty after trimming.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq > 0 ? line.left(eq).trimmed() : QString();
        if (key.isEmpty()) {
            conf.problems << QStringLiteral("%1, строка %2: не строка вида «ключ = значение»").arg(path).arg(lineNo);
            continue;
        }
        // QHash::insert makes a later duplicate replace an earlier one. For example, "[database]"
        // followed by " user = x " stores "database/user" -> "x". Inner blanks and any further '='
        // stay in the value.
        conf.values.insert(section.isEmpty() ? key : section + QLatin1Char('/') + key, line.mid(eq + 1).trimmed());
    }
    return conf;
}

static bool yes(const QString& v)
{
    // The comparison ignores case. Anything outside the four words, empty included, reads as
    // false.
    const QString t = v.trimmed().toLower();
    return t == QLatin1String("yes") || t == QLatin1String("true") || t == QLatin1String("1")
           || t == QLatin1String("on");
}

WorkstationConfig WorkstationConfig::load(const QString& workDir)
{
    WorkstationConfig c;
    // The defaults are set before the file is read so that absent keys keep them through the
    // fallback arguments below.
    c.defaultStationPath = builtInDefaultStationPath();
    c.pdfDir = QDir::home().filePath(QStringLiteral("dispatcher-documents"));

    bool named = false;
    c.configFile = findConfigFile(workDir, &named);
    if (!c.configFile.isEmpty()) {
        // A named file that does not exist is reported and nothing is read. A file found by the
        // search existed when it was checked.
        if (named && !QFileInfo::exists(c.configFile)) {
            c.problems << QStringLiteral("DISPATCHER_CONF указывает на файл %1, которого нет").arg(c.configFile);
        } else {
            const ConfFile s = ConfFile::read(c.configFile);
            c.problems << s.problems;
            // Keys read without a fallback become empty when absent.
            c.dbUser = s.value(QStringLiteral("database/user"));
            c.dbPassword = s.value(QStringLiteral("database/password"));
            c.defaultStationPath = s.value(QStringLiteral("database/default_path"), c.defaultStationPath);
            c.pdfDir = s.value(QStringLiteral("printing/pdf_dir"), c.pdfDir);
            c.mailPlainToLoopback = yes(s.value(QStringLiteral("mail/plain_to_loopback")));
            c.dbfDir = s.value(QStringLiteral("export/dbf_dir"));
            c.siteHost = s.value(QStringLiteral("internet/host"));
            // toInt gives 0 for a port that is absent or not numeric.
            c.sitePort = s.value(QStringLiteral("internet/port")).toInt();
            c.siteDatabase = s.value(QStringLiteral("internet/database"));
            c.siteUser = s.value(QStringLiteral("internet/user"));
            c.sitePassword = s.value(QStringLiteral("internet/password"));
            // Permissions are checked only when a password was actually read. A group or other
            // read bit triggers a warning, but loading goes on.
            if (!c.dbPassword.isEmpty() || !c.sitePassword.isEmpty()) {
                const QFile::Permissions p = QFileInfo(c.configFile).permissions();
                if (p & (QFile::ReadGroup | QFile::ReadOther))
                    qCWarning(lcConfig).noquote() << c.configFile
                        << "holds a password and is readable by others; chmod 600 it";
            }
        }
    }
    // Problems are logged here and also stay in c.problems for the caller.
    for (const QString& problem : std::as_const(c.problems))
        qCWarning(lcConfig).noquote() << problem;
    // These run after the file is applied, so the environment overrides any login from the file.
    // Because the test is IsSet, a set but empty ISC_PASSWORD clears a password taken from the
    // file.
    if (qEnvironmentVariableIsSet("ISC_USER"))
        c.dbUser = qEnvironmentVariable("ISC_USER");
    if (qEnvironmentVariableIsSet("ISC_PASSWORD"))
        c.dbPassword = qEnvironmentVariable("ISC_PASSWORD");
    return c;
}
