#pragma once

#include "db/data_table.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <vector>

// What a report run reads: tables of rows, single records, named texts the
// screen sets before the run ("MCashier", "MDat"), and the functions the screen
// answers (ROUND_2, RETSTRSUM). Field names ignore letter case.
namespace rpt {

using DataTable = ::DataTable;

using UserFunction = std::function<QVariant(const QVariantList& args)>;
// Produces a detail table for one row of its master table (re-queried per row).
using DetailProvider = std::function<bool(const DataTable& master, int row, DataTable* out, QString* error)>;

class ReportData {
public:
    // A table walked by a row band of the same name.
    void setTable(const QString& name, DataTable t);
    // A single record whose fields any band may read ("sheet", "setting").
    void setRecord(const QString& name, DataTable oneRow);
    // A detail table re-read for each row of its master band.
    void setDetail(const QString& name, DetailProvider p);
    void setText(const QString& name, const QString& value);
    void setFunction(const QString& name, UserFunction f);

    const DataTable* table(const QString& name) const;
    const DataTable* record(const QString& name) const;
    const DetailProvider* detail(const QString& name) const;
    // Records in the order they were set (unqualified names are looked up in this order).
    const QStringList& recordNames() const { return recordOrder_; }
    bool text(const QString& name, QString* out) const;
    const UserFunction* function(const QString& name) const;

private:
    QHash<QString, DataTable> tables_;
    QHash<QString, DataTable> records_;
    QStringList recordOrder_;
    QHash<QString, DetailProvider> details_;
    QHash<QString, QString> texts_;
    QHash<QString, UserFunction> functions_;
};

} // namespace rpt
