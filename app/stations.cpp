/*
 * Turns typed text into LIKE patterns, works out the connection to the station's site database,
 * copies stations to that site and to a dBase file, and tells whether a remote station is this
 * one. ExportStations first reads every local station, then connects through SiteConnection on a
 * connection of its own, skips the keys the site already has and inserts the rest in one remote
 * transaction, rolled back whole on any failure. AppendStationsDbf writes into a work copy next to
 * the table and renames it over the table only when every row went in.
 */
#include "app/stations.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <shapefil.h>

#include <cstdio>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"

Q_LOGGING_CATEGORY(lcStations, "dispatcher.stations")

QString LikePattern(const QString& text, LikeMatch match)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    // Each backslash, percent sign and underscore gets a backslash in front, so the ESCAPE clause
    // makes it literal: "a_b" gives "a\_b%" as a Prefix and "%a\_b%" as a Fragment.
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return match == LikeMatch::Fragment ? QLatin1Char('%') + escaped + QLatin1Char('%') : escaped + QLatin1Char('%');
}

// ------------------------------------------------------------------ site

TSiteConnection SiteConnection(const TDmSt& dm)
{
    const WorkstationConfig& c = dm.Config();
    const SettingsRecord& s = dm.QSetting();
    TSiteConnection site;
    // A non-blank host in the workstation config wins; IHOST of the settings record is used only
    // when that is blank.
    QString host = c.siteHost.trimmed().isEmpty() ? s.text(Setting::IHOST).trimmed() : c.siteHost.trimmed();
    // "host:port" in the settings record.
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    // A colon at position 0, or none at all, leaves the string as it is. For "host:3307" the port
    // becomes 3307 and the host "host"; a port that is not a positive number leaves the whole
    // string as the host and the default 3306.
    if (colon > 0) {
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        if (ok && port > 0) {
            site.port = port;
            host.truncate(colon);
        }
    }
    site.host = host;
    // A port in the workstation config overrides any port taken from IHOST.
    if (c.sitePort > 0)
        site.port = c.sitePort;
    site.database = c.siteDatabase.trimmed().isEmpty() ? s.text(Setting::IBASE).trimmed() : c.siteDatabase.trimmed();
    site.user = c.siteUser.trimmed().isEmpty() ? s.text(Setting::IUSER).trimmed() : c.siteUser.trimmed();
    site.password = c.sitePassword;   // IPASSWORD of the settings record is never used
    return site;
}

bool ExportStations(TDmSt& dm, int* sent)
{
    if (sent)
        *sent = 0;
    // The stations first, from the station database, in one statement.
    QVector<TStationRow> rows;
    {
        // The local rows are all read before the site connection is opened, so the remote
        // transaction holds no local query open.
        QSqlQuery q(dm.DBTrans());
        q.setForwardOnly(true);
        QSqlError err;
        if (!exec(q, QStringLiteral("SELECT STATION, NAME FROM STATION ORDER BY STATION"), {}, &err)) {
            Messages::Show(errorText(err));
            return false;
        }
        while (q.next())
            rows.push_back({q.value(0).toLongLong(), q.value(1).toString().trimmed()});
    }

    const TSiteConnection site = SiteConnection(dm);
    // A unique connection name keeps this connection apart from any other named connection of the
    // program; removeDatabase at the end drops it again.
    const QString name = QStringLiteral("site-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool connected = false;
    bool ok = false;
    int inserted = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(site.host);
        db.setPort(site.port);
        db.setDatabaseName(site.database);
        db.setUserName(site.user);
        db.setPassword(site.password);
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10;MYSQL_OPT_READ_TIMEOUT=30;"
                                            "MYSQL_OPT_WRITE_TIMEOUT=30"));
        // An empty host counts as unreachable without an attempt to open.
        connected = !site.host.isEmpty() && db.open();
        if (!connected) {
            qCWarning(lcStations).noquote() << "cannot reach the site database" << site.host << site.port
                                            << site.database << ":" << db.lastError().text();
        } else {
            QSqlError err;
            QSqlQuery q(db);
            // The keys the site has, in one statement.
            QSet<qint64> present;
            // The keys the site has are read before the transaction starts; only stations whose
            // key is missing are inserted.
            ok = exec(q, QStringLiteral("SELECT STATION FROM STATION"), {}, &err);
            while (ok && q.next())
                present.insert(q.value(0).toLongLong());
            ok = ok && db.transaction();
            if (ok && !q.prepare(QStringLiteral("INSERT INTO STATION(STATION,NAME) VALUES(?, ?)"))) {
                err = q.lastError();
                ok = false;
            }
            for (const TStationRow& r : rows) {
                if (!ok)
                    break;
                if (present.contains(r.station))
                    continue;
                q.bindValue(0, r.station);
                q.bindValue(1, r.name);
                ok = q.exec();
                if (!ok)
                    err = q.lastError();
                else
                    ++inserted;
            }
            // A failed select, begin, prepare, insert or commit all end in rollback, so the site
            // keeps none of this run's rows.
            ok = ok && db.commit();
            if (!ok) {
                if (!err.isValid())
                    err = db.lastError();
                db.rollback();
                qCWarning(lcStations).noquote() << "sending the stations to the site failed:" << err.text();
            }
            // The query and the connection are released inside this scope because removeDatabase
            // needs no object still using the connection.
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!connected) {
        Messages::Show(QStringLiteral(" Ошибка при подключении "));
        return false;
    }
    if (!ok) {
        Messages::Show(QStringLiteral(" Ошибка при передаче информации "));
        return false;
    }
    // `sent` is set only on success; on every failure it stays at the 0 set at the start.
    if (sent)
        *sent = inserted;
    Messages::Show(QStringLiteral(" Выполнено "));
    return true;
}

