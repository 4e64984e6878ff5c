#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QVector>

#include <functional>

#include "db/data_table.h"

// A read-only grid over rows kept as values (a DataTable): the grid's
// columns name the fields they show and how a value is written ("dd.mm.yy",
// "HH:mm" with 00:00 empty, money with two decimals). Rows may be painted
// by the screen (a row colour).
class TTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Format { Text, Date, Time, Money, Number };
    struct Column {
        QString caption;
        QString field;
        Format format = Format::Text;
    };
    using Painter = std::function<QVariant(const DataTable& rows, int row, int role)>;

    explicit TTableModel(QVector<Column> columns, QObject* parent = nullptr);

    void setRows(DataTable rows);
    const DataTable& rows() const { return rows_; }
    QVariant value(int row, const QString& field) const { return rows_.value(row, field); }
    void setPainter(Painter p) { painter_ = std::move(p); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // The text a cell shows.
    static QString Shown(const QVariant& v, Format f);

private:
    QVector<Column> columns_;
    DataTable rows_;
    Painter painter_;
};
