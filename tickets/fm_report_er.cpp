/*
 * Runs the print-error log window. TReportErModel runs one SELECT over REPORT_ER joined to
 * CASHIER, collects every row into a local vector and swaps it in under a model reset.
 * TFmReport_Er decides what that SELECT gets: Select builds the WHERE text and its bind list from
 * the date period, the cashier and the desk, while LoadTicket passes a fixed KOD 1 condition for
 * one ticket. The pick and clear methods keep each read-only field's text and its cashier_ or
 * checkout_ condition in step, and formKeyPress sends F2 and Esc in those two fields to them.
 */
#include "tickets/fm_report_er.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "db/sql.h"
#include "ui/common/entry_fields.h"
#include "ui/common/grid.h"
#include "ui/common/pickers.h"
#include "util/utils.h"

// --- the list ------------------------------------------------------------------

TReportErModel::TReportErModel(QObject* parent) : QAbstractTableModel(parent) {}

// The table is flat: only the invisible root has rows, so any valid parent index reports zero rows
// and zero columns.
int TReportErModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TReportErModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TReportErModel::data(const QModelIndex& index, int role) const
{
    // Display and tooltip roles get the same text, and a row past the end of rows_ yields an empty
    // value instead of reading out of range.
    if (!index.isValid() || index.row() >= rows_.size() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const TReportErRow& r = rows_.at(index.row());
    switch (index.column()) {
    case ColDat:
        // A NULL or unparsable DAT arrives as an invalid QDateTime and is shown as an empty cell.
        return r.Dat.isValid() ? r.Dat.toString(QStringLiteral("dd.MM.yy HH:mm")) : QString();
    case ColNameCashier:
        return r.NameCashier;
    case ColCheckout:
        // Checkout is kept as a QVariant so that a NULL desk shows blank, while desk 0 still shows
        // "0".
        return r.Checkout.isNull() ? QString() : r.Checkout.toString();
    case ColInf:
        return r.Inf;
    default:
        return {};
    }
}

QVariant TReportErModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Vertical headers and other roles fall back to the base class, which numbers the rows.
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    switch (section) {
    case ColDat:
        return QStringLiteral("Дата");
    case ColNameCashier:
        return QStringLiteral("Кассир");
    case ColCheckout:
        return QStringLiteral("Касса");
    case ColInf:
        return QStringLiteral("Информация");
    default:
        return {};
    }
}

bool TReportErModel::load(const QSqlDatabase& db, const QString& where, const QVariantList& binds)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // `where` is pasted between FROM and ORDER BY, so it must be empty or start with WHERE, and
    // its "?" are bound in order from `binds`. Sorting by date and then by key gives rows with the
    // same time a fixed order.
    const bool ok = exec(q,
                         QStringLiteral("SELECT R.REPORT_ER, R.DAT, C.NAME, R.CHECKOUT, R.INF, R.TICKET, R.KOD\n"
                                        "FROM REPORT_ER R LEFT JOIN CASHIER C ON C.CASHIER = R.CASHIER\n")
                             + where + QStringLiteral("\nORDER BY R.DAT, R.REPORT_ER"),
                         binds);
    // Rows go into a local vector first. When exec fails the loop never runs, so the model is
    // reset to empty and load returns false.
    QVector<TReportErRow> rows;
    while (ok && q.next())
        rows << TReportErRow{q.value(0).toInt(),   q.value(1).toDateTime(), TrimmedText(q.value(2)), q.value(3),
                             TrimmedText(q.value(4)), q.value(5).toInt(),     q.value(6).toInt()};
    // The reset brackets the swap so attached views drop every old index before the new rows
    // appear.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return ok;
}

// --- the window ----------------------------------------------------------------

