#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <vector>

class QSqlQuery;

// What a report run reads: tables of rows, single records, named texts the
// screen sets before the run ("MCashier", "MDat"), and the functions the screen
// answers (ROUND_2, RETSTRSUM). Field names ignore letter case.
namespace rpt {

class DataTable {
public:
    DataTable() = default;
    explicit DataTable(const QStringList& fields);

    // Every row of an executed query; the column names as the driver gives them.
    static DataTable fromQuery(QSqlQuery& q);
    // One row from name/value pairs.
    static DataTable record(const QVector<QPair<QString, QVariant>>& values);

    const QStringList& fields() const { return fields_; }
    int indexOf(const QString& field) const { return index_.value(field.toLower(), -1); }
    bool hasField(const QString& field) const { return indexOf(field) >= 0; }
    int size() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }

    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& field) const { return value(row, indexOf(field)); }
    // Adds a column (null in every row); its index, or the existing one's.
    int addField(const QString& field);
    void set(int row, const QString& field, const QVariant& v);
    void set(int row, int column, const QVariant& v);
    // Appends a row of nulls; its index.
    int addRow();

private:
    QStringList fields_;
    QHash<QString, int> index_;
    std::vector<QVector<QVariant>> rows_;
};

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
