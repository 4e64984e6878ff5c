#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// The station's one SETTING row, kept open for the whole run. Screens read its
// fields by name at the moment they need them; nothing copies them.
// The calculated field "NStation" is the name of the station STATION.
class SettingsRecord {
public:
    // Opens the record: inserts the default row when the table is empty, and
    // completes a null VAL_KOD to 1. `read` runs the selects, `write` the posts.
    bool open(const QSqlDatabase& read, const QSqlDatabase& write, QSqlError* error = nullptr);
    void close();
    bool isOpen() const { return open_; }

    // Re-reads the row (and NStation) from the database.
    bool refresh(QSqlError* error = nullptr);

    QVariant value(const QString& field) const;
    QString text(const QString& field) const { return value(field).toString(); }
    int integer(const QString& field, int fallback = 0) const;
    double number(const QString& field, double fallback = 0.0) const;
    // A one-letter flag: "T" is yes, anything else (null included) is no.
    bool flag(const QString& field) const { return text(field) == QLatin1String("T"); }
    bool isNull(const QString& field) const { return value(field).isNull(); }

    int key() const { return key_; }
    const QSqlRecord& record() const { return record_; }

    // Writes one stored field and commits at once; the record keeps the value.
    bool post(const QString& field, const QVariant& v, QSqlError* error = nullptr);

    // BAG_PROC read afresh from the database (null reads as 0).
    double BagProc() const;

    // The columns of the default row, in the order the insert names them.
    static const QStringList& insertColumns();

private:
    bool load(QSqlError* error);

    QSqlDatabase read_;
    QSqlDatabase write_;
    QSqlRecord record_;
    QString nStation_;
    int key_ = 0;
    bool open_ = false;
};
