/*
 * Builds Firebird template databases with the isql-fb tool and gives each TestDb its own copy.
 * templateFile names a template after the kind, the demo flag and a hash of the .sql files under
 * db/, so changing a script produces a new template. A lock file serialises builders, and the
 * database is built under a .partial name, renamed only when every script has succeeded. The
 * constructor copies the template into a QTemporaryDir, and runScript, serverPath and
 * writeStationIni work on that copy and its folder.
 */
#include "support/testdb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryFile>

namespace {

const QString kSource = QStringLiteral(DISPATCHER_SOURCE_DIR);

// Runs isql on `db` (or without a database when empty) with the script on
// stdin or from a file; returns the error text, empty on success.
QString isql(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    // Relative script paths such as db/station.sql resolve against the source tree.
    p.setWorkingDirectory(kSource);
    p.start(QStringLiteral("isql-fb"), args);
    if (!p.waitForStarted(10000))
        return QStringLiteral("isql-fb cannot be started: ") + p.errorString();
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    // The process is killed after ten minutes.
    if (!p.waitForFinished(600000)) {
        p.kill();
        return QStringLiteral("isql-fb did not finish");
    }
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // A clean exit still returns any stderr text, and callers treat a non-empty result as an
    // error.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return err.isEmpty() ? QStringLiteral("isql-fb failed with code %1").arg(p.exitCode()) : err;
    return err;
}

QString createDatabase(const QString& path)
{
    // A leftover file from an interrupted build is removed first so that CREATE DATABASE can make
    // the file anew.
    QFile::remove(path);
    return isql({QStringLiteral("-q")},
                QStringLiteral("CREATE DATABASE '%1' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n")
                    .arg(path)
                    .toUtf8());
}

QString runFile(const QString& file, const QString& db)
{
    // -bail stops at the first failing statement, -ch sets the connection character set, and -i
    // reads the script from the file.
    return isql({QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-bail"),
                 QStringLiteral("-i"), file, db});
}

QByteArray schemaHash()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    QStringList files;
    QDirIterator it(kSource + QStringLiteral("/db"), {QStringLiteral("*.sql")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The paths are sorted so the hash does not depend on directory order. Both path and contents
    // are hashed, so a rename also changes it. Unreadable files are skipped, and the first 12 hex
    // digits of the SHA-1 are kept.
    files.sort();
    for (const QString& f : files) {
        QFile in(f);
        if (in.open(QIODevice::ReadOnly)) {
            h.addData(f.toUtf8());
            h.addData(in.readAll());
        }
    }
    return h.result().toHex().left(12);
}

} // namespace

QString TestDb::templateFile(Kind kind, bool demo, QString* error)
{
    const QString dir = QStringLiteral(DISPATCHER_BUILD_DIR) + QStringLiteral("/testdb");
    QDir().mkpath(dir);
    const QString base = (kind == Kind::Station ? QStringLiteral("station") : QStringLiteral("reports"))
                         + (demo ? QStringLiteral("-demo-") : QStringLiteral("-")) + QString::fromLatin1(schemaHash());
    const QString file = dir + QLatin1Char('/') + base + QStringLiteral(".fdb");

    QLockFile lock(dir + QLatin1Char('/') + base + QStringLiteral(".lock"));
    // A stale time of 0 means the lock is never taken over as stale. tryLock waits up to ten
    // minutes for a process that is building the same template.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(600000)) {
        *error = QStringLiteral("cannot lock ") + lock.fileName();
        return {};
    }
    // Once the lock is held, an existing file is complete, because only a successful build renames
    // into that name.
    if (QFileInfo::exists(file))
        return file;

    const QString partial = file + QStringLiteral(".partial");
    QString err = createDatabase(partial);
    QStringList scripts;
    if (kind == Kind::Station) {
        scripts << QStringLiteral("db/station.sql");
        if (demo)
            scripts << QStringLiteral("db/demo/station_demo.sql");
    } else {
        scripts << QStringLiteral("db/reports.sql");
        if (demo)
            scripts << QStringLiteral("db/demo/reports_demo.sql");
    }
    // Scripts run in order. The first error stops the build and is prefixed with its script's
    // path.
    for (const QString& s : scripts) {
        if (!err.isEmpty())
            break;
        err = runFile(s, partial);
        if (!err.isEmpty())
            err = s + QStringLiteral(": ") + err;
    }
    if (!err.isEmpty()) {
        QFile::remove(partial);
        *error = err;
        return {};
    }
    QFile::rename(partial, file);
    return file;
}

// On failure path_ stays empty, so ok() is false and error_ holds the reason.
TestDb::TestDb(Kind kind, bool demo) : dir_(std::make_unique<QTemporaryDir>())
{
    const QString tmpl = templateFile(kind, demo, &error_);
    if (tmpl.isEmpty())
        return;
    const QString target = dir_->filePath(kind == Kind::Station ? QStringLiteral("station.fdb")
                                                                : QStringLiteral("reports.fdb"));
    if (!QFile::copy(tmpl, target)) {
        error_ = QStringLiteral("cannot copy ") + tmpl;
        return;
    }
    // Read and write for everyone, so a server process running as another user can open and change
    // the copy.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                      | QFile::ReadOther | QFile::WriteOther);
    path_ = target;
}

QString TestDb::server()
{
    return qEnvironmentVariable("DISPATCHER_TEST_SERVER");
}

QString TestDb::serverPath() const
{
    if (server().isEmpty() || path_.isEmpty())
        return {};
    // The server runs as its own user: it needs to reach the folder and
    // write the file.
    QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return server() + QLatin1Char(':') + path_;
}

QString TestDb::runScript(const QString& sql) const
{
    // The file sits in the test's own folder with a unique name and is removed when f goes out of
    // scope. flush makes the text visible to isql while the file is still open.
    QTemporaryFile f(dir_->filePath(QStringLiteral("script-XXXXXX.sql")));
    f.setAutoRemove(true);
    if (!f.open())
        return QStringLiteral("cannot write a script file");
    f.write(sql.toUtf8());
    f.flush();
    return runFile(f.fileName(), path_);
}

void TestDb::writeStationIni(const QStringList& lines) const
{
    QFile f(dir_->filePath(QStringLiteral("station.ini")));
    // When the file cannot be opened, nothing is written and no error is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        for (const QString& l : lines)
            f.write(l.toUtf8() + "\n");
    }
}
