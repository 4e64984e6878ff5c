/*
 * A table model that keeps the result of one select in memory. load copies every row and records
 * the field names in upper case, so value finds fields by name regardless of case. Grid columns
 * map to fields through Column, which adds an optional display function, an alignment and an
 * editable flag. The flag takes effect only while a writer is set. setData turns blank text into
 * null, skips a value equal to the held one, asks the writer to store it, and updates the held row
 * only when the writer succeeds. An optional painter can override the colour and font roles per
 * row.
 */
#include "schedule/record_model.h"

#include <QSqlQuery>
#include <QTableView>
#include <QSqlRecord>

#include "db/row_editor.h"

// The key name is upper-cased to match the upper-cased names that load records.
TRecordModel::TRecordModel(QString keyField, QVector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), keyField_(keyField.toUpper()), columns_(std::move(columns))
{
}

bool TRecordModel::load(const QSqlDatabase& db, const QString& sql, const QVariantList& binds, QSqlError* error)
{
    QVector<Row> rows;
    QStringList fields;
    bool ok = false;
    {
        // The query is scoped to this block, so it is finished before the model reset begins.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        ok = exec(q, sql, binds, error);
        if (ok) {
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                fields << rec.fieldName(i).toUpper();
            while (q.next()) {
                Row r;
                r.values.reserve(fields.size());
                for (int i = 0; i < fields.size(); ++i) {
                    r.values << q.value(i);
                }
                rows << r;
            }
        }
    }
    beginResetModel();
    // On failure the rows are emptied but the previous field names are kept.
    rows_ = ok ? std::move(rows) : QVector<Row>();
    if (ok)
        fields_ = fields;
    endResetModel();
    return ok;
}

void TRecordModel::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

int TRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TRecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TRecordModel::value(int row, const QString& field) const
{
    if (row < 0 || row >= rows_.size())
        return {};
    // An unknown field, or a row shorter than the field list, gives a null QVariant.
    const int i = int(fields_.indexOf(field.toUpper()));
    return i < 0 ? QVariant() : rows_.at(row).values.value(i);
}

void TRecordModel::setValue(int row, const QString& field, const QVariant& v)
{
    const int i = int(fields_.indexOf(field.toUpper()));
    if (row < 0 || row >= rows_.size() || i < 0)
        return;
    rows_[row].values[i] = v;
    // The whole row is signalled because a calculated column may depend on any field.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TRecordModel::rowOfKey(int key) const
{
    // A linear scan; the first row with the key wins, and -1 means no match.
    for (int r = 0; r < rows_.size(); ++r)
        if (this->key(r) == key)
            return r;
    return -1;
}

int TRecordModel::columnOf(const QString& field) const
{
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QVariant TRecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Column& col = columns_.at(index.column());
    // The painter is asked first for these three roles; an invalid answer falls through to the
    // switch, which returns nothing for them.
    if (painter_ && (role == Qt::ForegroundRole || role == Qt::BackgroundRole || role == Qt::FontRole)) {
        const QVariant v = painter_(index.row(), role);
        if (v.isValid())
            return v;
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (col.show)
            return col.show(*this, index.row());
        return value(index.row(), col.field);
    case Qt::EditRole:
        // Editing starts from the stored value, e.g. 12.5 rather than the shown "12.50".
        return value(index.row(), col.field);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(col.align);
    default:
        return {};
    }
}

QVariant TRecordModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return columns_.at(section).caption;
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags TRecordModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A column marked editable stays read-only until a writer is set.
    if (index.isValid() && columns_.at(index.column()).editable && writer_)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TRecordModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !writer_)
        return false;
    const Column& col = columns_.at(index.column());
    if (!col.editable)
        return false;
    QVariant v = value;
    // Blank text becomes null, so clearing a cell writes NULL.
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        v = QVariant();
    // An unchanged value reports success without calling the writer.
    if (TRowEditor::sameValue(this->value(index.row(), col.field), v))
        return true;
    if (!writer_(index.row(), col.field, v))
        return false;
    // v may have been changed by the writer, so the row keeps what was stored.
    setValue(index.row(), col.field, v);
    return true;
}

QVariant MoneyText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    // Always two decimals, e.g. 3 becomes "3.00".
    return QString::number(v.toDouble(), 'f', 2);
}

