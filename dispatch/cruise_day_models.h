#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTime>
#include <QVector>

#include <functional>

#include "dispatch/cruise_day_db.h"

// The day list of the current schedule: one row per trip, read-only; rows are
// given new values in place after an edit.
class TDayListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColTimeDep, ColNomer, ColNameRoute, ColInfTransit, ColTimeObr, ColTimeFact, ColStatus, ColPr,
                  ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void setRows(QVector<TDayRow> rows);
    const QVector<TDayRow>& rows() const { return rows_; }
    const TDayRow& row(int i) const { return rows_.at(i); }
    // The row of `trip`, or -1.
    int rowOfTrip(int trip) const;
    // Changes row `i` through `edit` and repaints it.
    void editRow(int i, const std::function<void(TDayRow&)>& edit);
    // Stable sort by departure time of day.
    void sortByDeparture();

    // The text colour a row takes; `selected` for the current, highlighted row.
    static QColor rowColor(const TDayRow& r, bool selected);

private:
    QVector<TDayRow> rows_;
};

// Paints the day list's rows in their colours, also while selected.
class TDayListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// One stop of the stops pane with its fares.
struct TStopRow {
    int St = 0;
    QString Name;
    int Ord = 0;
    QTime InTime;
    QTime ParkingTime;
    QTime OutTime;
    double Tarif = 0;
    double AddKomis = 0;
};

class TStopsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName, ColIn, ColParking, ColOut, ColTarif, ColAddKomis, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void setRows(QVector<TStopRow> rows);
    const QVector<TStopRow>& rows() const { return rows_; }

private:
    QVector<TStopRow> rows_;
};
