#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <initializer_list>

class QTableView;

#include "db/sql.h"

// The rows of one select held in memory for a grid of the reference books:
// every column of the select by name, the grid's columns picked from them or
// calculated. Editable columns hand a changed value to the screen's writer,
// which posts it and says whether the row keeps it.
class TRecordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        QVariantList values;   // in the order of fields()
    };
    struct Column {
        QString caption;
        QString field;                                   // shown as is when `show` is empty
        std::function<QVariant(const TRecordModel&, int row)> show = {};
        bool editable = false;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    };
    // (row, field, value) -> whether the value was stored; the writer may
    // change the value to the one it stored.
    using Writer = std::function<bool(int row, const QString& field, QVariant& value)>;
    using Painter = std::function<QVariant(int row, int role)>;

    TRecordModel(QString keyField, QVector<Column> columns, QObject* parent = nullptr);

    // Replaces the rows with those of `sql` (one statement); false on a
    // database error (the model is then empty and *error set).
    bool load(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {}, QSqlError* error = nullptr);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    const QStringList& fields() const { return fields_; }
    QVariant value(int row, const QString& field) const;
    QString text(int row, const QString& field) const { return value(row, field).toString(); }
    // Writes a value into the held row only (after the database has it).
    void setValue(int row, const QString& field, const QVariant& v);
    int key(int row) const { return value(row, keyField_).toInt(); }
    int rowOfKey(int key) const;
    int columnOf(const QString& field) const;
    const Column& column(int c) const { return columns_.at(c); }

    void setWriter(Writer w) { writer_ = std::move(w); }
    void setPainter(Painter p) { painter_ = std::move(p); }

private:
    QString keyField_;
    QVector<Column> columns_;
    QStringList fields_;
    QVector<Row> rows_;
    Writer writer_;
    Painter painter_;
};

// Amounts with two decimals; null shown empty.
QVariant MoneyText(const QVariant& v);
