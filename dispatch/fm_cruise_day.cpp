/*
 * Shows one date's trips with their trip-sheet state, plus a transit-reception strip, a stops pane
 * and a dispatch pane that replaces the list area. The constructor builds every widget, hides the
 * side panes, caches station names, starts a one-second clock and loads the list. The list is read
 * by LoadDayRows for the chosen date, the trip-number filter and the station setting. A database
 * notification named after the date restarts a short single-shot timer, and that timer re-reads
 * the list while keeping the current trip and the scroll position. Keys are routed by their
 * target: the visible pane first, then the list, the date, the stops grid and the single fields.
 * done() stops the timers, leaves the pane, drops the subscription and puts the data module back
 * on the home station.
 */
#include "dispatch/fm_cruise_day.h"

#include "ui/common/entry_fields.h"
#include "util/clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "dispatch/cruise_day_models.h"
#include "app/messages.h"
#include "ui/common/grid.h"

// Used only for warnings that do not interrupt the user: a failed live re-read and a failed
// subscription.
Q_LOGGING_CATEGORY(lcCruiseDayForm, "dispatcher.cruiseday.form")

namespace {

const QString kNoTrips = QStringLiteral("Отсутствует информация о рейсах ");

// Builds a bold, centred, sunken label for a read-only value, with the hint as its tooltip. Its
// minimum width is minChars zero-widths plus 8 pixels; for example, a 7-pixel digit and minChars 6
// give 50 pixels.
QLabel* valueLabel(QWidget* parent, const char* name, const QString& hint, int minChars)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(hint);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QLatin1Char('0')) * minChars + 8);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel* plainLabel(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

} // namespace

// The debounce window for live refreshes. notified() calls start() on the single-shot timer, which
// restarts a running timer, so a burst of events inside 300 ms causes a single re-read 300 ms
// after the last event.
int TFmCruise_Day::LiveDelayMs() { return 300; }

