/*
 * Holds the named inputs of a report run in hash maps keyed by the lowered name, so every lookup
 * ignores letter case. Each setter replaces any earlier entry of the same name, and the getters
 * return pointers into the maps, null for an unknown name.
 */
#include "reports/report_data.h"


namespace rpt {

void ReportData::setTable(const QString& name, DataTable t)
{
    tables_.insert(name.toLower(), std::move(t));
}

void ReportData::setRecord(const QString& name, DataTable oneRow)
{
    const QString key = name.toLower();
    // Only a new name is appended to the order, so replacing a record keeps its first position for
    // unqualified lookups.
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
