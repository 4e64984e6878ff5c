/*
 * Staff directory window: a filterable grid of staff rows from TStaffModel beside a details panel
 * whose baseline values sit in a TRowEditor (details_) loaded for one staff member. The grid's
 * current row drives the panel. Leaving the row the panel shows posts any pending changes, and
 * then showDetails refills the panel for the new row. PostDetails writes number, code and rights
 * through details_ and a typed password through Staff, then reloads the list and reselects the
 * same key. The loading_ flag keeps selection changes made by these reloads from posting again.
 * Name and KOD_ST are edited in the grid itself through saveCell.
 */
#include "office/fm_cashier.h"
#include "ui/common/password_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/staff.h"
#include "db/sql.h"

#include "ui/common/grid.h"
#include "ui/common/password.h"

namespace {

// What the password field holds while the stored password is left alone:
// never the stored value, only something to show as stars.
const QString kPasswordShown = QStringLiteral("********");

// Shown whenever a row editor save reports Save::Conflict, both from the panel and from in-grid
// cell edits.
const QString kConflict = QStringLiteral(" Запись изменена на другом рабочем месте. Проверьте данные и повторите ");

// The details the panel edits, in the order of the row editor's columns.
const QStringList kDetailColumns{QStringLiteral("NOMER"), QStringLiteral("KOD"),   QStringLiteral("KASSA"),
                                 QStringLiteral("DISP"),  QStringLiteral("ADM"),   QStringLiteral("BUH"),
                                 QStringLiteral("MANAGER")};
// Indexes into kDetailColumns and into details_. DetKassa..DetManager must stay consecutive and in
// the order rights() returns the boxes, because PostDetails addresses them as DetKassa + i.
enum { DetNomer, DetKod, DetKassa, DetDisp, DetAdm, DetBuh, DetManager };

// Stored form of a right: "T" when ticked, "F" otherwise.
QString flag(const QCheckBox* c) { return c->isChecked() ? QStringLiteral("T") : QStringLiteral("F"); }

// True when nothing but the keypad flag is held, so keypad Enter counts as plain Enter while
// Shift-, Ctrl- or Alt-combinations fall through unhandled.
bool noModifiers(const QKeyEvent* e) { return !(e->modifiers() & ~Qt::KeypadModifier); }

} // namespace

