// The lists of the seat reservation screen: trips of the date, destinations
// and the reservations of a code.
#include "tickets/fm_bron_seat.h"

#include <QApplication>

namespace {

// Returns the entry at position section in names, or an empty string when section is negative or
// past the end; for example, section 2 of the trip list gives "Марка машины".
QString header(int section, std::initializer_list<const char*> names)
{
    int i = 0;
    for (const char* n : names) {
        if (i++ == section)
            return QString::fromUtf8(n);
    }
    return {};
}

} // namespace

// --- trip list ------------------------------------------------------------------

int TBronTripModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(rows_.size()); }
// The table is flat: under a valid parent index there are no rows and no columns.
int TBronTripModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : ColumnCount; }

QVariant TBronTripModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const TBronTripRow& r = rows_.at(index.row());
    // Columns from ColSeat onward hold numbers and are right-aligned. This is checked before the
    // display-role filter so it applies to every row.
    if (role == Qt::TextAlignmentRole && index.column() >= ColSeat)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColNomer: return r.Nomer;
    // A trip with no valid departure time shows an empty cell rather than a formatted null time.
    case ColTimeDept: return r.TimeDept.isValid() ? r.TimeDept.toString(QStringLiteral("HH:mm")) : QString();
    case ColNMarkBus: return r.NMarkBus;
    case ColSeat: return r.Seat;
    case ColFreeSeat: return r.FreeSeat;
    // Money is shown with exactly two decimals: 125.5 becomes "125.50" and 0 becomes "0.00".
    case ColPrice: return QString::number(r.Price, 'f', 2);
    case ColAddKomis: return QString::number(r.AddKomis, 'f', 2);
    default: return {};
    }
}

QVariant TBronTripModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    // The seven names follow the Column enum one to one, so ColAddKomis appears under "Предварит".
    return header(section, {"Номер", "Вр отправл", "Марка машины", "Вмес-ть", "К-во св мест", "Стоим билета",
                            "Предварит"});
}

void TBronTripModel::setRows(QVector<TBronTripRow> rows)
{
    // A full reset makes attached views drop their indexes and selection, because the new rows may
    // differ in count and order.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// --- station list ---------------------------------------------------------------

int TBronStationModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(rows_.size()); }
// A single column holding the station name. The Station id is not displayed and is reached through
// rows().
int TBronStationModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : 1; }

QVariant TBronStationModel::data(const QModelIndex& index, int role) const
{
    // Only the display role is answered, so the picker gets default alignment and colours.
    if (!index.isValid() || index.row() >= rows_.size() || role != Qt::DisplayRole)
        return {};
    return rows_.at(index.row()).Name;
}

QVariant TBronStationModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Only section 0 has a caption. Other sections and vertical headers fall back to the base
    // class.
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return QStringLiteral("Наименование");
    return QAbstractTableModel::headerData(section, o, role);
}

void TBronStationModel::setRows(QVector<Row> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// --- reservation list -----------------------------------------------------------

int TBronListModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(rows_.size()); }
int TBronListModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : ColumnCount; }

QVariant TBronListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const TBronRow& r = rows_.at(index.row());
    // A row whose Seat is 0 is drawn in the palette's Mid colour, and its other roles fall through
    // to the display handling below.
    if (role == Qt::ForegroundRole && r.Seat == 0)
        return QApplication::palette().color(QPalette::Mid);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColSeat: return r.Seat;
    // Timestamps appear as day.month.two-digit-year with hours and minutes; an invalid value gives
    // an empty cell.
    case ColDat: return r.Dat.isValid() ? r.Dat.toString(QStringLiteral("dd.MM.yy HH:mm")) : QString();
    case ColNDisp: return r.NDisp;
    case ColDatOut: return r.DatOut.isValid() ? r.DatOut.toString(QStringLiteral("dd.MM.yy")) : QString();
    case ColTimeDep: return r.TimeDep.isValid() ? r.TimeDep.toString(QStringLiteral("HH:mm")) : QString();
    case ColNomer: return r.Nomer;
    case ColNRoute: return r.NRoute;
    case ColNToSt: return r.NToSt;
    default: return {};
    }
}

QVariant TBronListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    // The eight captions follow the Column enum order, from ColSeat to ColNToSt.
    return header(section, {"Место", "Когда", "Кто бронировал", "Дата отпр", "Время отпр", "Рейс", "Маршрут",
                            "До станции"});
}

// This reset lets DBGBron drop its current index; loadBronList sets a new one afterwards.
void TBronListModel::setRows(QVector<TBronRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}
