#pragma once

#include <QString>
#include <QVector>

class TDmSt;

// Operations on stations that several screens share.

// A LIKE pattern for typed text, to be compared with "LIKE ? ESCAPE '\'":
// the "%", "_" and "\" the user typed stand for themselves.
enum class LikeMatch { Prefix, Fragment };
QString LikePattern(const QString& text, LikeMatch match);
inline const char* kLikeEscape = " ESCAPE '\\'";

// Whether a remote station (its STATION code as a number and its database
// address) is this station itself: the code of this station's own STATION
// row (the settings' STATION), or this station's own database address.
bool IsOwnStation(const TDmSt& dm, int code, const QString& address);

// The internet database of the station's site (MariaDB/MySQL). Host, port,
// database and user come from the settings record (IHOST, which may carry
// ":port", IBASE, IUSER), each overridden by the [internet] entries of
// dispatcher.conf; the password only ever from dispatcher.conf (a password
// kept in the settings record is ignored).
struct TSiteConnection {
    QString host;
    int port = 3306;
    QString database;
    QString user;
    QString password;   // never logged or shown
};
TSiteConnection SiteConnection(const TDmSt& dm);

// Sends the stations the site does not have yet (by key) to the site's
// STATION table, in one transaction with bound values; " Выполнено " when
// done, " Ошибка при подключении " when the site cannot be reached, and
// " Ошибка при передаче информации " when writing fails (nothing is kept).
// `sent` gets the number of stations inserted.
bool ExportStations(TDmSt& dm, int* sent = nullptr);

// The folder where station.dbf is written: [export] dbf_dir of
// dispatcher.conf, else the documents folder.
QString StationDbfFolder(const TDmSt& dm);

struct TStationRow {
    qint64 station = 0;
    QString name;
};
// Appends `rows` to the dBase table `path` (STATION numeric 20, NAME
// character 100, names in code page 866), creating it when it does not
// exist. The rows go in through a copy that replaces the table only when all
// are written. False with *error when the file cannot be written or is a
// table of other fields (it is then left as it was).
bool AppendStationsDbf(const QString& path, const QVector<TStationRow>& rows, QString* error = nullptr);
