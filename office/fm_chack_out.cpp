/*
 * Cash-desk picker: a table model over CHECKOUT rows (key, name, info) filtered by a name
 * fragment, and a modal grid where a desk is chosen, added, or has its name or info edited in
 * place. Grid edits reach the model's setData, which trims and truncates the text and calls the
 * saver the window installs. That saver updates only if the stored value still matches the old
 * one. A label beside the add field shows the current desk's key; it is cleared on each model
 * reset and refilled on selection changes.
 */
#include "office/fm_chack_out.h"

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
#include "app/messages.h"
#include "db/sql.h"

#include "ui/common/grid.h"
#include "util/utils.h"

namespace {

// Column lengths used for the edits' max length, for truncating grid edits and for the insert.
const int kNameLength = 20;   // CHECKOUT.NAME
const int kInfLength = 50;    // CHECKOUT.INF

} // namespace

// --- the list ------------------------------------------------------------------

TCashDeskModel::TCashDeskModel(QObject* parent) : QAbstractTableModel(parent) {}

// Flat table: a valid parent has no children.
int TCashDeskModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TCashDeskModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TCashDeskModel::data(const QModelIndex& index, int role) const
{
    const TCashDeskRow* r = index.isValid() ? row(index.row()) : nullptr;
    if (!r || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    // Display, edit and tooltip roles all give the same text; any column other than ColName is the
    // info.
    return index.column() == ColName ? r->Name : r->Inf;
}

QVariant TCashDeskModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    return section == ColName ? QStringLiteral("Касса") : QStringLiteral("Информация");
}

Qt::ItemFlags TCashDeskModel::flags(const QModelIndex& index) const
{
    // Every valid cell is editable in place.
    return QAbstractTableModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

// Returns false without writing when the trimmed, truncated text equals the cell, no saver is set,
// or the saver fails; the view then keeps the old text. Example: "  Desk 1  " over "Desk 1" trims
// to equal and writes nothing.
bool TCashDeskModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TCashDeskRow* r = index.isValid() && index.row() < rows_.size() ? &rows_[index.row()] : nullptr;
    if (!r || role != Qt::EditRole)
        return false;
    QString text = value.toString().trimmed();
    text.truncate(index.column() == ColName ? kNameLength : kInfLength);
    QString& cell = index.column() == ColName ? r->Name : r->Inf;
    if (text == cell || !saver_ || !saver_(*r, index.column(), text))
        return false;
    cell = text;
    emit dataChanged(index, index);
    return true;
}

bool TCashDeskModel::load(const QSqlDatabase& db, const QString& fragment)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const bool ok = exec(q,
                         QStringLiteral("SELECT CHECKOUT, NAME, INF FROM CHECKOUT\n"
                                        "WHERE (LOWER(NAME) LIKE CAST(? AS VARCHAR(200)))\n"
                                        "ORDER BY CHECKOUT"),
                         {QLatin1Char('%') + fragment.trimmed().toLower() + QLatin1Char('%')});
    QVector<TCashDeskRow> rows;
    // On a failed query no rows are read, yet the model is still reset to empty and false
    // returned.
    while (ok && q.next())
        rows << TCashDeskRow{q.value(0).toInt(), TrimmedText(q.value(1)), TrimmedText(q.value(2))};
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return ok;
}

int TCashDeskModel::rowOf(int checkout) const
{
    // Linear search; -1 when absent.
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].Checkout == checkout)
            return i;
    return -1;
}

// --- the window ----------------------------------------------------------------

