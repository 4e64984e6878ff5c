#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlQuery;

// One row of one table as a workstation read it, edited in memory and saved
// column by column, so that nothing another workstation changed meanwhile is
// overwritten blindly.
//
// Saving writes only the columns changed since the row was read, each guarded
// by "col IS NOT DISTINCT FROM <value read>", in one short transaction that is
// committed at once:
//   Done       the changes are stored; the values read are now the saved ones;
//   Unchanged  nothing to write;
//   Conflict   another workstation changed one of those columns (or removed
//              the row): nothing was written; read the row again and let the
//              user decide;
//   Failed     a database error (in *error); nothing was written.
// A write that waited for another workstation's uncommitted change of the
// row ends in an update conflict once that change commits; the guards make a
// second try safe, so it is tried once more.
//
//   TRowEditor row("CARRIER", "CARRIER", {"NAME", "KOD", "ADRES"});
//   row.read(dm.DBTrans(), key);  row.set(1, code);  row.save(dm.DbWrTrans(), &err);
class TRowEditor {
public:
    enum class Save { Done, Unchanged, Conflict, Failed };

    // The table, its key column and the columns edited (names the program
    // gives, never typed text); column numbers are positions in `columns`.
    TRowEditor(QString table, QString keyColumn, QStringList columns);

    // Reads the row with key `key`; false when there is none (the editor is
    // then closed) or on a database error.
    bool read(const QSqlDatabase& db, qint64 key, QSqlError* error = nullptr);
    // Takes the row from a caller's own select: the key and the columns'
    // values in the order of `columns` (texts blank-only become null).
    void load(qint64 key, const QVariantList& values);
    // Takes the row from the current record of a query whose columns carry
    // the edited columns' names.
    void load(qint64 key, const QSqlQuery& q);
    void close();

    bool isOpen() const { return key_ != 0; }
    qint64 key() const { return key_; }
    const QString& table() const { return table_; }
    const QStringList& columns() const { return columns_; }
    int column(const QString& name) const { return int(columns_.indexOf(name.toUpper())); }

    QVariant value(int c) const { return cur_.value(c); }
    QVariant value(const QString& name) const { return value(column(name)); }
    QVariant readValue(int c) const { return org_.value(c); }
    // Empty texts are kept as null.
    void set(int c, const QVariant& v);
    void set(const QString& name, const QVariant& v) { set(column(name), v); }
    bool isDirty() const;
    bool isDirty(int c) const;
    // Forgets the unsaved changes.
    void revert() { cur_ = org_; }

    Save save(const QSqlDatabase& write, QSqlError* error = nullptr);

    // Null and empty compare equal to each other only; other values as QVariant.
    static bool sameValue(const QVariant& a, const QVariant& b);
    // An update conflict or deadlock from waiting on another transaction.
    static bool isUpdateConflict(const QSqlError& e);

private:
    QString table_;
    QString keyColumn_;
    QStringList columns_;
    qint64 key_ = 0;
    QVector<QVariant> cur_;
    QVector<QVariant> org_;
};