// details_ edits the CASHIER table, keyed on its CASHIER column, over the seven kDetailColumns.
TFmCashier::TFmCashier(TDmSt& dm, QWidget* parent, bool allowAdd)
    : TFmBase(parent), dm_(dm), allowAdd_(allowAdd), details_(QStringLiteral("CASHIER"), QStringLiteral("CASHIER"),
                                                                kDetailColumns)
{
    setObjectName(QStringLiteral("FmCashier"));
    setWindowTitle(QStringLiteral("Сотрудники"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Widgets must exist before LoadList, which reads the filter, the status selector and the
    // grid. At this point details_ is not open, so no post is attempted.
    build();
    resize(900, 560);
    LoadList();
    EdFName->setFocus(Qt::OtherFocusReason);
}

TFmCashier::~TFmCashier() = default;

void TFmCashier::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);

    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("Найти"), this));
    EdFName = new QLineEdit(this);
    EdFName->setObjectName(QStringLiteral("EdFName"));
    EdFName->setStatusTip(QStringLiteral("Укажите фрагмент наименования и нажмите Enter F9-Добавить F10-ВЫХОД"));
    EdFName->setMaxLength(50);
    top->addWidget(EdFName, 1);
    CbStatus = new QComboBox(this);
    CbStatus->setObjectName(QStringLiteral("CbStatus"));
    CbStatus->addItems({QStringLiteral("Работают"), QStringLiteral("Уволены"), QStringLiteral("Все")});
    CbStatus->setCurrentIndex(0);
    top->addWidget(CbStatus);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Добавить"), this));
    EdName = new QLineEdit(this);
    EdName->setObjectName(QStringLiteral("EdName"));
    EdName->setStatusTip(QStringLiteral("Укажите информацию и нажмите Enter F8-Поиск F10-ВЫХОД"));
    EdName->setMaxLength(50);
    // With adding disabled, F9 from the find field does nothing, because formKeyPress checks
    // isEnabled before moving focus.
    EdName->setEnabled(allowAdd_);
    top->addWidget(EdName, 1);

    auto* middle = new QHBoxLayout;
    outer->addLayout(middle, 1);
    list_ = new TStaffModel(this);
    // In-grid edits of a cell are written one cell at a time through saveCell.
    list_->setSaver([this](const TStaffRow& r, int c, const QString& v) { return saveCell(r, c, v); });
    DBGCashier = MakeGrid(this, "DBGCashier", QStringLiteral("F4-Удалить F6-Уволить/Восстановить "), list_);
    AllowInPlaceEdit(DBGCashier);
    DBGCashier->horizontalHeader()->setStretchLastSection(true);
    // Wide enough for sixteen zero digits in the KOD_ST column.
    DBGCashier->setColumnWidth(TStaffModel::ColKodSt, fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);
    middle->addWidget(DBGCashier, 3);
    // The row being left identifies whose panel edits may need posting. When that row no longer
    // exists (after a reload), shown_ stands in as the member the panel still shows.
    connect(DBGCashier->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) {
                const TStaffRow* p = list_->row(previous.row());
                rowChanged(p ? p->Cashier : shown_);
            });
    connect(DBGCashier, &QTableView::doubleClicked, this, [this] { Choose(); });

    GbInf = new QGroupBox(QStringLiteral("Информация"), this);
    GbInf->setObjectName(QStringLiteral("GbInf"));
    middle->addWidget(GbInf, 2);
    auto* inf = new QVBoxLayout(GbInf);

    DBNavigator = new QWidget(GbInf);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    auto* nav = new QHBoxLayout(DBNavigator);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(1);
    // Navigator buttons take no focus, so a click leaves the keyboard focus in whichever panel
    // field was being typed in.
    auto button = [this, nav](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(DBNavigator);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        nav->addWidget(b);
        return b;
    };
    NavFirst = button("NavFirst", QStringLiteral("|◄"), QStringLiteral("Первая запись"));
    NavPrior = button("NavPrior", QStringLiteral("◄"), QStringLiteral("Предыдущая запись"));
    NavNext = button("NavNext", QStringLiteral("►"), QStringLiteral("Следующая запись"));
    NavLast = button("NavLast", QStringLiteral("►|"), QStringLiteral("Последняя запись"));
    NavEdit = button("NavEdit", QStringLiteral("✎"), QStringLiteral("Изменить"));
    NavPost = button("NavPost", QStringLiteral("✔"), QStringLiteral("Сохранить"));
    NavCancel = button("NavCancel", QStringLiteral("✖"), QStringLiteral("Отменить"));
    NavRefresh = button("NavRefresh", QStringLiteral("↻"), QStringLiteral("Обновить"));
    nav->addStretch(1);
    inf->addWidget(DBNavigator);
    // Stepping by minus the row count from any row clamps to the first row in step; stepping by
    // plus the row count clamps to the last.
    connect(NavFirst, &QToolButton::clicked, this, [this] { step(-list_->rowCount()); });
    connect(NavPrior, &QToolButton::clicked, this, [this] { step(-1); });
    connect(NavNext, &QToolButton::clicked, this, [this] { step(1); });
    connect(NavLast, &QToolButton::clicked, this, [this] { step(list_->rowCount()); });
    // There is no separate edit mode: "edit" only puts the cursor in the first panel field.
    connect(NavEdit, &QToolButton::clicked, this, [this] { DBENomer->setFocus(Qt::OtherFocusReason); });
    connect(NavPost, &QToolButton::clicked, this, [this] { PostDetails(); });
    connect(NavCancel, &QToolButton::clicked, this, [this] { CancelDetails(); });
    connect(NavRefresh, &QToolButton::clicked, this, [this] { RefreshList(); });

    auto* fields = new QGridLayout;
    inf->addLayout(fields);
    auto edit = [this](const char* name, int length) {
        auto* e = new QLineEdit(GbInf);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        return e;
    };
    DBENomer = edit("DBENomer", 10);
    DBEKod = edit("DBEKod", 20);
    DBEPsw = edit("DBEPsw", 32);
    MakePasswordFields(this, {DBEPsw});
    DBEPsw->setStatusTip(QStringLiteral("Новый пароль сотрудника; пустое поле - пароль задается при входе"));
    // The stars of a stored password are no text of the user's: the first
    // edit keeps only what was typed (or nothing, after an erase).
    connect(DBEPsw, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Only the first edit after stars were shown is rewritten; pswShown_ is cleared so later
        // edits stay as typed.
        if (!pswShown_)
            return;
        pswShown_ = false;
        // Example: the field shows 8 stars and the user types "a" at the end. Text is 9
        // characters, added is 1, the cursor is at 9, and mid(8, 1) keeps "a". Deleting a star
        // gives added below zero and leaves the field empty.
        const qsizetype added = text.size() - kPasswordShown.size();
        const QString typed = added > 0 ? text.mid(DBEPsw->cursorPosition() - added, added) : QString();
        DBEPsw->setText(typed);
        // Marked modified so DetailsDirty and PostDetails treat the password as changed, even when
        // the result is empty.
        DBEPsw->setModified(true);
    });
    DBTextCashier = new QLabel(GbInf);
    DBTextCashier->setObjectName(QStringLiteral("DBTextCashier"));
    DBTextCashier->setFrameShape(QFrame::Panel);
    DBTextCashier->setFrameShadow(QFrame::Sunken);
    int line = 0;
    fields->addWidget(new QLabel(QStringLiteral("Табельный номер"), GbInf), line, 0);
    fields->addWidget(DBENomer, line++, 1);
    fields->addWidget(new QLabel(QStringLiteral("Код"), GbInf), line, 0);
    fields->addWidget(DBEKod, line++, 1);
    fields->addWidget(new QLabel(QStringLiteral("Пароль"), GbInf), line, 0);
    fields->addWidget(DBEPsw, line++, 1);
    fields->addWidget(new QLabel(QStringLiteral("Ключ"), GbInf), line, 0);
    fields->addWidget(DBTextCashier, line++, 1);
    auto check = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, GbInf);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    ChKassa = check("ChKassa", QStringLiteral("Доступ в кассу"));
    ChDisp = check("ChDisp", QStringLiteral("Доступ в диспетчерскую"));
    ChAdm = check("ChAdm", QStringLiteral("Администратор"));
    ChBuh = check("ChBuh", QStringLiteral("Бухгалтер"));
    ChManager = check("ChManager", QStringLiteral("Менеджер"));
    // Each right spans both grid columns, in the order rights() returns.
    for (QCheckBox* c : rights())
        fields->addWidget(c, line++, 0, 1, 2);

    auto* work = new QGroupBox(QStringLiteral("Информация о работе"), GbInf);
    auto* w = new QHBoxLayout(work);
    InfWork = new QLabel(work);
    InfWork->setObjectName(QStringLiteral("InfWork"));
    w->addWidget(InfWork, 1);
    BtDelWork = new QPushButton(QStringLiteral("Удалить информацию о работе"), work);
    BtDelWork->setObjectName(QStringLiteral("BtDelWork"));
    w->addWidget(BtDelWork);
    connect(BtDelWork, &QPushButton::clicked, this, [this] { FreeCurrent(); });
    inf->addWidget(work);
    inf->addStretch(1);

    auto* bar = new QStatusBar(this);
    outer->addWidget(bar);
    setStatusBar(bar);

    // Enter steps through number, code and password; Enter in the last one reaches confirm, which
    // posts the panel.
    setEnterOrder({DBENomer, DBEKod, DBEPsw});
    // Every change of the find text, and every change of the status selector, reloads the list.
    connect(EdFName, &QLineEdit::textChanged, this, [this] { LoadList(); });
    connect(CbStatus, &QComboBox::currentIndexChanged, this, [this] { LoadList(); });
}