// ------------------------------------------------------------------- DBF

QString StationDbfFolder(const TDmSt& dm)
{
    const QString dir = dm.Config().dbfDir.trimmed();
    if (!dir.isEmpty())
        return dir;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With no documents location the home folder is used.
    return docs.isEmpty() ? QDir::homePath() : docs;
}

namespace {

// Code page 866, the one DOS-era accounting software reads dBase names in
// (the table's language driver byte says so: 0x65).
QByteArray toCp866(const QString& s)
{
    QByteArray out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c < 0x80)
            out += char(c);
        else if (c >= 0x0410 && c <= 0x043F)   // А..п
            out += char(0x80 + (c - 0x0410));
        else if (c >= 0x0440 && c <= 0x044F)   // р..я
            out += char(0xE0 + (c - 0x0440));
        else if (c == 0x0401)                  // Ё
            out += char(0xF0);
        else if (c == 0x0451)                  // ё
            out += char(0xF1);
        else if (c == 0x2116)                  // №
            out += char(0xFC);
        else
            out += '?';
    }
    return out;
}

} // namespace

bool AppendStationsDbf(const QString& path, const QVector<TStationRow>& rows, QString* error)
{
    // Stores the reason in *error when given, logs it with the path and yields false, so every
    // exit below is one return.
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        qCWarning(lcStations).noquote() << path << ":" << why;
        return false;
    };
    // The rows go into a copy that replaces the table only when all of them
    // are written: a failure half-way leaves the table as it was.
    const bool exists = QFileInfo::exists(path);
    if (!exists)
        QDir().mkpath(QFileInfo(path).absolutePath());
    // (shapelib names the file after the base name, with ".dbf")
    const QFileInfo info(path);
    // For "station.dbf" the work file is "station~part.dbf" in the same folder, so the final
    // rename stays within one directory.
    const QString work = info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral("~part.dbf"));
    // A work file left by an earlier failed run is removed first, so a new table or copy starts
    // clean.
    QFile::remove(work);
    if (exists && !QFile::copy(path, work))
        return fail(QStringLiteral("не удалось открыть файл"));
    const QByteArray file = QFile::encodeName(work);
    DBFHandle h = nullptr;
    if (exists) {
        h = DBFOpen(file.constData(), "r+b");
        if (!h) {
            QFile::remove(work);
            return fail(QStringLiteral("не удалось открыть файл"));
        }
        // An existing table is accepted only when it has exactly two fields, STATION first and
        // NAME second; the writes below address fields by these indexes.
        if (DBFGetFieldIndex(h, "STATION") != 0 || DBFGetFieldIndex(h, "NAME") != 1 || DBFGetFieldCount(h) != 2) {
            DBFClose(h);
            QFile::remove(work);
            return fail(QStringLiteral("файл содержит другие поля"));
        }
    } else {
        h = DBFCreateEx(file.constData(), "LDID/101");   // 101 = 0x65, code page 866
        if (!h)
            return fail(QStringLiteral("не удалось создать файл"));
        if (DBFAddField(h, "STATION", FTInteger, 20, 0) < 0 || DBFAddField(h, "NAME", FTString, 100, 0) < 0) {
            DBFClose(h);
            QFile::remove(work);
            return fail(QStringLiteral("не удалось создать поля"));
        }
    }
    bool ok = true;
    for (const TStationRow& r : rows) {
        // The current record count as the index appends each row as a new last record.
        const int n = DBFGetRecordCount(h);
        // The name is cut to 100 characters before conversion, the width of the NAME field.
        const QByteArray name = toCp866(r.name.left(100));
        ok = DBFWriteDoubleAttribute(h, n, 0, double(r.station))
             && DBFWriteStringAttribute(h, n, 1, name.constData());
        if (!ok)
            break;
    }
    DBFClose(h);
    if (ok)
        ok = std::rename(file.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok) {
        QFile::remove(work);
        return fail(QStringLiteral("ошибка записи"));
    }
    return true;
}

bool IsOwnStation(const TDmSt& dm, int code, const QString& address)
{
    bool whole = false;
    // The settings' STATION is looked up as a station code; only a whole, non-zero number is
    // compared with `code`.
    const int own = dm.StationCode(dm.QSetting().integer(Setting::STATION)).trimmed().toInt(&whole);
    if (whole && own != 0 && own == code)
        return true;
    // Otherwise the trimmed addresses are compared; a blank address never matches.
    return !address.trimmed().isEmpty() && address.trimmed() == dm.StationBasePath.trimmed();
}
