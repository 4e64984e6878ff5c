/*
 * Keeps one table row as two parallel value lists: what was read, and what the user has set since.
 * read() or either load() fills both lists. set() changes only the current list. isDirty()
 * compares the two column by column with sameValue(). save() writes only the columns that differ
 * and, once it is Done, makes the current values the read ones. close() empties both lists and
 * sets the key to 0, and a key of 0 is what isOpen() treats as no row.
 */
#include "db/row_editor.h"

#include <QLoggingCategory>
#include <QSqlQuery>
#include <QSqlRecord>

#include "db/sql.h"

Q_LOGGING_CATEGORY(lcRowEditor, "dispatcher.rows")

namespace {

// Turns a text that is empty or only blanks into null, so that "   " read from a column compares
// equal to a value the user cleared; any other value is kept as it is.
QVariant stored(QVariant v)
{
    // Flags and texts come back as stored; blanks only from CHAR columns.
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return QVariant();
    return v;
}

} // namespace

TRowEditor::TRowEditor(QString table, QString keyColumn, QStringList columns)
    : table_(std::move(table)), keyColumn_(std::move(keyColumn)), columns_(std::move(columns))
{
    // Names are upper-cased here because column() upper-cases the name it looks up; {"name"} and
    // column("NAME") both give 0.
    for (QString& c : columns_)
        c = c.toUpper();
    // Both lists have one slot per column from the start, so a column number indexes them until
    // the editor is destroyed.
    cur_.resize(columns_.size());
    org_.resize(columns_.size());
}

bool TRowEditor::read(const QSqlDatabase& db, qint64 key, QSqlError* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(columns_.join(QStringLiteral(", ")), table_, keyColumn_);
    // A missing row closes the editor in the same way as a failed statement, so a stale key is
    // never left open.
    if (!exec(q, sql, {key}, error) || !q.next()) {
        close();
        return false;
    }
    QVariantList values;
    for (int c = 0; c < columns_.size(); ++c)
        values << q.value(c);
    load(key, values);
    return true;
}

void TRowEditor::load(qint64 key, const QVariantList& values)
{
    key_ = key;
    for (int c = 0; c < columns_.size(); ++c)
        cur_[c] = stored(values.value(c));
    org_ = cur_;
}

void TRowEditor::load(qint64 key, const QSqlQuery& q)
{
    const QSqlRecord rec = q.record();
    QVariantList values;
    for (const QString& name : columns_)
        values << q.value(rec.indexOf(name));
    load(key, values);
}

void TRowEditor::close()
{
    key_ = 0;
    cur_.fill(QVariant());
    org_.fill(QVariant());
}

void TRowEditor::set(int c, const QVariant& v)
{
    if (c < 0 || c >= cur_.size())
        return;
    // Only an exactly empty text is nulled here; "  " is kept as set, unlike stored() on read.
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        cur_[c] = QVariant();
    else
        cur_[c] = v;
}

bool TRowEditor::isDirty(int c) const
{
    return c >= 0 && c < cur_.size() && !sameValue(cur_[c], org_[c]);
}

bool TRowEditor::isDirty() const
{
    for (int c = 0; c < cur_.size(); ++c) {
        if (isDirty(c))
            return true;
    }
    return false;
}

bool TRowEditor::sameValue(const QVariant& a, const QVariant& b)
{
    // A null equals only another null, so null against 0 or against "" counts as a change.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

bool TRowEditor::isUpdateConflict(const QSqlError& e)
{
    const QString t = e.databaseText() + e.driverText();
    return t.contains(QLatin1String("concurrent update")) || t.contains(QLatin1String("deadlock"));
}

TRowEditor::Save TRowEditor::save(const QSqlDatabase& write, QSqlError* error)
{
    if (!isOpen())
        return Save::Failed;
    QStringList sets;
    QStringList guards;
    QVariantList newValues;
    QVariantList oldValues;
    for (int c = 0; c < columns_.size(); ++c) {
        if (!isDirty(c))
            continue;
        sets << columns_[c] + QStringLiteral(" = ?");
        // IS NOT DISTINCT FROM also matches a column that was read as null, where "= ?" would
        // never match it.
        guards << QStringLiteral(" AND (%1 IS NOT DISTINCT FROM ?)").arg(columns_[c]);
        newValues << cur_[c];
        oldValues << org_[c];
    }
    if (sets.isEmpty())
        return Save::Unchanged;

    // The key goes into the text as a decimal. The values are bound as all new values first, then
    // all old ones, which is the order of the SET placeholders followed by the guard placeholders.
    const QString sql = QStringLiteral("UPDATE %1\nSET ").arg(table_) + sets.join(QStringLiteral(", "))
                        + QStringLiteral("\nWHERE (%1 = %2)").arg(keyColumn_, sqlKey(key_)) + guards.join(QString());
    // This loop runs at most twice, because a retry happens only when attempt is 0.
    for (int attempt = 0;; ++attempt) {
        Transaction tx(write);
        QSqlQuery q(write);
        QSqlError e;
        if (!exec(q, sql, newValues + oldValues, &e)) {
            q.clear();
            tx.rollback();
            if (attempt == 0 && isUpdateConflict(e))
                continue;
            if (error)
                *error = e;
            qCWarning(lcRowEditor).noquote() << "save of" << table_ << key_ << "failed";
            return Save::Failed;
        }
        const int affected = q.numRowsAffected();
        q.clear();
        // No row matched, so the key is gone or a guarded column no longer holds its read value;
        // the statement is rolled back.
        if (affected == 0) {
            tx.rollback();
            qCInfo(lcRowEditor) << table_ << key_ << "was changed elsewhere";
            return Save::Conflict;
        }
        if (!tx.commit()) {
            if (attempt == 0 && isUpdateConflict(tx.lastError()))
                continue;
            if (error)
                *error = tx.lastError();
            return Save::Failed;
        }
        break;
    }
    // The read values now equal the saved ones, so isDirty() is false until the next set().
    org_ = cur_;
    return Save::Done;
}
