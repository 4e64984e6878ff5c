/*
 * A carrier list window that works as a viewer, as a picker returning a carrier, or as a picker
 * returning a carrier code, chosen by Mode. Carriers are read into a TPickModel through
 * LoadPickList with the carrierSource description, by fragment in LoadCarriers or by prefix in
 * SearchByPrefix. The grid's current row drives ShowCarrier for the pages on the right. Keys reach
 * formKeyPress and formKeyRelease together with the focused widget, so each key's meaning depends
 * on whether the search line, the carrier grid or the sheets grid is the target. Choose stores the
 * pick in picked_ and accepts; the static Pick functions run the window modally and return Picked.
 */
#include "office/fm_carrier.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"
#include "ui/common/grid.h"
#include "ui/common/grid_export.h"
#include "ui/common/pick_list.h"

QString MsgNoCarrierCode() { return QStringLiteral("Отсутствует информация о коде перевозчика "); }
QString MsgFeeClosed() { return QStringLiteral("Данная информация уже закрыта "); }
QString MsgBadDate() { return QStringLiteral("Не верно указана дата "); }
QString MsgFeeNotClosed() { return QStringLiteral("Данная информация не закрыта "); }
QString MsgFeeActive() { return QStringLiteral("Имеется активная информация "); }
QString MsgFeeNotLatest() { return QStringLiteral("Открыть возможно только последнюю информацию "); }
QString MsgFeeDelete() { return QStringLiteral("Информация будет удалена "); }

namespace {

// Carriers through the program's one pick list: searched by name, the
// grid's columns and the information page's values.
enum Extra { XAdres, XPhone, XDirector, XStTake, XKomission, XBaggage, XRetPrice, XStTakeFix, XKomFix, XBgFix };

const TPickSource& carrierSource()
{
    // Built once on first use. The three listed columns follow the order of Shown (SKodRep, SKod,
    // SName) and the ten after them the order of Extra, so those enums index each row's cells;
    // reordering a list means reordering its enum.
    static const TPickSource s{QStringLiteral("CARRIER"),
                               QStringLiteral("CARRIER"),
                               {QStringLiteral("KOD_REP"), QStringLiteral("KOD"), QStringLiteral("NAME")},
                               {QStringLiteral("ADRES"), QStringLiteral("PHONE"), QStringLiteral("DIRECTOR"),
                                QStringLiteral("ST_TAKE"), QStringLiteral("KOMISSION"), QStringLiteral("BAGGAGE"),
                                QStringLiteral("RET_PRICE"), QStringLiteral("ST_TAKE_FIX"),
                                QStringLiteral("KOMISSION_FIX"), QStringLiteral("BAGGAGE_FIX")},
                               QStringLiteral("NAME"),
                               QStringLiteral("NAME")};
    return s;
}

// Column indices into the model's cells and the grid, in the order of the first column list of
// carrierSource.
enum Shown { SKodRep, SKod, SName };

} // namespace

