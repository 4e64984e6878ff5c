/*
 * Implements a read-only table model over a DataTable. Each Column maps a grid column to a field
 * name and a Format. data() looks the cell value up by row and field and turns it into text
 * through Shown. An optional painter set by the screen gets the first say on every role.
 */
#include "ui/common/table_model.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

TTableModel::TTableModel(QVector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns))
{
}

void TTableModel::setRows(DataTable rows)
{
    // A model reset rather than row inserts: attached views drop every old index and reread all
    // rows once endResetModel runs.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// A table has no children, so a valid parent gets 0 rows.
int TTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.size(); }

int TTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QString TTableModel::Shown(const QVariant& v, Format f)
{
    if (v.isNull())
        return QString();
    switch (f) {
    case Format::Date: {
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yy")) : QString();
    }
    case Format::Time: {
        const QTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
        // Midnight counts as no time and shows empty; for a QDateTime only its time part is used.
        return t.isValid() && t != QTime(0, 0) ? t.toString(QStringLiteral("HH:mm")) : QString();
    }
    case Format::Money: {
        // Values held as exact decimal text stay as they are.
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        return QString::number(v.toDouble(), 'f', 2);
    }
    case Format::Number:
    case Format::Text:
        break;
    }
    return v.toString().trimmed();
}

QVariant TTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_.size())
        return {};
    const Column& c = columns_.at(index.column());
    if (painter_) {
        // The painter sees the whole row set and the row number. Any valid value it returns
        // overrides the column's own text or alignment; an invalid one falls through to the
        // defaults below.
        const QVariant painted = painter_(rows_, index.row(), role);
        if (painted.isValid())
            return painted;
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return Shown(rows_.value(index.row(), c.field), c.format);
    if (role == Qt::TextAlignmentRole && (c.format == Format::Money || c.format == Format::Number))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Only horizontal captions come from the columns; vertical headers and other roles are left to
    // the base class.
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
        return columns_.at(section).caption;
    return QAbstractTableModel::headerData(section, o, role);
}
