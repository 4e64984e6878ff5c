#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Throwaway Firebird databases for tests, made from the schema scripts under
// db/. The schema is run once per build (per script contents) into a template
// file; each test gets a copy of it in its own temporary folder.
class TestDb {
public:
    enum class Kind { Station, Reports };

    // A fresh copy of the template; `demo` adds the demo data.
    explicit TestDb(Kind kind = Kind::Station, bool demo = false);

    bool ok() const { return !path_.isEmpty(); }
    QString error() const { return error_; }
    QString path() const { return path_; }     // plain file path (embedded)
    QString dir() const { return dir_->path(); }

    // "host:/path" for the server named by DISPATCHER_TEST_SERVER; the file
    // is made readable by the server first. Empty when no server is set.
    QString serverPath() const;
    static QString server();   // DISPATCHER_TEST_SERVER, empty when unset

    // Runs an SQL script text through isql (for seeding in tests that need
    // DDL or many rows); returns isql's error output, empty on success.
    QString runScript(const QString& sql) const;

    // Writes station.ini into dir() with the given lines.
    void writeStationIni(const QStringList& lines) const;

    // The template file for a kind, built when missing; empty on failure
    // with the reason in *error.
    static QString templateFile(Kind kind, bool demo, QString* error);

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
    QString error_;
};