TFmCruise_Day::TFmCruise_Day(TDmSt& dm, QWidget* parent, Mode mode) : TFmBase(parent), dm_(dm), mode_(mode)
{
    // build() has to run before anything below, because every widget pointer used afterwards is
    // created there.
    setObjectName(QStringLiteral("FmCruise_Day"));
    setWindowTitle(QStringLiteral("Текущее расписание"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // Esc does not close the screen here; formKeyPress uses it to close the stops pane and the
    // transit strip.
    setEscCancels(false);
    build();

    // The fixed geometry is the size the window returns to when it is un-maximized.
    setGeometry(0, 40, 1280, 960);
    setWindowState(windowState() | Qt::WindowMaximized);

    // On creation: the side panes hidden, the remote field off, the pick
    // lists loaded unfiltered.
    pane_->hide();
    GbTransit->hide();
    GbCruise_Time->hide();
    EdNomerRem->setEnabled(false);
    // The pick lists are loaded once and unfiltered, before the pane is first opened.
    pane_->LoadPickLists();
    loadStationNames();

    // tick() is also called at once, so the clock label is not empty during the first second.
    clock_.setInterval(1000);
    connect(&clock_, &QTimer::timeout, this, &TFmCruise_Day::tick);
    clock_.start();
    tick();

    // The live timer is single-shot, so each event just postpones one refresh and never causes a
    // repeating one.
    live_.setSingleShot(true);
    live_.setInterval(LiveDelayMs());
    connect(&live_, &QTimer::timeout, this, &TFmCruise_Day::liveRefresh);
    // The connection is made before LoadDayList subscribes, so no notification for the first date
    // is missed; notified() filters by event name.
    connect(dm_.DBTrans().driver(), &QSqlDriver::notification, this,
            [this](const QString& name) { notified(name); });

    LoadDayList();
    DBGCruise->setFocus(Qt::OtherFocusReason);
}

// done() normally restores the station and sets remoteCode_ to 0 already, so this branch only acts
// when the screen is destroyed without done().
TFmCruise_Day::~TFmCruise_Day()
{
    unsubscribe();
    if (remoteCode_ != 0)
        dm_.RestoreStationBase();   // never leave the data module on another station
}

void TFmCruise_Day::build()
{
    // Small fonts are raised to 11 points. A font sized in pixels reports a point size of -1, so
    // it is left alone.
    QFont base = font();
    if (base.pointSizeF() > 0 && base.pointSizeF() < 11)
        base.setPointSizeF(11);
    setFont(base);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    outer->setSpacing(4);

    // Tool bar: date, message, remote trip number, clock.
    auto* bar = new QHBoxLayout;
    outer->addLayout(bar);
    bar->addWidget(plainLabel(this, QStringLiteral("Дата")));
    DtDate = new TDateField(QDate::currentDate(), this);
    DtDate->setObjectName(QStringLiteral("DtDate"));
    DtDate->setStatusTip(QStringLiteral("Укажите дату и нажмите Enter  Ctrl-D - загрузить на любую дату F10-ВЫХОД"));
    bar->addWidget(DtDate);
    EdMessage = new QLineEdit(this);
    EdMessage->setObjectName(QStringLiteral("EdMessage"));
    EdMessage->setReadOnly(true);
    EdMessage->setStatusTip(QStringLiteral("F9 - Удалить сообщение"));
    Tint(EdMessage, QColor(128, 0, 0), true);
    // The message field's right-click menu opens showMessageMenu, which holds the remote-station
    // actions.
    EdMessage->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(EdMessage, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showMessageMenu(at); });
    bar->addWidget(EdMessage, 1);
    bar->addWidget(plainLabel(this, QStringLiteral("Рейс удал. АС")));
    EdNomerRem = new QLineEdit(this);
    EdNomerRem->setObjectName(QStringLiteral("EdNomerRem"));
    EdNomerRem->setStatusTip(QStringLiteral("Укажите номер рейса на удаленной автостанции и нажмите Enter"));
    EdNomerRem->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10);
    bar->addWidget(EdNomerRem);
    LTime = new QLabel(this);
    LTime->setObjectName(QStringLiteral("LTime"));
    {
        QFont f = LTime->font();
        // The clock font is 2.2 times larger, and the minimum width fits "00:00:00" plus a margin,
        // so the label does not resize as the digits change.
        f.setPointSizeF(f.pointSizeF() * 2.2);
        f.setBold(true);
        LTime->setFont(f);
        Tint(LTime, QColor(0, 0, 128));
        LTime->setMinimumWidth(QFontMetrics(f).horizontalAdvance(QStringLiteral("00:00:00")) + 16);
        LTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    bar->addWidget(LTime);

    buildHeader(outer);

    // The list area: the day list, the transit strip, the stops pane.
    PnList = new QWidget(this);
    PnList->setObjectName(QStringLiteral("PnList"));
    auto* list = new QVBoxLayout(PnList);
    list->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(PnList, 1);

    DBGCruise = MakeGrid(PnList, "DBGCruise",
                         QStringLiteral("Tab-ДЖ на завтра F1- диспетчерский журнал F2-Бл/Разблокировать F3-Дата "
                                        "F4-Прием транзита F5-Время F6-закрыть ведомость F8-загрузка F9-Пересадка  "));
    dayList_ = new TDayListModel(this);
    DBGCruise->setModel(dayList_);
    DBGCruise->setItemDelegate(new TDayListDelegate(DBGCruise));
    {
        QHeaderView* h = DBGCruise->horizontalHeader();
        // Column widths are multiples of the zero-digit width so they follow the font; the route
        // name column takes up the rest of the width.
        const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
        h->setSectionResizeMode(QHeaderView::Interactive);
        h->resizeSection(TDayListModel::ColTimeDep, digit * 12);
        h->resizeSection(TDayListModel::ColNomer, digit * 10);
        h->resizeSection(TDayListModel::ColInfTransit, digit * 10);
        h->resizeSection(TDayListModel::ColTimeObr, digit * 12);
        h->resizeSection(TDayListModel::ColTimeFact, digit * 17);
        h->resizeSection(TDayListModel::ColStatus, digit * 11);
        h->resizeSection(TDayListModel::ColPr, digit * 8);
        h->setSectionResizeMode(TDayListModel::ColNameRoute, QHeaderView::Stretch);
    }
    list->addWidget(DBGCruise, 1);
    connect(DBGCruise->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // A message about one trip goes when another trip becomes current.
        const TDayRow* r = currentRow();
        // A message is kept only when it was set for the trip that is now current; moving to any
        // other row clears it.
        if (!r || r->Cruise != messageTrip_)
            setMessage(QString());
        updateHeader();
    });
    // The header follows edits of single rows and the full row replacement done by a reload, not
    // only changes of the current row.
    connect(dayList_, &QAbstractItemModel::dataChanged, this, [this] { updateHeader(); });
    connect(dayList_, &QAbstractItemModel::modelReset, this, [this] { updateHeader(); });

    GbTransit = new QGroupBox(QStringLiteral("Прием транзита"), PnList);
    GbTransit->setObjectName(QStringLiteral("GbTransit"));
    {
        auto* t = new QHBoxLayout(GbTransit);
        t->addWidget(plainLabel(GbTransit, QStringLiteral("НОМЕР РЕЙСА")));
        LTransitNomer = valueLabel(GbTransit, "LTransitNomer", QString(), 8);
        t->addWidget(LTransitNomer);
        t->addSpacing(12);
        t->addWidget(plainLabel(GbTransit, QStringLiteral("МАРШРУТ")));
        LTransitRoute = valueLabel(GbTransit, "LTransitRoute", QString(), 30);
        t->addWidget(LTransitRoute, 1);
        t->addSpacing(12);
        t->addWidget(plainLabel(GbTransit, QStringLiteral("ЧИСЛО СВОБОДНЫХ МЕСТ")));
        EdTransit = new QLineEdit(GbTransit);
        EdTransit->setObjectName(QStringLiteral("EdTransit"));
        EdTransit->setStatusTip(QStringLiteral("Enter - к-во новых мест для транзитного рейса  F9-Рейс F10-ВЫХОД"));
        // Allows zero to three digits, including an empty field.
        EdTransit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")),
                                                                EdTransit));
        EdTransit->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8);
        t->addWidget(EdTransit);
    }
    list->addWidget(GbTransit);

    GbCruise_Time = new QGroupBox(PnList);
    GbCruise_Time->setObjectName(QStringLiteral("GbCruise_Time"));
    GbCruise_Time->setFixedHeight(300);
    {
        auto* s = new QVBoxLayout(GbCruise_Time);
        LStation = new QLabel(GbCruise_Time);
        LStation->setObjectName(QStringLiteral("LStation"));
        Tint(LStation, QColor(0, 0, 128), true);
        s->addWidget(LStation);
        DBGCruise_Time = MakeGrid(GbCruise_Time, "DBGCruise_Time",
                                  QStringLiteral("F8-Станция отправления F9-Текущее расписание F10-ВЫХОД"));
        // The stops model is owned by the form, not by the grid.
        stops_ = new TStopsModel(this);
        DBGCruise_Time->setModel(stops_);
        QHeaderView* h = DBGCruise_Time->horizontalHeader();
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
        h->setSectionResizeMode(TStopsModel::ColName, QHeaderView::Stretch);
        s->addWidget(DBGCruise_Time, 1);
    }
    list->addWidget(GbCruise_Time);

    // The dispatch pane takes the place of the list area.
    pane_ = new TCruiseDispatchPane(dm_, *this, this);
    outer->addWidget(pane_, 1);

    // The hint of the focused input; long hints wrap instead of being cut.
    LHint = new QLabel(this);
    LHint->setObjectName(QStringLiteral("LHint"));
    LHint->setWordWrap(true);
    LHint->setFrameShape(QFrame::StyledPanel);
    // Keeps room for two lines of hint text, so the layout does not jump when a hint wraps.
    LHint->setMinimumHeight(LHint->fontMetrics().height() * 2 + 8);
    LHint->setMargin(3);
    Tint(LHint, QColor(0, 0, 128), true);
    outer->addWidget(LHint);
    setHintLabel(LHint);

    // The focused input also takes a strong frame: the highlight colour alone
    // is faint on many screens.
    setStyleSheet(QStringLiteral("QLineEdit:focus, QDateEdit:focus { border: 2px solid #d35400; background: %1; }"
                                 "QLineEdit[choiceLine=\"true\"]:focus { background: %2; }")
                      .arg(TFmBase::focusColor().name(), TFmBase::choiceFocusColor().name()));

    // The Enter order is the date, then the list, then the pane's fields in the order the pane
    // returns them.
    QList<QWidget*> order{DtDate, DBGCruise};
    order += pane_->fields();
    setEnterOrder(order);
}

