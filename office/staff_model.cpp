/*
 * Staff list model. load runs one query that joins CASHIER to CHECKOUT and replaces every row.
 * setData trims and cuts an edit to the column width, hands it to the saver and changes the row
 * only after the saver succeeds. rowOf finds a row by its cashier key, so a row can be located
 * again after a reload.
 */
#include "office/staff_model.h"

#include <QApplication>
#include <QPalette>
#include <QSqlQuery>

#include "db/sql.h"
#include "util/utils.h"

TStaffModel::TStaffModel(QObject* parent) : QAbstractTableModel(parent) {}

int TStaffModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TStaffModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TStaffModel::data(const QModelIndex& index, int role) const
{
    const TStaffRow* r = index.isValid() ? row(index.row()) : nullptr;
    if (!r)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        // Display, edit and tooltip show the same text; every column other than ColKodSt shows the
        // name.
        return index.column() == ColKodSt ? r->KodSt : r->Name;
    case Qt::BackgroundRole:
        // Staff who have left are drawn in the menu colour.
        if (r->fired())
            return QApplication::palette().color(QPalette::Window);
        return {};
    default:
        return {};
    }
}

QVariant TStaffModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    return section == ColKodSt ? QStringLiteral("Код автостанции") : QStringLiteral("Имя");
}

Qt::ItemFlags TStaffModel::flags(const QModelIndex& index) const
{
    // Every valid cell is editable; an invalid index keeps only the base flags.
    return QAbstractTableModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool TStaffModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TStaffRow* r = index.isValid() && index.row() < rows_.size() ? &rows_[index.row()] : nullptr;
    if (!r || role != Qt::EditRole)
        return false;
    // The widths of CASHIER.KOD_ST and NAME.
    const QString text = value.toString().trimmed().left(index.column() == ColKodSt ? 7 : 50);
    QString& cell = index.column() == ColKodSt ? r->KodSt : r->Name;
    // An unchanged value returns false without calling the saver, so closing an editor on the same
    // text runs no statement.
    if (text == cell)
        return false;
    // A staff member without a name is not stored.
    if (index.column() == ColName && text.isEmpty())
        return false;
    // With no saver, or when the saver refuses, the row keeps its old text and no dataChanged is
    // sent; the cell is written only after the store.
    if (!saver_ || !saver_(*r, index.column(), text))
        return false;
    cell = text;
    emit dataChanged(index, index);
    return true;
}

bool TStaffModel::load(const QSqlDatabase& db, const QString& fragment, TStaffStatus status)
{
    QString sql = QStringLiteral(
        "SELECT C.CASHIER, C.NOMER, C.NAME, C.KOD, C.KOD_ST, C.KASSA, C.DISP, C.ADM, C.BUH, C.MANAGER,\n"
        "  C.FIRED, C.IN_WORK, C.CHECKOUT, K.NAME AS NCHECKOUT,\n"
        "  CASE WHEN C.PSW IS NULL THEN 0 ELSE 1 END AS HAS_PSW\n"
        "FROM CASHIER C LEFT JOIN CHECKOUT K ON K.CHECKOUT = C.CHECKOUT\n"
        "WHERE (LOWER(C.NAME) LIKE CAST(? AS VARCHAR(200)))");
    // Working also takes rows whose FIRED is null; All adds no condition.
    if (status == TStaffStatus::Working)
        sql += QStringLiteral(" AND ((C.FIRED IS NULL) OR (C.FIRED = 'F'))");
    else if (status == TStaffStatus::Fired)
        sql += QStringLiteral(" AND ((C.FIRED IS NOT NULL) AND (C.FIRED = 'T'))");
    sql += QStringLiteral("\nORDER BY C.CASHIER");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The fragment is trimmed, lowered and wrapped in %, so an empty fragment gives "%%" and
    // matches every name that is not null.
    const bool ok = exec(q, sql, {QLatin1Char('%') + fragment.trimmed().toLower() + QLatin1Char('%')});
    QVector<TStaffRow> rows;
    // When the statement fails the loop never runs, so the model is reset to an empty list and
    // false is returned.
    while (ok && q.next()) {
        TStaffRow r;
        r.Cashier = q.value(0).toInt();
        r.Nomer = TrimmedText(q.value(1));
        r.Name = TrimmedText(q.value(2));
        r.Kod = TrimmedText(q.value(3));
        r.KodSt = TrimmedText(q.value(4));
        r.Kassa = TrimmedText(q.value(5));
        r.Disp = TrimmedText(q.value(6));
        r.Adm = TrimmedText(q.value(7));
        r.Buh = TrimmedText(q.value(8));
        r.Manager = TrimmedText(q.value(9));
        r.Fired = TrimmedText(q.value(10));
        r.InWork = TrimmedText(q.value(11));
        // Kept as a QVariant so that a null desk stays distinct from key 0.
        r.Checkout = q.value(12);
        r.CheckoutName = TrimmedText(q.value(13));
        // Only whether PSW is null is selected; the column's value is never read.
        r.HasPassword = q.value(14).toInt() != 0;
        rows << r;
    }
    // The reset invalidates any index held before the load; rowOf can find a row by its key
    // afterwards.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return ok;
}

int TStaffModel::rowOf(int cashier) const
{
    // Linear search; -1 when the key is not in the loaded list, for example when the filter left
    // it out.
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].Cashier == cashier)
            return i;
    return -1;
}
