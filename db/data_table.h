#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <vector>

class QSqlQuery;

// Rows read from the database, kept as values: the columns by name (letter
// case ignored) and the rows in order. Printed documents read their data
// from such tables.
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