void TFmCruise_Day::buildHeader(QVBoxLayout* outer)
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("PnHeader"));
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);
    outer->addWidget(box);

    DBTextCruise = valueLabel(box, "DBTextCruise", QStringLiteral("Рейс"), 6);
    DBTextFirst = valueLabel(box, "DBTextFirst", QStringLiteral("Первая остановка"), 30);
    DBTextLast = valueLabel(box, "DBTextLast", QStringLiteral("Последняя остановка"), 30);
    for (QLabel* l : {DBTextFirst, DBTextLast})
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DBTextKol_Sel = valueLabel(box, "DBTextKol_Sel", QStringLiteral("Продано билетов"), 4);
    DBTextKol_Bron = valueLabel(box, "DBTextKol_Bron", QStringLiteral("Бронь"), 4);
    DBTextSeat_For_Sel = valueLabel(box, "DBTextSeat_For_Sel", QStringLiteral("Мест"), 4);
    DBTextCruise_Work = valueLabel(box, "DBTextCruise_Work", QStringLiteral("Ведомость"), 8);
    DBTextTrans = valueLabel(box, "DBTextTrans", QStringLiteral("Пересажено"), 4);
    Tint(DBTextTrans, Qt::red);

    // Line 1: the trip, its sheet and the counts.
    auto* line1 = new QHBoxLayout;
    // Adds one caption, its value label and a 10-pixel gap to a header line.
    const auto pair = [box](QHBoxLayout* line, const QString& caption, QLabel* value) {
        line->addWidget(plainLabel(box, caption));
        line->addWidget(value);
        line->addSpacing(10);
    };
    pair(line1, QStringLiteral("Рейс"), DBTextCruise);
    pair(line1, QStringLiteral("Ведомость"), DBTextCruise_Work);
    pair(line1, QStringLiteral("Продано билетов"), DBTextKol_Sel);
    pair(line1, QStringLiteral("Бронь"), DBTextKol_Bron);
    pair(line1, QStringLiteral("Мест"), DBTextSeat_For_Sel);
    auto* lTrans = plainLabel(box, QStringLiteral("Пересажено"));
    Tint(lTrans, Qt::red, true);
    line1->addWidget(lTrans);
    line1->addWidget(DBTextTrans);
    line1->addStretch(1);
    ChPreview = new QCheckBox(QStringLiteral("Печать с указ листа (Ctrl-P)"), box);
    ChPreview->setObjectName(QStringLiteral("ChPreview"));
    // Both boxes are disabled, but Ctrl+P in the list still toggles ChPreview, because setChecked
    // works on a disabled box.
    ChPreview->setEnabled(false);
    ChTickets = new QCheckBox(QStringLiteral("Билеты"), box);
    ChTickets->setObjectName(QStringLiteral("ChTickets"));
    ChTickets->setEnabled(false);
    line1->addWidget(ChPreview);
    line1->addWidget(ChTickets);
    g->addLayout(line1, 0, 0);

    // Line 2: the first and last stops, the transfer keys.
    auto* line2 = new QHBoxLayout;
    line2->addWidget(plainLabel(box, QStringLiteral("Остановки")));
    line2->addWidget(DBTextFirst);
    line2->addWidget(plainLabel(box, QStringLiteral("—")));
    line2->addWidget(DBTextLast);
    line2->addStretch(1);
    auto* lTransfer = plainLabel(box, QStringLiteral("F9-Пересадка Ctrl-F9-Информация о пересадке"));
    lTransfer->setObjectName(QStringLiteral("LTransfer"));
    Tint(lTransfer, QColor(0, 0, 128), true);
    line2->addWidget(lTransfer);
    g->addLayout(line2, 1, 0);
}