// Order must match DetKassa..DetManager.
QList<QCheckBox*> TFmCashier::rights() const { return {ChKassa, ChDisp, ChAdm, ChBuh, ChManager}; }

TPick TFmCashier::PickStaff(TDmSt& dm, QWidget* parent, bool allowAdd)
{
    // Modal; picked_ stays default-constructed unless Choose ran before the dialog closed.
    TFmCashier fm(dm, parent, allowAdd);
    fm.exec();
    return fm.Picked();
}

// Callers treat a null result as no current row, including an invalid index whose row is -1.
const TStaffRow* TFmCashier::CurrentRow() const { return list_->row(DBGCashier->currentIndex().row()); }

void TFmCashier::SetCurrentStaff(int cashier)
{
    // A key absent from the filtered list leaves the selection unchanged.
    const int r = list_->rowOf(cashier);
    if (r >= 0)
        DBGCashier->setCurrentIndex(list_->index(r, TStaffModel::ColName));
}

QString TFmCashier::WorkText(const TStaffRow& r)
{
    if (!r.atWork())
        return QStringLiteral("Не работает");
    return QStringLiteral("Работает на кассе ") + r.CheckoutName;
}

// Posts pending panel changes unless already inside a load. Remembers the current key, or shown_
// when there is no current row. Reloads with the filter and status, reselects that key or falls
// back to the first row, then refreshes the panel.
void TFmCashier::LoadList()
{
    // Changes waiting in the panel are stored before the list moves on.
    if (!loading_ && DetailsDirty())
        PostDetails();
    const TStaffRow* cur = CurrentRow();
    const int keep = cur ? cur->Cashier : shown_;
    loading_ = true;
    // The combo index is cast straight to TStaffStatus, so the item order in build must match that
    // type.
    list_->load(dm_.DBTrans(), EdFName->text(), TStaffStatus(CbStatus->currentIndex()));
    const int r = list_->rowOf(keep);
    if (list_->rowCount() > 0)
        DBGCashier->setCurrentIndex(list_->index(r >= 0 ? r : 0, TStaffModel::ColName));
    loading_ = false;
    // Called explicitly because rowChanged returned early while loading_ was set.
    showDetails();
}

