#include "reports/report_data.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace rpt {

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
    if (row < 0 || row >= size() || column < 0 || column >= fields_.size())
        return QVariant();
    return rows_[row].value(column);
}

int DataTable::addField(const QString& field)
{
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

void ReportData::setTable(const QString& name, DataTable t)
{
    tables_.insert(name.toLower(), std::move(t));
}

void ReportData::setRecord(const QString& name, DataTable oneRow)
{
    const QString key = name.toLower();
    if (!records_.contains(key))
        recordOrder_ << key;
    records_.insert(key, std::move(oneRow));
}

void ReportData::setDetail(const QString& name, DetailProvider p)
{
    details_.insert(name.toLower(), std::move(p));
}

void ReportData::setText(const QString& name, const QString& value)
{
    texts_.insert(name.toLower(), value);
}

void ReportData::setFunction(const QString& name, UserFunction f)
{
    functions_.insert(name.toLower(), std::move(f));
}

const DataTable* ReportData::table(const QString& name) const
{
    auto it = tables_.constFind(name.toLower());
    return it == tables_.cend() ? nullptr : &it.value();
}

const DataTable* ReportData::record(const QString& name) const
{
    auto it = records_.constFind(name.toLower());
    return it == records_.cend() ? nullptr : &it.value();
}

const DetailProvider* ReportData::detail(const QString& name) const
{
    auto it = details_.constFind(name.toLower());
    return it == details_.cend() ? nullptr : &it.value();
}

bool ReportData::text(const QString& name, QString* out) const
{
    auto it = texts_.constFind(name.toLower());
    if (it == texts_.cend())
        return false;
    *out = it.value();
    return true;
}

const UserFunction* ReportData::function(const QString& name) const
{
    auto it = functions_.constFind(name.toLower());
    return it == functions_.cend() ? nullptr : &it.value();
}

} // namespace rpt