// ----------------------------------------------------------------- the list

QDate TFmCruise_Day::ChosenDate() const { return DtDate->date(); }

// Returns -1 when the grid has no current index.
int TFmCruise_Day::CurrentRow() const
{
    const QModelIndex i = DBGCruise->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// The pointer refers to a row held by the model. Callers here read it at once, before the rows can
// be replaced.
const TDayRow* TFmCruise_Day::currentRow() const
{
    const int r = CurrentRow();
    return r >= 0 && r < dayList_->rowCount() ? &dayList_->row(r) : nullptr;
}

int TFmCruise_Day::CurrentTrip() const
{
    const TDayRow* r = currentRow();
    return r ? r->Cruise : 0;
}

// Out-of-range rows are ignored. scrollTo makes sure the new current row is visible.
void TFmCruise_Day::SetCurrentRow(int row)
{
    if (row < 0 || row >= dayList_->rowCount())
        return;
    DBGCruise->setCurrentIndex(dayList_->index(row, 0));
    DBGCruise->scrollTo(dayList_->index(row, 0));
}

// The filter is stored first, so later refreshes and ReloadAndLocate use it. On a read error the
// old rows, message and subscription stay as they were and only the error is shown.
void TFmCruise_Day::LoadDayList(const QString& number)
{
    number_ = number;
    QVector<TDayRow> rows;
    QSqlError err;
    if (!LoadDayRows(dm_.DBTrans(), ChosenDate(), number, dm_.QSetting().integer(Setting::STATION), &rows,
                     &err)) {
        Messages::Show(errorText(err), this);
        return;
    }
    setMessage(QString());
    dayList_->setRows(std::move(rows));
    positionOnNow();
    // subscribe() does nothing when the date is unchanged, so reloading the same date keeps the
    // existing subscription.
    subscribe();
}

// Moves to the first row whose valid departure is not yet past, using ClockNow. For example, with
// departures 08:00, 09:30, none and 11:00 and a time of 10:00, rows 0 to 2 are skipped and row 3
// is chosen. At 09:00, row 1 is chosen. Rows without a time are always passed over.
void TFmCruise_Day::positionOnNow()
{
    // Forward from the first row past the trips that have left; the last row
    // when all of them have.
    const int n = dayList_->rowCount();
    if (n == 0)
        return;
    const QTime now = ClockNow();
    int r = 0;
    while (r < n - 1) {
        const QTime t = dayList_->row(r).TimeDep;
        if (t.isValid() && t >= now)
            break;
        ++r;
    }
    SetCurrentRow(r);
}

// Runs from the live timer, so errors are only logged. When the current trip is gone, the same row
// index is kept but clamped to the new last row; for example, row 9 of 10 becomes row 7 of 8. An
// empty list gives -1, and no row is set. The scroll value is restored afterwards, because
// setCurrentIndex may scroll.
void TFmCruise_Day::RefreshDayList()
{
    const int trip = CurrentTrip();
    const int row = CurrentRow();
    const int scroll = DBGCruise->verticalScrollBar()->value();
    QVector<TDayRow> rows;
    QSqlError err;
    if (!LoadDayRows(dm_.DBTrans(), ChosenDate(), number_, dm_.QSetting().integer(Setting::STATION), &rows,
                     &err)) {
        qCWarning(lcCruiseDayForm) << "the day list could not be read again:" << err.text();
        return;
    }
    dayList_->setRows(std::move(rows));
    int at = dayList_->rowOfTrip(trip);
    if (at < 0)
        at = std::min(row, dayList_->rowCount() - 1);
    if (at >= 0)
        DBGCruise->setCurrentIndex(dayList_->index(at, 0));
    DBGCruise->verticalScrollBar()->setValue(scroll);
}

// LoadDayList first puts the list on the current time; only when the trip is still listed does the
// cursor move to it.
void TFmCruise_Day::ReloadAndLocate(int trip)
{
    LoadDayList(number_);
    const int at = dayList_->rowOfTrip(trip);
    if (at >= 0)
        SetCurrentRow(at);
    DBGCruise->setFocus(Qt::OtherFocusReason);
}

// The row is found by trip number, not by position, because a live refresh may have reordered the
// rows.
void TFmCruise_Day::EditTripRow(int trip, const std::function<void(TDayRow&)>& edit)
{
    dayList_->editRow(dayList_->rowOfTrip(trip), edit);
}

// When there is no current row, every field is blank. Stations missing from the cache show their
// number, and key 0 shows nothing.
void TFmCruise_Day::updateHeader()
{
    const TDayRow* r = currentRow();
    const auto num = [](int v) { return QString::number(v); };
    DBTextCruise->setText(r ? num(r->Cruise) : QString());
    const auto station = [this](int key) { return stationNames_.value(key, key ? QString::number(key) : QString()); };
    DBTextFirst->setText(r ? station(r->First) : QString());
    DBTextLast->setText(r ? station(r->Last) : QString());
    DBTextKol_Sel->setText(r ? num(r->KolSel) : QString());
    DBTextKol_Bron->setText(r ? num(r->KolBron) : QString());
    DBTextSeat_For_Sel->setText(r ? num(r->SeatForSel) : QString());
    DBTextCruise_Work->setText(r ? num(r->CruiseWork) : QString());
    DBTextTrans->setText(r ? num(r->Trans) : QString());
}

// Read once, at construction. If the query fails the cache stays empty, and the header then shows
// station numbers.
void TFmCruise_Day::loadStationNames()
{
    stationNames_.clear();
    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    if (::exec(q, QStringLiteral("SELECT STATION, NAME FROM STATION"))) {
        while (q.next())
            stationNames_.insert(q.value(0).toInt(), TrimmedText(q.value(1)));
    }
}

// Shows the system time; the list itself is positioned by ClockNow.
void TFmCruise_Day::tick() { LTime->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); }

