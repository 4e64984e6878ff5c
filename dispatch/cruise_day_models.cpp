/*
 * Implements the Qt table models behind the day list and the stops grid, and the delegate that
 * colours the day list. Each model holds a plain vector of rows that setRows replaces as a whole
 * inside a model reset, so views drop every old index. data() maps each column enum to a row
 * field, with times formatted by TimeText and fares to two decimals. A day row's text colour comes
 * from rowColor, which both the ForegroundRole and the delegate use. editRow and sortByDeparture
 * change rows in place and tell the views.
 */
#include "dispatch/cruise_day_models.h"

#include <QBrush>
#include <QColor>

#include <algorithm>


namespace {

// Fixed two decimals, with no locale grouping: 12.5 gives "12.50" and 3 gives "3.00".
QString money(double v) { return QString::number(v, 'f', 2); }

} // namespace

// ------------------------------------------------------------------ day list

int TDayListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TDayListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TDayListModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Only horizontal display titles are custom; vertical headers and other roles keep the base
    // class default.
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    static const char* const titles[ColumnCount] = {
        "Время отправ", "№ рейса", "Наименование маршрута", "Инф", "Время приб", "Факт время отправ",
        "Статус вед", "Перрон",
    };
    // The titles are indexed by section with no range check, so section has to lie in
    // 0..ColumnCount-1.
    return QString::fromUtf8(titles[section]);
}

// The tests run in order, so the first match wins: a row with Trans 1 and Closed "T" is red. An
// invalid QColor means the row keeps the view's palette.
QColor TDayListModel::rowColor(const TDayRow& r, bool selected)
{
    if (r.Trans > 0)
        return QColor(Qt::red);
    if (r.Closed == QLatin1String("T"))
        return selected ? QColor(Qt::white) : QColor(Qt::blue);
    if (r.Reverse == QLatin1String("T"))
        return QColor(0, 255, 0);
    return {};
}

QVariant TDayListModel::data(const QModelIndex& index, int role) const
{
    // isValid already rules out negative rows; the size check covers indexes that outlived a
    // reset.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const TDayRow& r = rows_.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColTimeDep: return TimeText(r.TimeDep);
        case ColNomer: return r.Nomer;
        case ColNameRoute: return r.NameRoute;
        case ColInfTransit: return r.InfTransit;
        case ColTimeObr: return TimeText(r.TimeObr);
        case ColTimeFact: return TimeText(r.TimeFact);
        case ColStatus: return r.Status;
        // A zero value for Pr shows as an empty cell, not "0".
        case ColPr: return r.Pr == 0 ? QString() : QString::number(r.Pr);
        default: return {};
        }
    }
    // This role always uses the unselected colour. The delegate handles selected rows.
    if (role == Qt::ForegroundRole) {
        const QColor c = rowColor(r, false);
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case ColTimeDep:
        case ColTimeObr:
        case ColTimeFact:
        case ColPr:
        case ColStatus:
            return int(Qt::AlignCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

// The rows are moved in, and the reset around the swap makes views fetch everything again.
void TDayListModel::setRows(QVector<TDayRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// Linear scan that returns the first row whose Cruise matches.
int TDayListModel::rowOfTrip(int trip) const
{
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i].Cruise == trip)
            return i;
    }
    return -1;
}

void TDayListModel::editRow(int i, const std::function<void(TDayRow&)>& edit)
{
    // An index outside the list is ignored without a signal. dataChanged spans every column of the
    // row so the whole line repaints.
    if (i < 0 || i >= rows_.size())
        return;
    edit(rows_[i]);
    emit dataChanged(index(i, 0), index(i, ColumnCount - 1));
}

void TDayListModel::sortByDeparture()
{
    beginResetModel();
    // Rows with an invalid departure count as midnight and sort first. stable_sort keeps the load
    // order among rows with equal times.
    std::stable_sort(rows_.begin(), rows_.end(), [](const TDayRow& a, const TDayRow& b) {
        const int ta = a.TimeDep.isValid() ? a.TimeDep.msecsSinceStartOfDay() : 0;
        const int tb = b.TimeDep.isValid() ? b.TimeDep.msecsSinceStartOfDay() : 0;
        return ta < tb;
    });
    endResetModel();
}

void TDayListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base fills the option first, so only the colours are overridden afterwards.
    QStyledItemDelegate::initStyleOption(option, index);
    const auto* model = qobject_cast<const TDayListModel*>(index.model());
    // Other models and rows past the end keep the default style.
    if (!model || index.row() >= model->rows().size())
        return;
    const bool selected = option->state & QStyle::State_Selected;
    const QColor c = TDayListModel::rowColor(model->row(index.row()), selected);
    if (!c.isValid())
        return;
    // Setting HighlightedText too keeps the row's colour under the selection. With selected true,
    // closed rows get white so they stay readable on the highlight.
    option->palette.setColor(QPalette::Text, c);
    option->palette.setColor(QPalette::HighlightedText, c);
}

// --------------------------------------------------------------------- stops

int TStopsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TStopsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TStopsModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    static const char* const titles[ColumnCount] = {
        "Станция", "Прибытие", "Стоянка", "Отправление", "Стоим билета", "Стоим п/п билета",
    };
    // Same precondition as the day list titles: section has to be below ColumnCount.
    return QString::fromUtf8(titles[section]);
}

QVariant TStopsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const TStopRow& r = rows_.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColName: return r.Name;
        case ColIn: return TimeText(r.InTime);
        case ColParking: return TimeText(r.ParkingTime);
        case ColOut: return TimeText(r.OutTime);
        case ColTarif: return money(r.Tarif);
        case ColAddKomis: return money(r.AddKomis);
        default: return {};
        }
    }
    // Station names are left-aligned; times and money are right-aligned so the digits line up.
    if (role == Qt::TextAlignmentRole)
        return index.column() == ColName ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                         : int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void TStopsModel::setRows(QVector<TStopRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// ---------------------------------------------------------------- pick lists