TFmReport_Er::TFmReport_Er(TDmSt& dm, QWidget* parent) : TFmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FmReport_Er"));
    setWindowTitle(QStringLiteral("Журнал ошибок печати"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setEscCancels(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    // The period starts at today: the day one looks at first.
    const QDate today = QDate::currentDate();
    top->addWidget(new QLabel(QStringLiteral("С"), this));
    DtRep = new TDateField(today, this);
    DtRep->setObjectName(QStringLiteral("DtRep"));
    DtRep->setStatusTip(QStringLiteral("Укажите дату начала отчета"));
    top->addWidget(DtRep);
    top->addWidget(new QLabel(QStringLiteral("по"), this));
    DtRep1 = new TDateField(today, this);
    DtRep1->setObjectName(QStringLiteral("DtRep1"));
    DtRep1->setStatusTip(QStringLiteral("Укажите дату окончания отчета"));
    top->addWidget(DtRep1);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Кассир"), this));
    EdCashier = new QLineEdit(this);
    EdCashier->setObjectName(QStringLiteral("EdCashier"));
    EdCashier->setReadOnly(true);
    EdCashier->setStatusTip(QStringLiteral("Информация о кассире F2-выбор Esc - очистить"));
    TFmBase::setChoiceLine(EdCashier);
    top->addWidget(EdCashier, 2);
    top->addWidget(new QLabel(QStringLiteral("Касса"), this));
    EdCheckOut = new QLineEdit(this);
    EdCheckOut->setObjectName(QStringLiteral("EdCheckOut"));
    EdCheckOut->setReadOnly(true);
    EdCheckOut->setStatusTip(QStringLiteral("Enter - Отбор F2-Выбор кассы Esc - очистить"));
    TFmBase::setChoiceLine(EdCheckOut);
    top->addWidget(EdCheckOut, 1);

    list_ = new TReportErModel(this);
    DBGReport_Er = MakeGrid(this, "DBGReport_Er", QString(), list_);
    {
        QHeaderView* h = DBGReport_Er->horizontalHeader();
        // Widths are counted in digit advances so they scale with the font. Date at 16 digits fits
        // "dd.MM.yy HH:mm", which is 14 characters.
        const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
        h->resizeSection(TReportErModel::ColDat, digit * 16);
        h->resizeSection(TReportErModel::ColNameCashier, digit * 24);
        h->resizeSection(TReportErModel::ColCheckout, digit * 8);
        // The information column takes whatever width is left.
        h->setStretchLastSection(true);
    }
    outer->addWidget(DBGReport_Er, 1);

    auto* bar = new QStatusBar(this);
    outer->addWidget(bar);
    setStatusBar(bar);
    setEnterOrder({DtRep, DtRep1, EdCashier, EdCheckOut});
    resize(900, 520);
}

TFmReport_Er::~TFmReport_Er() = default;

void TFmReport_Er::ShowPrintErrors(TDmSt& dm, int ticket, QWidget* parent)
{
    // The window lives on the stack, and exec returns only after it is closed.
    TFmReport_Er fm(dm, parent);
    fm.LoadTicket(ticket);
    fm.exec();
}

void TFmReport_Er::LoadTicket(int ticket)
{
    // Ignores the period, cashier and desk fields and shows only the KOD 1 rows of this ticket.
    list_->load(dm_.DBTrans(), QStringLiteral("WHERE (R.KOD = 1) AND (R.TICKET = ?)"), {ticket});
}

void TFmReport_Er::Select()
{
    // The period is tested against CUR_DAT, not against the DAT the grid shows; BETWEEN includes
    // both ends.
    QString where = QStringLiteral("WHERE (R.CUR_DAT BETWEEN ? AND ?)");
    QVariantList binds{DtRep->date(), DtRep1->date()};
    // Each condition appends its "?" and its bind value together, so the binds stay in the same
    // order as the placeholders.
    if (cashier_ != 0) {
        where += QStringLiteral(" AND (R.CASHIER = ?)");
        binds << cashier_;
    }
    // The test is >= 0 rather than != 0 because desk 0 is a real desk, and only -1 means no
    // condition.
    if (checkout_ >= 0) {
        where += QStringLiteral(" AND (R.CHECKOUT = ?)");
        binds << checkout_;
    }
    list_->load(dm_.DBTrans(), where, binds);
}

void TFmReport_Er::PickCashier()
{
    const TPick p = Pick(TBook::Staff, dm_, this);
    // A key of 0 or below leaves the current cashier and its text as they were.
    if (p.key > 0) {
        cashier_ = p.key;
        EdCashier->setText(p.text);
    }
}

void TFmReport_Er::PickCheckOut()
{
    const TPick p = Pick(TBook::CashDesk, dm_, this);
    // For desks a key of 0 is taken only when the pick reports it as chosen. This lets desk 0 be
    // selected, while a pick that returns 0 without being chosen changes nothing.
    if (p.key > 0 || (p.chosen && p.key == 0)) {
        checkout_ = p.key;
        EdCheckOut->setText(p.text);
    }
}

void TFmReport_Er::ClearCashier()
{
    cashier_ = 0;
    EdCashier->clear();
}

void TFmReport_Er::ClearCheckOut()
{
    // The reset is to -1, not 0, because 0 would filter on desk 0.
    checkout_ = -1;
    EdCheckOut->clear();
}

bool TFmReport_Er::formKeyPress(QWidget* target, QKeyEvent* e)
{
    // Any modifier other than the keypad flag leaves the key unhandled, so Shift+F2 or Ctrl+Esc
    // pass through.
    if (e->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int key = e->key();
    if (target == EdCashier) {
        if (key == Qt::Key_F2) {
            PickCashier();
            return true;
        }
        if (key == Qt::Key_Escape) {
            ClearCashier();
            return true;
        }
    }
    if (target == EdCheckOut) {
        if (key == Qt::Key_F2) {
            PickCheckOut();
            return true;
        }
        if (key == Qt::Key_Escape) {
            ClearCheckOut();
            return true;
        }
    }
    // Returning false leaves every other key and target to the caller.
    return false;
}