void TFmCashier::RefreshList()
{
    // Posting first means the refreshed list shows the stored values.
    if (DetailsDirty())
        PostDetails();
    LoadList();
}

// Posts only when the row being left is the one the panel shows. PostDetails reloads the list and
// reselects the posted member, so the destination key is captured first. It is restored under
// loading_ so that reselection doesn't post or recurse. With no current row, go is 0, which
// SetCurrentStaff selects only if a row has that key.
void TFmCashier::rowChanged(int previousCashier)
{
    if (loading_)
        return;
    // Leaving a staff member stores what was changed in the panel.
    if (previousCashier == shown_ && DetailsDirty()) {
        const TStaffRow* now = CurrentRow();
        const int go = now ? now->Cashier : 0;
        PostDetails();
        loading_ = true;
        SetCurrentStaff(go);
        loading_ = false;
    }
    showDetails();
}

// With no current row, closes details_, zeroes shown_, clears and disables the panel. Otherwise
// loads details_ with the row's values; these are the baseline DetailsDirty and PostDetails
// compare against.
void TFmCashier::showDetails()
{
    const TStaffRow* r = CurrentRow();
    if (!r) {
        details_.close();
        shown_ = 0;
        for (QLineEdit* e : {DBENomer, DBEKod, DBEPsw})
            e->clear();
        DBTextCashier->clear();
        for (QCheckBox* c : rights())
            c->setChecked(false);
        InfWork->clear();
        GbInf->setEnabled(false);
        return;
    }
    GbInf->setEnabled(true);
    shown_ = r->Cashier;
    details_.load(r->Cashier, {r->Nomer, r->Kod, r->Kassa, r->Disp, r->Adm, r->Buh, r->Manager});
    DBENomer->setText(r->Nomer);
    DBEKod->setText(r->Kod);
    // The stored password is never shown, only stars when one exists. The field starts unmodified
    // so DetailsDirty ignores it until the user types.
    DBEPsw->setText(r->HasPassword ? kPasswordShown : QString());
    DBEPsw->setModified(false);
    pswShown_ = r->HasPassword;
    DBTextCashier->setText(QString::number(r->Cashier));
    ChKassa->setChecked(r->Kassa == QLatin1String("T"));
    ChDisp->setChecked(r->Disp == QLatin1String("T"));
    ChAdm->setChecked(r->Adm == QLatin1String("T"));
    ChBuh->setChecked(r->Buh == QLatin1String("T"));
    ChManager->setChecked(r->Manager == QLatin1String("T"));
    InfWork->setText(WorkText(*r));
}

