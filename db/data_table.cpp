/*
 * Holds query results as a list of field names, a lower-cased name-to-index hash and rows of
 * QVariant; every column addition widens the existing rows so each row stays as long as the field
 * list.
 */
#include "db/data_table.h"

#include <QSqlQuery>
#include <QSqlRecord>

DataTable::DataTable(const QStringList& fields)
{
    for (const QString& f : fields)
        addField(f);
}

DataTable DataTable::fromQuery(QSqlQuery& q)
{
    DataTable t;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        t.addField(rec.fieldName(i));
    // Each row is sized to the record's column count and filled by position.
    const int n = rec.count();
    while (q.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i);
        t.rows_.push_back(std::move(row));
    }
    return t;
}

DataTable DataTable::record(const QVector<QPair<QString, QVariant>>& values)
{
    DataTable t;
    const int r = t.addRow();
    for (const auto& [name, value] : values)
        t.set(r, t.addField(name), value);
    return t;
}

QVariant DataTable::value(int row, int column) const
{
    // Out-of-range rows or columns, including -1 from an unknown field name, give a null QVariant
    // instead of failing.
    if (row < 0 || row >= size() || column < 0 || column >= fields_.size())
        return QVariant();
    return rows_[row].value(column);
}

int DataTable::addField(const QString& field)
{
    // A field already present in any letter case returns its index; "Name" after "NAME" adds
    // nothing.
    const int existing = indexOf(field);
    if (existing >= 0)
        return existing;
    fields_ << field;
    const int index = fields_.size() - 1;
    index_.insert(field.toLower(), index);
    for (auto& row : rows_)
        row.resize(fields_.size());
    return index;
}

void DataTable::set(int row, const QString& field, const QVariant& v)
{
    set(row, addField(field), v);
}

void DataTable::set(int row, int column, const QVariant& v)
{
    if (row < 0 || row >= size() || column < 0 || column >= fields_.size())
        return;
    rows_[row][column] = v;
}

int DataTable::addRow()
{
    rows_.emplace_back(fields_.size());
    return size() - 1;
}