TFmChackOut::TFmChackOut(TDmSt& dm, QWidget* parent) : TFmBase(parent), dm_(dm)
{
    // Builds the find and add fields, the key label, the grid and the status bar, then loads the
    // list and focuses the grid.
    setObjectName(QStringLiteral("FmChackOut"));
    setWindowTitle(QStringLiteral("Кассы"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("Найти"), this));
    EdFind = new QLineEdit(this);
    EdFind->setObjectName(QStringLiteral("EdFind"));
    EdFind->setMaxLength(kNameLength);
    EdFind->setStatusTip(QStringLiteral("Укажите фрагмент наименования и нажмите Enter F9-Добавить F10-ВЫХОД"));
    top->addWidget(EdFind, 1);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Добавить"), this));
    EdName = new QLineEdit(this);
    EdName->setObjectName(QStringLiteral("EdName"));
    EdName->setMaxLength(kNameLength);
    EdName->setStatusTip(QStringLiteral("Укажите информацию и нажмите Enter F8-Поиск F10-ВЫХОД"));
    top->addWidget(EdName, 1);
    top->addSpacing(12);
    DBTextCheckOut = new QLabel(this);
    DBTextCheckOut->setObjectName(QStringLiteral("DBTextCheckOut"));
    DBTextCheckOut->setFrameShape(QFrame::Panel);
    DBTextCheckOut->setFrameShadow(QFrame::Sunken);
    // Wide enough for eight zero digits.
    DBTextCheckOut->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8);
    DBTextCheckOut->setAlignment(Qt::AlignCenter);
    top->addWidget(DBTextCheckOut);

    list_ = new TCashDeskModel(this);
    list_->setSaver([this](const TCashDeskRow& r, int c, const QString& v) { return saveCell(r, c, v); });
    DBGCheckOut = MakePickGrid(this, "DBGCheckOut", list_,
                               QStringLiteral("DblClick или Enter - выбор Esc - отказаться F4 - удалить F8 - к полю "
                                              "найти F9 - к полю добавить"));
    AllowInPlaceEdit(DBGCheckOut);
    DBGCheckOut->setColumnWidth(TCashDeskModel::ColName, fontMetrics().horizontalAdvance(QLatin1Char('0')) * 24);
    outer->addWidget(DBGCheckOut, 1);
    connect(DBGCheckOut, &QTableView::doubleClicked, this, [this] { Choose(); });
    connect(DBGCheckOut->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const TCashDeskRow* r = CurrentRow();
        DBTextCheckOut->setText(r ? QString::number(r->Checkout) : QString());
    });
    // A reset invalidates the current row; LoadList's reselection refills the label, while an
    // empty list leaves it blank.
    connect(list_, &QAbstractItemModel::modelReset, this, [this] { DBTextCheckOut->clear(); });

    auto* bar = new QStatusBar(this);
    outer->addWidget(bar);
    setStatusBar(bar);
    // Every change of the find text reloads the list.
    connect(EdFind, &QLineEdit::textChanged, this, [this] { LoadList(); });

    resize(640, 480);
    LoadList();
    DBGCheckOut->setFocus(Qt::OtherFocusReason);
}

TFmChackOut::~TFmChackOut() = default;

TPick TFmChackOut::PickCashDesk(TDmSt& dm, QWidget* parent)
{
    // Modal; picked_ stays empty unless Choose ran.
    TFmChackOut fm(dm, parent);
    fm.exec();
    return fm.Picked();
}

const TCashDeskRow* TFmChackOut::CurrentRow() const { return list_->row(DBGCheckOut->currentIndex().row()); }

void TFmChackOut::setCurrent(int checkout)
{
    const int r = list_->rowOf(checkout);
    if (r >= 0)
        DBGCheckOut->setCurrentIndex(list_->index(r, TCashDeskModel::ColName));
}

void TFmChackOut::LoadList()
{
    const TCashDeskRow* cur = CurrentRow();
    // -1 stands for no current row. When rowOf finds no match, qMax falls back to the first row.
    const int keep = cur ? cur->Checkout : -1;
    list_->load(dm_.DBTrans(), EdFind->text());
    if (list_->rowCount() > 0)
        DBGCheckOut->setCurrentIndex(list_->index(qMax(0, list_->rowOf(keep)), TCashDeskModel::ColName));
}