// Any edit to the password counts. Number and code are compared trimmed. A right differs only in
// yes/no: a stored value other than "T", such as "F" or an empty one, matches an unticked box.
bool TFmCashier::DetailsDirty() const
{
    if (!details_.isOpen())
        return false;
    if (DBEPsw->isModified())
        return true;
    auto differs = [this](int c, const QString& now) { return details_.value(c).toString().trimmed() != now; };
    const QString isYes = QStringLiteral("T");
    auto flagDiffers = [this, &isYes](int c, const QCheckBox* box) {
        return (details_.value(c).toString() == isYes) != box->isChecked();
    };
    return differs(DetNomer, DBENomer->text().trimmed()) || differs(DetKod, DBEKod->text().trimmed())
        || flagDiffers(DetKassa, ChKassa) || flagDiffers(DetDisp, ChDisp) || flagDiffers(DetAdm, ChAdm)
        || flagDiffers(DetBuh, ChBuh) || flagDiffers(DetManager, ChManager);
}

// Writes the panel back for the member details_ was loaded with and returns false if any part was
// refused or failed. Other parts are still saved: a refused rights change doesn't stop the number
// or password.
bool TFmCashier::PostDetails()
{
    if (!details_.isOpen())
        return false;
    const int cashier = int(details_.key());
    details_.set(DetNomer, DBENomer->text().trimmed());
    details_.set(DetKod, DBEKod->text().trimmed());
    // A right changes only from yes to no or back: an unset right shown
    // unticked is left unset.
    const QList<QCheckBox*> boxes = rights();
    bool rightsChanged = false;
    for (int i = 0; i < boxes.size(); ++i) {
        const int c = DetKassa + i;
        // Example: a right stored empty and shown unticked takes the else branch and is set back
        // to its empty stored value rather than becoming "F". A right that was "T" and is now
        // unticked becomes "F".
        if ((details_.readValue(c).toString() == QLatin1String("T")) != boxes[i]->isChecked()) {
            details_.set(c, flag(boxes[i]));
            rightsChanged = true;
        } else {
            details_.set(c, details_.readValue(c));
        }
    }
    bool ok = true;
    // Only administrators may change rights. For others every right is set back to its stored
    // value and the boxes are reticked to match before saving the rest.
    if (rightsChanged && !Staff::IsAdmin(dm_)) {
        Messages::Show(Staff::NotAdminText(Staff::AdminOnly::Rights), this);
        for (int i = 0; i < boxes.size(); ++i) {
            details_.set(DetKassa + i, details_.readValue(DetKassa + i));
            boxes[i]->setChecked(details_.readValue(DetKassa + i).toString() == QLatin1String("T"));
        }
        ok = false;
    }
    if (DBEPsw->isModified())
        ok = savePassword(cashier) && ok;
    QSqlError err;
    switch (details_.save(dm_.DbWrTrans(), &err)) {
    case TRowEditor::Save::Done:
    // Unchanged counts as success, as when only a refused rights change was pending.
    case TRowEditor::Save::Unchanged:
        break;
    case TRowEditor::Save::Conflict:
        Messages::Show(kConflict, this);
        ok = false;
        break;
    case TRowEditor::Save::Failed:
        Messages::Show(errorText(err), this);
        ok = false;
        break;
    }
    // The list shows what is stored now.
    const bool wasLoading = loading_;
    loading_ = true;
    const QModelIndex at = DBGCashier->currentIndex();
    list_->load(dm_.DBTrans(), EdFName->text(), TStaffStatus(CbStatus->currentIndex()));
    const int r = list_->rowOf(cashier);
    if (r >= 0)
        DBGCashier->setCurrentIndex(list_->index(r, TStaffModel::ColName));
    else if (list_->rowCount() > 0)
        DBGCashier->setCurrentIndex(list_->index(qMin(at.row(), list_->rowCount() - 1), TStaffModel::ColName));
    loading_ = wasLoading;
    // The panel is refilled from stored values, so after a refused or failed save it shows what
    // the database holds and the typed edits are gone.
    showDetails();
    return ok;
}