// Builds the menu with the codes report, the search line with the trips box, the carrier grid on
// the left and the tab pages on the right. It then wires grid and model signals to ShowCarrier and
// loads the list with the still-empty search text.
TFmCarrier::TFmCarrier(TDmSt& dm, QWidget* parent, Mode mode, bool allowAdding)
    : TFmBase(parent), dm_(dm), mode_(mode), allowAdding_(allowAdding)
{
    setObjectName(QStringLiteral("FmCarrier"));
    setWindowTitle(QStringLiteral("Перевозчики"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 0, 6, 0);
    auto* menu = new QMenuBar(this);
    QMenu* print = menu->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("NPrint"));
    QAction* codes = print->addAction(QStringLiteral("Отчет по кодам"));
    codes->setObjectName(QStringLiteral("NCodes"));
    connect(codes, &QAction::triggered, this, [this] { PrintCodes(); });
    outer->setMenuBar(menu);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto* left = new QVBoxLayout;
    body->addLayout(left, 2);
    auto* searchLine = new QHBoxLayout;
    left->addLayout(searchLine);
    EdSearch = new QLineEdit(this);
    EdSearch->setObjectName(QStringLiteral("EdSearch"));
    EdSearch->setMaxLength(100);
    EdSearch->setStatusTip(QStringLiteral("Укажите наименование и нажмите Enter F5-Поиск по фрагменту F6-Добавить с "
                                          "выбором F9-Добавить F10-Выход"));
    searchLine->addWidget(EdSearch, 1);
    ChCruise = new QCheckBox(QStringLiteral("Рейсы"), this);
    ChCruise->setObjectName(QStringLiteral("ChCruise"));
    ChCruise->setStatusTip(QStringLiteral("При установке данного признака будут отображаться информация по рейсах"));
    searchLine->addWidget(ChCruise);

    carriers_ = new TPickModel({QStringLiteral("Код"), QStringLiteral("ЕГРЮЛ"), QStringLiteral("Наименование")}, this);
    DBGCarrier = MakePickGrid(this, "DBGCarrier", carriers_,
                              QStringLiteral("DblClick/Enter - выбор F2-Информация о рейсах F3-Изменить наименование "
                                             "F4-Удалить F5,F6-Перевозчики F8-Поиск F9-Добавить F10-ВЫХОД"));
    left->addWidget(DBGCarrier, 1);

    PcCarrier = new QTabWidget(this);
    PcCarrier->setObjectName(QStringLiteral("PcCarrier"));
    body->addWidget(PcCarrier, 3);
    buildPages();

    auto* bar = new QStatusBar(this);
    outer->addWidget(bar);
    setStatusBar(bar);

    connect(DBGCarrier, &QTableView::doubleClicked, this, [this] { Choose(); });
    connect(DBGCarrier->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowCarrier(); });
    // A reload resets the model, and this refreshes the pages after a reload as well as after a
    // change of row.
    connect(carriers_, &QAbstractItemModel::modelReset, this, [this] { ShowCarrier(); });
    // Only switching the box on refreshes the pages; switching it off does not.
    connect(ChCruise, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ShowCarrier();
    });

    move(0, 40);
    resize(1100, 700);
    LoadCarriers();
}

TFmCarrier::~TFmCarrier() = default;

TPick TFmCarrier::PickCarrier(TDmSt& dm, QWidget* parent, bool allowAdding, const QString& search)
{
    TFmCarrier fm(dm, parent, Mode::Picker, allowAdding);
    fm.setWindowState(fm.windowState() | Qt::WindowMaximized);
    // The constructor has already loaded the list with empty text; this second load applies the
    // given search before the window opens.
    if (!search.isEmpty()) {
        fm.EdSearch->setText(search);
        fm.LoadCarriers();
    }
    // Returns whatever Choose stored; closing without a choice returns the default TPick.
    fm.exec();
    return fm.Picked();
}

TPick TFmCarrier::PickCarrierCode(TDmSt& dm, QWidget* parent)
{
    TFmCarrier fm(dm, parent, Mode::CodePicker, false);
    fm.setWindowState(fm.windowState() | Qt::WindowMaximized);
    fm.exec();
    return fm.Picked();
}

void TFmCarrier::showEvent(QShowEvent* e)
{
    TFmBase::showEvent(e);
    // Queued on a zero timer so that focus is set after show handling finishes, leaving the search
    // line focused when the window opens.
    QTimer::singleShot(0, this, [this] { EdSearch->setFocus(Qt::OtherFocusReason); });
}

int TFmCarrier::CurrentCarrier() const
{
    const int r = DBGCarrier->currentIndex().row();
    // 0 stands for no current carrier.
    return r >= 0 && r < carriers_->rowCount() ? carriers_->row(r).key : 0;
}

bool TFmCarrier::SetCurrentCarrier(int carrier)
{
    // A linear search by key; returns false when the carrier is not in the current list.
    for (int r = 0; r < carriers_->rowCount(); ++r) {
        if (carriers_->row(r).key == carrier) {
            DBGCarrier->setCurrentIndex(carriers_->index(r, SName));
            return true;
        }
    }
    return false;
}

void TFmCarrier::LoadCarriers()
{
    // The current carrier is remembered by key before the reload and made current again
    // afterwards; if it no longer appears, the first row becomes current.
    const int keep = CurrentCarrier();
    if (!LoadPickList(dm_.DBTrans(), carrierSource(), EdSearch->text(), TPickSearch::Fragment, carriers_))
        Messages::Show(QStringLiteral(" Список перевозчиков не прочитан "), this);
    if (carriers_->rowCount() > 0 && !SetCurrentCarrier(keep))
        DBGCarrier->setCurrentIndex(carriers_->index(0, SName));
}