void TFmCruise_Day::setMessage(const QString& text)
{
    const TDayRow* r = currentRow();
    // An empty text, or no current row, ties the message to no trip (0).
    messageTrip_ = text.isEmpty() || !r ? 0 : r->Cruise;
    EdMessage->setText(text);
}

// Leaving the pane first lets it finish its own state before the list is shown again.
void TFmCruise_Day::ShowDayList()
{
    pane_->Leave();
    PnList->show();
    setMessage(QString());
    DBGCruise->setFocus(Qt::OtherFocusReason);
}

// The stops pane is always closed. In remote mode Enter does nothing more. Any date more than one
// day from today is reset to today and not loaded: when today is the 10th, the 12th gives days = 2
// and is reset, while the 9th gives -1 and is loaded. Ctrl+D loads any date.
void TFmCruise_Day::DateEntered()
{
    GbCruise_Time->hide();
    if (remoteCode_ != 0)
        return;
    const qint64 days = QDate::currentDate().daysTo(ChosenDate());
    if (days > 1 || days < -1) {
        DtDate->setDate(QDate::currentDate());
        DtDate->setFocus(Qt::OtherFocusReason);
        return;
    }
    LoadDayList();
    DBGCruise->setFocus(Qt::OtherFocusReason);
}

// Unlike positionOnNow, this searches every row and ignores the current one. An empty list passes
// -1 to SetCurrentRow, which ignores it.
void TFmCruise_Day::GoToTime(const QTime& time)
{
    // Departures are whole minutes: so is the time looked for.
    const QTime t(time.hour(), time.minute());
    const int n = dayList_->rowCount();
    for (int r = 0; r < n; ++r) {
        const QTime dep = dayList_->row(r).TimeDep;
        if (dep.isValid() && dep >= t) {
            SetCurrentRow(r);
            return;
        }
    }
    SetCurrentRow(n - 1);
}

