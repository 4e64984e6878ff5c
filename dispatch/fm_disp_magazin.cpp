/*
 * Runs the dispatcher's log screen, where a trip number and a date pick one trip sheet whose bus
 * data is then edited in a dispatch pane. The number and date fields sit on top, with the trip's
 * route, bus make, seats and sheet status in a header row below them. Enter on the date runs
 * OpenSheet. OpenSheet resolves the number to a trip through findTrip, fills the header, reads or
 * creates the sheet and opens the pane. While the pane is open, this form acts as its host: it
 * saves the sheet, writes the sheet's log and takes the pane back to the number field. Keys reach
 * the pane only while it is visible and the focus is inside it.
 */
#include "dispatch/fm_disp_magazin.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"
#include "ui/common/entry_fields.h"
#include "ui/common/pickers.h"
#include "util/utils.h"

namespace {

using Col = TTripSheet::Col;

// True when no modifier is held apart from the keypad flag, so Enter on the numeric keypad counts
// but Shift+F3 does not.
bool plain(const QKeyEvent* e) { return !(e->modifiers() & ~Qt::KeypadModifier); }
bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

const QString kBadDate = QStringLiteral(" Не верно указана дата ");

QLabel* boldLabel(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// The pane stays hidden until a sheet opens. The Enter order runs from the number to the date and
// then through the pane's own fields.
TFmDispMagazin::TFmDispMagazin(TDmSt& dm, QWidget* parent) : TFmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FmDispMagazin"));
    setWindowTitle(QStringLiteral("Диспетчерский журнал"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    EdNomer = new QLineEdit(this);
    EdNomer->setObjectName(QStringLiteral("EdNomer"));
    EdNomer->setStatusTip(QStringLiteral("Enter-Выбор F2-Рейс F10-ВЫХОД"));
    EdNomer->setMaxLength(15);
    DtDate = new TDateField(QDate::currentDate(), this);
    DtDate->setObjectName(QStringLiteral("DtDate"));
    DtDate->setStatusTip(QStringLiteral("Enter-Выбор F9-Номер рейса F10-ВЫХОД "));
    top->addWidget(boldLabel(this, "LNomer", QStringLiteral("Номер рейса")));
    top->addWidget(EdNomer);
    top->addWidget(boldLabel(this, "LDate", QStringLiteral("ДАТА")));
    top->addWidget(DtDate);
    top->addStretch(1);
    outer->addLayout(top);

    // The trip as scheduled, and the sheet's status.
    auto* head = new QHBoxLayout;
    LRoute = boldLabel(this, "LRoute");
    LMark_Bus = boldLabel(this, "LMark_Bus");
    LSeat = boldLabel(this, "LSeat");
    DBEStatus = new QLineEdit(this);
    DBEStatus->setObjectName(QStringLiteral("DBEStatus"));
    DBEStatus->setReadOnly(true);
    DBEStatus->setFocusPolicy(Qt::NoFocus);
    DBEStatus->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8);
    head->addWidget(new QLabel(QStringLiteral("Наим маршр"), this));
    head->addWidget(LRoute, 2);
    head->addWidget(new QLabel(QStringLiteral("Марка автоб"), this));
    head->addWidget(LMark_Bus, 1);
    head->addWidget(LSeat);
    head->addWidget(boldLabel(this, "LStatus", QStringLiteral("СТАТУС")));
    head->addWidget(DBEStatus);
    outer->addLayout(head);

    // The pane is built in its Log variant and reports back to this form through the host
    // interface, which this form implements privately.
    pane_ = new TCruiseDispatchPane(dm_, *this, this, TCruiseDispatchPane::Variant::Log);
    pane_->hide();
    outer->addWidget(pane_, 1);
    LBlock = boldLabel(this, "LBlock", QStringLiteral("F3-Установить/Снять блокировку"));
    outer->addWidget(LBlock);
    outer->addStretch(0);

    auto* status = new QStatusBar(this);
    outer->addWidget(status);
    setStatusBar(status);
    setCloseKeys({});   // F10 is handled by the fields, as the pane's keys are
    setEscCancels(false);
    QList<QWidget*> order{EdNomer, DtDate};
    order += pane_->fields();
    setEnterOrder(order);
    // The pane's pick lists are loaded once here, not for each sheet opened.
    pane_->LoadPickLists();
}

TFmDispMagazin::~TFmDispMagazin() = default;

// The date the pane works with is always the one currently in the picker, even after the sheet has
// been opened.
QDate TFmDispMagazin::ChosenDate() const
{
    return DtDate->date();
}

// --------------------------------------------------------- opening a sheet

int TFmDispMagazin::findTrip(const QString& number)
{
    // The trip picked with F2 is the one meant while its number is in the field.
    if (pickedTrip_ > 0 && number == pickedNomer_)
        return pickedTrip_;
    // With no picked trip to fall back on, every trip carrying the number is read. Exactly one
    // match is needed: none or several both give 0 after a message.
    QSqlQuery q(dm_.DBTrans());
    QSqlError err;
    if (!::exec(q, QStringLiteral("SELECT CRUISE FROM CRUISE\nWHERE NOMER = CAST(? AS VARCHAR(15))\nORDER BY CRUISE"),
              QVariantList{number}, &err)) {
        Messages::Show(errorText(err), this);
        return 0;
    }
    QList<int> trips;
    while (q.next())
        trips << q.value(0).toInt();
    if (trips.isEmpty()) {
        Messages::Show(QStringLiteral(" Отсутствует номер рейса "), this);
        return 0;
    }
    if (trips.size() > 1) {
        // The number does not tell which trip: the schedule does.
        Messages::Show(QStringLiteral(" Номер рейса %1 есть у нескольких рейсов. Выберите рейс (F2) ").arg(number),
                       this);
        return 0;
    }
    return trips.first();
}

// Returns true only when a sheet is open in the pane. Each failure shows its reason first, and
// most of them leave the pane closed and the fields as typed.
bool TFmDispMagazin::OpenSheet()
{
    const QString number = EdNomer->text().trimmed();
    if (number.isEmpty()) {
        Messages::Show(QStringLiteral(" Не указан номер рейса "), this);
        return false;
    }
    const QDate date = DtDate->date();
    // Dates before today are refused here and again when focus leaves the date field.
    if (!date.isValid() || date < QDate::currentDate()) {
        Messages::Show(kBadDate, this);
        return false;
    }
    // The limit of 15 matches the field's maximum length and the VARCHAR(15) that findTrip casts
    // the number to.
    if (number.size() > 15) {
        Messages::Show(QStringLiteral(" Отсутствует номер рейса "), this);
        return false;
    }
    const int trip = findTrip(number);
    if (trip == 0)
        return false;

    // The trip's period kind and start date, read here, decide below whether a missing sheet may
    // be created.
    QVariant vidPeriod;
    QDate curDat;
    {
        QSqlQuery q(dm_.DBTrans());
        if (!::exec(q,
                  QStringLiteral("SELECT C.VID_PERIOD, C.CUR_DAT, C.SEAT, R.NAME AS NROUTE, M.NAME AS NMARK_BUS\n"
                                 "FROM CRUISE C\nLEFT JOIN ROUTE R ON R.ROUTE = C.ROUTE\n"
                                 "LEFT JOIN MARK_BUS M ON M.MARK_BUS = C.MARK_BUS\nWHERE C.CRUISE = ")
                      + sqlKey(trip))
            || !q.next()) {
            Messages::Show(QStringLiteral(" Отсутствует номер рейса "), this);
            return false;
        }
        vidPeriod = q.value(0);
        curDat = q.value(1).toDate();
        LRoute->setText(TrimmedText(q.value(3)));
        LMark_Bus->setText(TrimmedText(q.value(4)));
        LSeat->setText(q.value(2).isNull() ? QString() : QString::number(q.value(2).toInt()));
    }
    // The trip is recorded before the sheet is read, so Trip() reports it even if no sheet opens.
    trip_ = trip;

    QSqlError err;
    // A failed read that leaves err empty means the trip has no sheet for that date; a set err is
    // a database failure.
    if (!sheet_.read(dm_.DBTrans(), trip, date, &err)) {
        if (err.isValid()) {
            Messages::Show(errorText(err), this);
            return false;
        }
        // No sheet yet: made now when the trip runs that day.
        const bool runs = !vidPeriod.isNull() && (!curDat.isValid() || date >= curDat)
                          && dm_.TripRunsOn(trip, date) != 0;
        const int made = runs ? dm_.CreateTripSheet(trip, date, &err) : 0;
        if (err.isValid()) {
            Messages::Show(errorText(err), this);
            return false;
        }
        // The sheet is read again after creation, because only a read fills sheet_. When either
        // step fails, sheet_ is cleared so nothing half-open remains.
        if (made == 0 || !sheet_.read(dm_.DBTrans(), trip, date, &err)) {
            sheet_.clear();
            Messages::Show(err.isValid() ? errorText(err) : QStringLiteral("Рейс на указанную дату отсутствует "),
                           this);
            EdNomer->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // The pane receives only the trip and the typed number. It takes everything else from the
    // sheet through the host.
    TDayRow row;
    row.Cruise = trip;
    row.Nomer = number;
    pane_->Open(row);
    showStatus();
    return true;
}

// Puts everything back as it was at start, including today's date. Clearing the F2 pick makes the
// next number go through the database lookup again.
void TFmDispMagazin::BackToNumber()
{
    pane_->Leave();
    EdNomer->clear();
    DtDate->setDate(QDate::currentDate());
    trip_ = 0;
    pickedTrip_ = 0;
    pickedNomer_.clear();
    sheet_.clear();
    LRoute->clear();
    LMark_Bus->clear();
    LSeat->clear();
    DBEStatus->clear();
    EdNomer->setFocus(Qt::OtherFocusReason);
}

// Called by the pane after a trip failure is confirmed; it closes the pane and refreshes the
// status field, which may have changed.
void TFmDispMagazin::FailureConfirmed(int)
{
    // The number and the date stay for the next sheet.
    pane_->Leave();
    showStatus();
    EdNomer->setFocus(Qt::OtherFocusReason);
}

// Remembers the picked trip together with its trimmed number, so findTrip uses that trip for as
// long as the field holds that exact text.
void TFmDispMagazin::PickTripNumber()
{
    const TPick picked = Pick(TBook::Trip, dm_, this);
    if (!picked)
        return;
    pickedTrip_ = picked.key;
    pickedNomer_ = picked.text.trimmed();
    EdNomer->setText(pickedNomer_);
}

// F3: "БЛ" unless it is blocked already, then no status. A departed or
// failed sheet is blocked too, and the change goes into the sheet's log, as
// every other status change does.
void TFmDispMagazin::ToggleBlock()
{
    // Acts only on an open sheet. The log line and the message follow only when the save succeeds.
    if (!sheet_.isOpen())
        return;
    const bool block = sheet_.text(Col::Status) != QStringLiteral("БЛ");
    sheet_.set(Col::Status, block ? QStringLiteral("БЛ") : QString());
    if (!SaveSheet())
        return;
    WriteLog(block ? QStringLiteral("Заблокировано ") : QStringLiteral("Разблокировано "));
    Messages::Show(block ? QStringLiteral("Райс заблокирован ") : QStringLiteral("Райс разблокирован "), this);
    showStatus();
    EdNomer->setFocus(Qt::OtherFocusReason);
}

void TFmDispMagazin::showStatus()
{
    DBEStatus->setText(sheet_.isOpen() ? sheet_.text(Col::Status) : QString());
}

// ------------------------------------------------------------------ host

bool TFmDispMagazin::SaveSheet()
{
    // The status field is refreshed for every outcome except Failed, but only a full save counts
    // as success for callers such as ToggleBlock.
    const TSheetSaved saved = SaveSheetAndTell(dm_, sheet_, this);
    if (saved != TSheetSaved::Failed)
        showStatus();
    return saved == TSheetSaved::Saved;
}

void TFmDispMagazin::WriteLog(const QString& text)
{
    WriteSheetLogAndTell(dm_, sheet_.id(), text, this);
}

// The pane is told to leave before the dialog is rejected.
void TFmDispMagazin::CloseScreen()
{
    pane_->Leave();
    reject();
}

// ------------------------------------------------------------------ keys

bool TFmDispMagazin::formKeyPress(QWidget* target, QKeyEvent* e)
{
    // F3 blocks or unblocks the open sheet from anywhere (the log's carrier
    // field has no F3 of its own).
    if (plain(e) && e->key() == Qt::Key_F3) {
        ToggleBlock();
        return true;
    }
    // Once F3 has been handled, keys aimed at the pane or anything inside it are left to the pane
    // alone, with or without modifiers.
    if (pane_->isVisible() && (target == pane_ || pane_->isAncestorOf(target)))
        return pane_->keyPress(target, e);
    if (!plain(e))
        return false;
    if (target == EdNomer) {
        if (isEnter(e)) {
            DtDate->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (e->key() == Qt::Key_F2) {
            PickTripNumber();
            return true;
        }
        if (e->key() == Qt::Key_F10) {
            CloseScreen();
            return true;
        }
        return false;
    }
    // The date field may hand key events from a child widget, so its descendants are matched as
    // well.
    if (target == DtDate || DtDate->isAncestorOf(target)) {
        if (isEnter(e)) {
            OpenSheet();
            return true;
        }
        if (e->key() == Qt::Key_F9) {
            BackToNumber();
            return true;
        }
        if (e->key() == Qt::Key_F10) {
            CloseScreen();
            return true;
        }
        return false;
    }
    return false;
}

// Releases are passed on only for widgets inside the visible pane; the form's own fields do
// nothing on release.
bool TFmDispMagazin::formKeyRelease(QWidget* target, QKeyEvent* e)
{
    if (pane_->isVisible() && pane_->isAncestorOf(target))
        return pane_->keyRelease(target, e);
    return false;
}

void TFmDispMagazin::inputEntered(QWidget* input)
{
    if (pane_->isAncestorOf(input))
        pane_->fieldEntered(input);
}

void TFmDispMagazin::inputLeft(QWidget* input)
{
    if (pane_->isAncestorOf(input)) {
        pane_->fieldLeft(input);
        return;
    }
    // The visibility check keeps the warning from appearing while the window is not shown. Focus
    // is given back on the next event-loop pass, after the focus change now under way has
    // finished.
    if (input == DtDate && isVisible() && DtDate->date().isValid() && DtDate->date() < QDate::currentDate()) {
        Messages::Show(kBadDate, this);
        QTimer::singleShot(0, DtDate, [this] { DtDate->setFocus(Qt::OtherFocusReason); });
    }
}