// Administrators only. An empty field stores an empty hash; per the field's status tip, the
// password is then set at login. A non-empty one is hashed first, and a failed hash stores
// nothing.
bool TFmCashier::savePassword(int cashier)
{
    const QString typed = DBEPsw->text().trimmed();
    if (!Staff::IsAdmin(dm_)) {
        Messages::Show(Staff::NotAdminText(Staff::AdminOnly::Password), this);
        return false;
    }
    QString hash;
    if (!typed.isEmpty()) {
        TBusyCursor busy;
        hash = Password::Hash(typed);
        if (hash.isEmpty()) {
            Messages::Show(QStringLiteral(" Ошибка при назначении пароля "), this);
            return false;
        }
    }
    return Staff::SetPasswordHash(dm_, cashier, hash);
}

// Drops panel edits, including a started password, by refilling from the current row.
void TFmCashier::CancelDetails() { showDetails(); }

// A one-off row editor over NAME and KOD_ST with the row's values as baseline. Any column other
// than ColName is taken as KOD_ST. Returns true on Done or Unchanged; otherwise it shows why and
// returns false.
bool TFmCashier::saveCell(const TStaffRow& row, int column, const QString& value)
{
    TRowEditor cell(QStringLiteral("CASHIER"), QStringLiteral("CASHIER"), {QStringLiteral("NAME"), QStringLiteral("KOD_ST")});
    cell.load(row.Cashier, {row.Name, row.KodSt});
    cell.set(column == TStaffModel::ColName ? 0 : 1, value);
    QSqlError err;
    switch (cell.save(dm_.DbWrTrans(), &err)) {
    case TRowEditor::Save::Done:
    case TRowEditor::Save::Unchanged:
        return true;
    case TRowEditor::Save::Conflict:
        Messages::Show(kConflict, this);
        break;
    case TRowEditor::Save::Failed:
        Messages::Show(errorText(err), this);
        break;
    }
    return false;
}

void TFmCashier::step(int rows)
{
    if (list_->rowCount() == 0)
        return;
    // Example: 10 rows, at row 3, step(-10) gives -7 and clamps to 0.
    const int r = qBound(0, DBGCashier->currentIndex().row() + rows, list_->rowCount() - 1);
    DBGCashier->setCurrentIndex(list_->index(r, TStaffModel::ColName));
}

void TFmCashier::AddStaff()
{
    if (!allowAdd_)
        return;
    // A key of 0 means nothing was added, and the typed name is kept.
    const int key = Staff::Add(dm_, EdName->text());
    if (key == 0)
        return;
    EdName->clear();
    LoadList();
    // If the filter hides the new name, SetCurrentStaff finds no row and the selection stays where
    // LoadList put it.
    SetCurrentStaff(key);
    DBGCashier->setFocus(Qt::OtherFocusReason);
}

// Enter in the grid or a double click: posts pending panel changes, then closes the dialog with
// this member as the pick.
void TFmCashier::Choose()
{
    const TStaffRow* r = CurrentRow();
    if (!r)
        return;
    if (DetailsDirty())
        PostDetails();
    picked_ = TPick{r->Cashier, r->Name, QString(), true};
    accept();
}