// --------------------------------------------------------------- live list

void TFmCruise_Day::subscribe()
{
    // The name is CRUISE_DAY_ followed by the chosen date in yyyy-MM-dd form, so each date has its
    // own channel.
    const QString name = QStringLiteral("CRUISE_DAY_") + ChosenDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (name == eventName_)
        return;
    unsubscribe();
    QSqlDriver* driver = dm_.DBTrans().driver();
    // Without a driver the name stays cleared, so notified() ignores every event.
    if (!driver)
        return;
    // The name is stored even when another screen holds the subscription, so events delivered
    // through that subscription still match in notified().
    eventName_ = name;
    // Another screen on the same connection may listen to the date already;
    // then its subscription serves this one too and stays its own.
    if (driver->subscribedToNotifications().contains(name))
        return;
    // On failure the name is kept but no events will arrive, so the list simply stops following
    // other workstations.
    if (driver->subscribeToNotification(name))
        ownsEvent_ = true;
    else
        qCWarning(lcCruiseDayForm) << "the day list will not follow other workstations:" << driver->lastError().text();
}

// Only a subscription this screen made is removed, and only while the driver is still open. The
// name is cleared in every case.
void TFmCruise_Day::unsubscribe()
{
    if (ownsEvent_) {
        if (QSqlDriver* driver = dm_.DBTrans().driver(); driver && driver->isOpen())
            driver->unsubscribeFromNotification(eventName_);
    }
    ownsEvent_ = false;
    eventName_.clear();
}