void TFmCarrier::SearchByPrefix()
{
    // Records the text this search used, so formKeyRelease can skip reloading while the text is
    // unchanged.
    lastPrefix_ = EdSearch->text();
    // Unlike LoadCarriers, a failure here is not reported, and the first row, not the previous
    // carrier, becomes current.
    LoadPickList(dm_.DBTrans(), carrierSource(), EdSearch->text(), TPickSearch::Prefix, carriers_);
    if (carriers_->rowCount() > 0)
        DBGCarrier->setCurrentIndex(carriers_->index(0, SName));
}

void TFmCarrier::Choose()
{
    const int r = DBGCarrier->currentIndex().row();
    // Viewer mode never picks, and an invalid current row does nothing.
    if (mode_ == Mode::Viewer || r < 0 || r >= carriers_->rowCount())
        return;
    const TPickModel::Row& row = carriers_->row(r);
    const QString name = row.cells.value(SName).toString();
    // CodePicker returns KOD_REP as the number and the carrier key as text; the other modes return
    // the key as the number and KOD_REP as text.
    if (mode_ == Mode::CodePicker)
        picked_ = TPick{row.cells.value(SKodRep).toInt(), name, QString::number(row.key)};
    else
        picked_ = TPick{row.key, name, row.cells.value(SKodRep).toString()};
    // accept ends the modal exec started by PickCarrier or PickCarrierCode.
    accept();
}

void TFmCarrier::AddWithTypedName()
{
    // The carrier code box of the adding bar stays disabled here, so a
    // carrier can never be added with a code: the screen says so.
    if (mode_ != Mode::Viewer && allowAdding_)
        Messages::Show(MsgNoCarrierCode(), this);
}

void TFmCarrier::ExportGrid(QTableView* grid)
{
    // A null grid is ignored; the export receives the configured documents folder.
    if (grid)
        ExportGridToSpreadsheet(*grid, dm_.Config().pdfDir);
}

bool TFmCarrier::formKeyPress(QWidget* target, QKeyEvent* e)
{
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Ctrl+E is checked before the modifier filter below, which would otherwise drop any key held
    // with Ctrl.
    if (target == DBGCarrier && key == Qt::Key_E && (e->modifiers() & Qt::ControlModifier)) {
        ExportGrid(DBGCarrier);
        return true;
    }
    // From here on only plain keys, keypad keys and Shift combinations are handled; Ctrl and Alt
    // combinations go on to the widget.
    if (e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    if (target == EdSearch) {
        // F5 reloads by fragment and moves focus to the grid, so the dispatcher can choose at
        // once.
        if (key == Qt::Key_F5) {
            LoadCarriers();
            DBGCarrier->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (enter) {
            DBGCarrier->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F6) {
            AddWithTypedName();
            return true;
        }
        return false;
    }
    if (target == DBGCarrier) {
        if (enter) {
            Choose();
            return true;
        }
        if (key == Qt::Key_F2) {
            LoadCarrierTrips();
            PcCarrier->setCurrentWidget(TsCruise);
            return true;
        }
        // A letter typed into the list starts a new search with it (codes
        // above 96: lower-case Latin and every Cyrillic letter).
        const QString text = e->text();
        // With Shift held, 'A' (65) is not taken here while 'a' (97) is; the typed character
        // replaces the whole search text.
        if (text.size() == 1 && text.at(0).unicode() > 96 && text.at(0).isPrint()) {
            EdSearch->setText(text);
            EdSearch->setCursorPosition(1);
            EdSearch->setFocus(Qt::OtherFocusReason);
            // Without the search-on-every-key setting the letter is only placed in the search
            // line, and the list stays as it was until F5.
            if (SearchOnEveryKey(dm_.QSetting()))
                SearchByPrefix();
            return true;
        }
        return false;
    }
    // Enter on the sheets grid is consumed and does nothing here.
    if (target == DBGSheets && enter)
        return true;   // the ticket sales of a sheet open from the current schedule
    return false;
}

bool TFmCarrier::formKeyRelease(QWidget* target, QKeyEvent* e)
{
    // Acts only for the search line and only with the setting on; it never consumes the key.
    if (target != EdSearch || !SearchOnEveryKey(dm_.QSetting()))
        return false;
    const int key = e->key();
    // Keys that act in formKeyPress or that leave the line do not start a search.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F5 || key == Qt::Key_F6
        || key == Qt::Key_F10 || key == Qt::Key_Escape || key == Qt::Key_Tab)
        return false;
    if (EdSearch->text() != lastPrefix_)   // the list is read once per change of the text
        SearchByPrefix();
    return false;
}
