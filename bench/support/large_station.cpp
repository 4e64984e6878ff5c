/*
 * Builds benchmark station databases with the Firebird command-line tools. buildStation fills a
 * template from bench/support with the trip count and writes it, a database-creation script and
 * station.ini into the target folder. It then runs isql-fb to create the database, load the schema
 * and run the filled template, in that order. The two public builders differ only in the template
 * they name.
 */
#include "support/large_station.h"

#include <QFile>
#include <QProcess>

namespace {

// Runs isql-fb with nothing on its stdin and the source folder as working directory, so the
// relative db/station.sql names the schema; a run not finished within 30 minutes, or ending
// non-zero, fails with its stderr followed by the process error string.
bool isql(const QStringList& args, QString* error)
{
    QProcess p;
    p.setWorkingDirectory(QStringLiteral(DISPATCHER_SOURCE_DIR));
    p.start(QStringLiteral("isql-fb"), args);
    p.closeWriteChannel();
    if (!p.waitForFinished(1800000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return false;
    }
    return true;
}

bool writeFile(const QString& name, const QByteArray& text)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

// station.fdb in `dir` from the schema scripts and bench/support/<script>
// with @TRIPS@ replaced by `trips`.
bool buildStation(const QString& dir, const char* scriptName, int trips, QString* path, QString* error)
{
    *path = dir + QStringLiteral("/station.fdb");
    QFile source(QStringLiteral(DISPATCHER_SOURCE_DIR "/bench/support/") + QString::fromLatin1(scriptName));
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + source.fileName();
        return false;
    }
    QString script = QString::fromUtf8(source.readAll());
    // For example trips = 2400 turns every @TRIPS@ into 2400.
    script.replace(QStringLiteral("@TRIPS@"), QString::number(trips));
    const QString create = dir + QStringLiteral("/create.sql");
    // The filled template goes into `dir` and shares only its file name with the schema script
    // db/station.sql in the source folder.
    const QString station = dir + QStringLiteral("/station.sql");
    if (!writeFile(create, QStringLiteral("CREATE DATABASE '%1' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n")
                               .arg(*path)
                               .toUtf8())
        || !writeFile(station, script.toUtf8())
        || !writeFile(dir + QStringLiteral("/station.ini"), (*path + QStringLiteral("\n0\n")).toUtf8())) {
        *error = QStringLiteral("cannot write the scripts");
        return false;
    }
    // Cleared so that a full success leaves *error empty; a failing isql-fb run sets it.
    error->clear();
    if (!isql({"-q", "-i", create}, error))
        return false;
    // Loading speed only: the benchmarks read from the cache.
    QProcess::execute(QStringLiteral("gfix"), {"-write", "async", *path});
    // Schema first, then the filled template; -bail stops each at its first failing statement, and
    // && skips the data when the schema fails.
    return isql({"-q", "-ch", "UTF8", "-bail", "-i", "db/station.sql", *path}, error)
           && isql({"-q", "-ch", "UTF8", "-bail", "-c", "40000", "-i", station, *path}, error);
}

} // namespace

bool BuildLargeStation(const QString& dir, int trips, QString* path, QString* error)
{
    return buildStation(dir, "large_station.sql", trips, path, error);
}

bool BuildCommuterStation(const QString& dir, int trips, QString* path, QString* error)
{
    return buildStation(dir, "commuter_station.sql", trips, path, error);
}