void TFmCruise_Day::notified(const QString& name)
{
    // Events are ignored once done() has started, so a late event cannot start the timer again.
    if (name == eventName_ && !closing_)
        live_.start();
}

// When another modal widget is open, the timer is restarted, and the refresh is tried again after
// the same delay until that widget closes.
void TFmCruise_Day::liveRefresh()
{
    // Never under an open question or message of this screen: their caller
    // still works on the rows.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        live_.start();
        return;
    }
    RefreshDayList();
}

// ---------------------------------------------------------------- closing

void TFmCruise_Day::closeByKey() { CloseScreen(); }

// reject() goes through done(), so all the cleanup there also runs for F10 and the host's close
// request.
void TFmCruise_Day::CloseScreen() { reject(); }

void TFmCruise_Day::done(int r)
{
    // closing_ is set before anything else, so an event arriving during the cleanup starts no
    // refresh.
    closing_ = true;
    live_.stop();
    clock_.stop();
    if (pane_->isVisible())
        pane_->Leave();
    unsubscribe();
    if (remoteCode_ != 0) {
        // Zeroed first, so the destructor does not restore the station a second time.
        remoteCode_ = 0;
        dm_.RestoreStationBase();
    }
    TFmBase::done(r);
}

// ---------------------------------------------------------------- focus

void TFmCruise_Day::inputEntered(QWidget* input)
{
    // Only the pane's fields are tracked; the form's own inputs need no enter or leave handling.
    if (pane_->isAncestorOf(input))
        pane_->fieldEntered(input);
}

void TFmCruise_Day::inputLeft(QWidget* input)
{
    if (pane_->isAncestorOf(input))
        pane_->fieldLeft(input);
}

// ---------------------------------------------------------------- keys

