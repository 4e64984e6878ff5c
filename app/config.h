#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The most a settings file (station.ini, dispatcher.conf) may hold.
inline constexpr qint64 kMostSettingsFileBytes = 64 * 1024;

// station.ini: five lines, no keys. A missing line reads as empty. Anything
// but a regular file of at most kMostSettingsFileBytes counts as missing.
struct StationIni {
    bool exists = false;
    QStringList lines; // always five entries

    QString line(int n) const { return lines.value(n - 1); } // 1-based
    static StationIni read(const QString& path);
};

// dispatcher.conf: "[section]" lines and "key = value" lines; blank lines and
// lines starting with ';' or '#' are skipped. A value is everything after the
// first '=' with the blanks around it removed, taken literally: commas,
// semicolons, quotes and backslashes are part of it.
struct ConfFile {
    bool exists = false;
    QHash<QString, QString> values;   // "section/key" -> value
    QStringList problems;             // lines that could not be read, for the log and the user

    QString value(const QString& key, const QString& fallback = QString()) const
    {
        return values.value(key, fallback);
    }
    static ConfFile read(const QString& path);
};

// Settings of this workstation that are not kept in the station database:
// the database login and the station database's fallback path. Read from, in
// rising precedence: built-in defaults, the file named by $DISPATCHER_CONF
// (or ./dispatcher.conf, else ~/.config/dispatcher/dispatcher.conf), and the
// Firebird client's own environment variables ISC_USER / ISC_PASSWORD.
struct WorkstationConfig {
    QString dbUser;
    QString dbPassword;          // never logged or shown
    QString defaultStationPath;  // used when station.ini is missing
    QString pdfDir;              // where documents go on a workstation without a printer
    QString dbfDir;              // where dBase exports go ([export] dbf_dir), empty: the documents folder
    // The site's internet database ([internet]); empty entries fall back to
    // the settings record, except the password, which is kept here only.
    QString siteHost;
    int sitePort = 0;
    QString siteDatabase;
    QString siteUser;
    QString sitePassword;        // never logged or shown
    QString configFile;          // the file that was read, empty when none
    bool mailPlainToLoopback = false;  // [mail] plain_to_loopback: mail credentials may go
                                       // unencrypted to a mail server on this machine
    QStringList problems;        // what could not be read (a named file missing, bad lines)

    static QString builtInDefaultStationPath();
    static WorkstationConfig load(const QString& workDir);
};