// Refused while the member is at work, for non-administrators, or when not confirmed. The row
// position is taken before deleting so the selection can stay at the same place.
void TFmCashier::DeleteCurrent()
{
    const TStaffRow* r = CurrentRow();
    if (!r)
        return;
    if (r->atWork()) {
        Messages::Show(QStringLiteral("Сотрудник на рабочем месте "), this);
        return;
    }
    if (!Staff::IsAdmin(dm_)) {
        Messages::Show(Staff::NotAdminText(Staff::AdminOnly::Delete), this);
        return;
    }
    if (!Messages::Ask(QStringLiteral(" Информация будет удалена "), false, this))
        return;
    const int row = DBGCashier->currentIndex().row();
    if (Staff::Delete(dm_, r->Cashier) != Staff::DeleteResult::Deleted)
        return;
    // Closing details_ and zeroing shown_ first keeps LoadList from posting to the deleted member
    // or trying to keep its key.
    details_.close();
    shown_ = 0;
    LoadList();
    if (list_->rowCount() > 0)
        DBGCashier->setCurrentIndex(list_->index(qMin(row, list_->rowCount() - 1), TStaffModel::ColName));
}

// Administrators only. A member at work is refused unless it is the one logged in (dm_.StaffId). A
// returned key of 0 means no change.
void TFmCashier::ChangeKeyCurrent()
{
    const TStaffRow* r = CurrentRow();
    if (!r)
        return;
    if (!Staff::IsAdmin(dm_)) {
        Messages::Show(Staff::NotAdminText(Staff::AdminOnly::Key), this);
        return;
    }
    if (r->atWork() && r->Cashier != dm_.StaffId) {
        Messages::Show(QStringLiteral("Сотрудник на рабочем месте "), this);
        return;
    }
    if (!Messages::Ask(QStringLiteral("Изменить номер "), false, this))
        return;
    const int key = Staff::ChangeKey(dm_, r->Cashier);
    if (key == 0)
        return;
    // The old key no longer exists, so the panel is closed to stop a post to it. LoadList then
    // falls back to the first row, and SetCurrentStaff reselects the member under the new key.
    details_.close();
    shown_ = key;
    LoadList();
    SetCurrentStaff(key);
    Messages::Show(QStringLiteral("Готово"), this);
}

void TFmCashier::ToggleFiredCurrent()
{
    const TStaffRow* r = CurrentRow();
    if (!r)
        return;
    const int key = r->Cashier;
    const int row = DBGCashier->currentIndex().row();
    // The key and row are taken before toggling, since the reload replaces the rows.
    if (!Staff::ToggleFired(dm_, key))
        return;
    LoadList();
    // A staff member who leaves the shown selection leaves the list.
    if (list_->rowOf(key) < 0 && list_->rowCount() > 0)
        DBGCashier->setCurrentIndex(list_->index(qMin(row, list_->rowCount() - 1), TStaffModel::ColName));
}

void TFmCashier::FreeCurrent()
{
    const TStaffRow* r = CurrentRow();
    if (!r)
        return;
    if (!Messages::Ask(QStringLiteral("Информация о текщей работе будет удалена "), true, this))
        return;
    // The reload refreshes the work text in the panel.
    if (Staff::FreeFromWork(dm_, r->Cashier))
        LoadList();
}

void TFmCashier::cancel()
{
    // The first Esc only drops an edit in progress in the grid. The next one closes the dialog
    // with an empty pick.
    if (DropGridEdit(DBGCashier))
        return;
    picked_ = TPick{};
    reject();
}

// Returns true when the key was handled. F5 means reload in the find field but a new key in the
// grid, and F9 moves to the add field only when adding is enabled.
bool TFmCashier::formKeyPress(QWidget* target, QKeyEvent* e)
{
    if (!noModifiers(e))
        return false;
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (target == EdFName) {
        if (enter) {
            DBGCashier->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F5) {
            LoadList();
            DBGCashier->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F9) {
            if (EdName->isEnabled())
                EdName->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == EdName) {
        if (enter) {
            AddStaff();
            return true;
        }
        if (key == Qt::Key_F8) {
            EdFName->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == DBGCashier) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Choose();
            return true;
        case Qt::Key_F4:
            DeleteCurrent();
            return true;
        case Qt::Key_F5:
            ChangeKeyCurrent();
            return true;
        case Qt::Key_F6:
            ToggleFiredCurrent();
            return true;
        default:
            return false;
        }
    }
    return false;
}