bool TFmCruise_Day::formKeyPress(QWidget* target, QKeyEvent* e)
{
    const int key = e->key();
    // The keypad flag is removed, so keypad Enter and keypad keys compare equal to NoModifier.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool enter = (key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier;

    // While the pane is shown, it handles every key aimed at itself or its children, before any
    // rule below.
    if (pane_->isVisible() && (target == pane_ || pane_->isAncestorOf(target)))
        return pane_->keyPress(target, e);

    if (target == DBGCruise)
        return listKeyPress(e);

    // The date field's own children, such as its inner editor, count as the field too.
    if (target == DtDate || DtDate->isAncestorOf(target)) {
        if (enter) {
            DateEntered();
            return true;
        }
        if (key == Qt::Key_D && mods == Qt::ControlModifier) {
            // check() validates the typed date. Unlike Enter, this path has no one-day limit and
            // no remote-mode stop.
            if (!DtDate->check())
                return true;
            LoadDayList();
            DBGCruise->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == DBGCruise_Time) {
        if (mods != Qt::NoModifier)
            return false;
        // Keys with modifiers are left to the grid. F8 takes the stop as the boarding station; F9
        // or Esc closes the pane and goes back to the list.
        if (key == Qt::Key_F8) {
            TakeBoardingStop();
            return true;
        }
        if (key == Qt::Key_F9 || key == Qt::Key_Escape) {
            GbCruise_Time->hide();
            DBGCruise->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == EdTransit) {
        if (enter) {
            AcceptTransit();
            return true;
        }
        // F9 and Esc drop the transit strip without saving anything.
        if (mods == Qt::NoModifier && (key == Qt::Key_F9 || key == Qt::Key_Escape)) {
            GbTransit->hide();
            DBGCruise->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == EdNomerRem && enter) {
        RemoteNumberEntered();
        return true;
    }
    if (target == EdMessage && key == Qt::Key_F9 && mods == Qt::NoModifier) {
        setMessage(QString());
        return true;
    }
    return false;
}

bool TFmCruise_Day::formKeyRelease(QWidget* target, QKeyEvent* e)
{
    // Releases are forwarded only to the pane's children, not to the pane itself.
    if (pane_->isVisible() && pane_->isAncestorOf(target))
        return pane_->keyRelease(target, e);
    return false;
}

bool TFmCruise_Day::listKeyPress(QKeyEvent* e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_E: ExportGrid(); return true;
        case Qt::Key_S: SortList(); return true;
        case Qt::Key_T: GoToTime(ClockNow()); return true;
        case Qt::Key_P: ChPreview->setChecked(!ChPreview->isChecked()); return true;
        // A reprint is offered only for a row with status "РО" and a sheet number above 0; in any
        // other case the key is still taken but does nothing.
        case Qt::Key_F6:
            if (const TDayRow* r = currentRow(); r && r->Status == QStringLiteral("РО") && r->CruiseWork > 0)
                print(CruiseDayPrint::Doc::Reprint, r->CruiseWork, true);
            return true;
        case Qt::Key_F9: ShowTransfers(); return true;
        default: return false;
        }
    }
    // Shift+F6 prints the mail document, under the same status and sheet conditions as Ctrl+F6,
    // and opens it in preview.
    if (mods == Qt::ShiftModifier && key == Qt::Key_F6) {
        if (const TDayRow* r = currentRow(); r && r->Status == QStringLiteral("РО") && r->CruiseWork > 0)
            print(CruiseDayPrint::Doc::Mail, r->CruiseWork, true);
        return true;
    }
    // Any other combination with a modifier falls through to the grid's default handling.
    if (mods != Qt::NoModifier)
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In picker mode Enter picks the sheet instead of opening the stops pane.
        if (mode_ == Mode::Picker)
            Pick();
        else
            ShowStops();
        return true;
    case Qt::Key_F1: OpenDispatchPane(); return true;
    case Qt::Key_F2: ToggleBlock(); return true;
    case Qt::Key_F3: DtDate->setFocus(Qt::OtherFocusReason); return true;
    case Qt::Key_F4: StartTransitReception(); return true;
    case Qt::Key_F5: SearchTime(); return true;
    case Qt::Key_F6: CloseForDeparture(); return true;
    case Qt::Key_F7: ShowSheetInfo(); return true;
    case Qt::Key_F8: ShowLoad(); return true;
    case Qt::Key_F9: OpenTransfer(); return true;
    case Qt::Key_F11: ReturnToSale(); return true;
    case Qt::Key_Tab:
        // "ДЖ на завтра": the list of tomorrow.
        DtDate->setDate(QDate::currentDate().addDays(1));
        LoadDayList();
        return true;
    default: return false;
    }
}