// Refuses an empty name. Otherwise inserts in its own transaction and reads the new key from
// RETURNING. A missing key or a failed commit shows the query's error if it has one, else the
// transaction's.
void TFmChackOut::AddDesk()
{
    const QString name = EdName->text().trimmed();
    if (name.isEmpty()) {
        Messages::Show(QStringLiteral(" Не указано наименование "), this);
        return;
    }
    QSqlError err;
    int key = -1;
    {
        Transaction tx(dm_.DbFastTrans());
        {
            QSqlQuery q(dm_.DbFastTrans());
            if (::exec(q, QStringLiteral("INSERT INTO CHECKOUT(NAME)\nVALUES(?)\nRETURNING CHECKOUT"),
                     {name.left(kNameLength)}, &err)
                && q.next())
                key = q.value(0).toInt();
        }
        if (key < 0 || !tx.commit()) {
            Messages::Show(errorText(err.isValid() ? err : tx.lastError()), this);
            return;
        }
    }
    EdName->clear();
    // The new desk must be in sight, whatever the find text.
    EdFind->blockSignals(true);
    EdFind->clear();
    EdFind->blockSignals(false);
    LoadList();
    setCurrent(key);
    DBGCheckOut->setFocus(Qt::OtherFocusReason);
}

void TFmChackOut::Choose()
{
    const TCashDeskRow* r = CurrentRow();
    if (!r)
        return;
    picked_ = TPick{r->Checkout, r->Name, QString(), true};
    accept();
}

bool TFmChackOut::saveCell(const TCashDeskRow& row, int column, const QString& value)
{
    // Desk 0 is a real desk, so the row is addressed by its key whatever it
    // is; the value read guards against overwriting another workstation's
    // change of the same cell.
    const QString col = column == TCashDeskModel::ColName ? QStringLiteral("NAME") : QStringLiteral("INF");
    const QString before = column == TCashDeskModel::ColName ? row.Name : row.Inf;
    // An empty value is bound as a null string rather than an empty one.
    const auto text = [](const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); };
    QSqlError err;
    int rows = -1;
    {
        Transaction tx(dm_.DbWrTrans());
        {
            QSqlQuery q(dm_.DbWrTrans());
            // The WHERE clause matches only if the stored value, trimmed and with null as empty,
            // still equals the old value. Example: the row read "A", another workstation stored
            // "B", so no row is updated.
            if (::exec(q,
                       QStringLiteral("UPDATE CHECKOUT\nSET %1 = ?\nWHERE CHECKOUT = %2 AND "
                                      "COALESCE(TRIM(%1), '') = CAST(? AS VARCHAR(60))")
                           .arg(col)
                           .arg(row.Checkout),
                       {text(value), before}, &err))
                rows = q.numRowsAffected();
        }
        // rows stays -1 only when the statement failed.
        if (rows < 0 || !tx.commit()) {
            Messages::Show(errorText(err.isValid() ? err : tx.lastError()), this);
            return false;
        }
    }
    // No row matched: the value changed elsewhere or the desk is gone, so the list is reloaded to
    // show the current state.
    if (rows == 0) {
        Messages::Show(QStringLiteral(" Запись изменена на другом рабочем месте. Проверьте данные и повторите "), this);
        LoadList();
        return false;
    }
    return true;
}

void TFmChackOut::cancel()
{
    // The first Esc only drops an edit in progress in the grid. The next one closes the dialog
    // with an empty pick.
    if (DropGridEdit(DBGCheckOut))
        return;
    picked_ = TPick{};
    reject();
}

// Enter adds from the add field, goes to the grid from the find field, and chooses in the grid. F8
// and F9 jump to the find and add fields from any of the three.
bool TFmChackOut::formKeyPress(QWidget* target, QKeyEvent* e)
{
    if (e->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (target == EdName && enter) {
        AddDesk();
        return true;
    }
    if (target == EdFind && enter) {
        DBGCheckOut->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (target == DBGCheckOut && enter) {
        Choose();
        return true;
    }
    if (target == EdFind || target == EdName || target == DBGCheckOut) {
        if (key == Qt::Key_F8) {
            EdFind->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F9) {
            EdName->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}
