/*
 * A window for reserving seats and releasing reservations. The operator picks operation 1 or 2, a
 * destination station (or the group kind via F6), a date, a trip, a seat, passenger information, a
 * code and a rule line. formKeyPress and formKeyRelease route keys by the input that has the
 * focus; several keys are swallowed on press and acted on at release. The resetting_ flag tells
 * inputEntered and inputLeft that a focus change or clear is the code's own doing. Now() reads an
 * injectable clock shared by every window.
 */
#include "tickets/fm_bron_seat.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdint>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/reservations.h"
#include "app/settings.h"
#include "db/lock_wait.h"
#include "db/procedures.h"
#include "db/sql.h"
#include "ui/common/entry_fields.h"
#include "ui/common/grid.h"
#include "ui/common/input_rules.h"
#include "ui/common/pickers.h"
#include "util/utils.h"

namespace {

// One function-local static holds the injected clock for all windows; while it is empty the system
// time is used.
std::function<QDateTime()>& nowSource()
{
    static std::function<QDateTime()> now;
    return now;
}

// The five rule lines, shown read-only in GbVid; RuleValue maps each index to its code.
const char* const kRuleTexts[5] = {"СНЯТЬ БРОНЬ ЗА 1 ЧАС", "СНЯТЬ БРОНЬ ЗА 15  МИН", "СНЯТЬ БРОНЬ ЗА -24  ЧАСА",
                                   "СНЯТЬ БРОНЬ ЗА 24 ЧАСА", "СНЯТЬ БРОНЬ ЗА 00 ЧАСОВ"};

} // namespace

// --- the window -----------------------------------------------------------------

void TFmBron_Seat::SetNow(std::function<QDateTime()> n)
{
    // Passing an empty function brings back the system clock.
    nowSource() = std::move(n);
}

bool TFmBron_Seat::clockSet()
{
    return bool(nowSource());
}

QDateTime TFmBron_Seat::Now()
{
    // The date field's default and every date check read this, so a clock set before construction
    // also fixes the initial date.
    return nowSource() ? nowSource()() : QDateTime::currentDateTime();
}

int TFmBron_Seat::RuleValue(int rule)
{
    // Index to code: 0–3 give 1–4, and 4 gives 6, for example. Any index outside 0–4 gives 0.
    static const int values[5] = {1, 2, 3, 4, 6};
    return rule >= 0 && rule < 5 ? values[rule] : 0;
}

TFmBron_Seat::TFmBron_Seat(TDmSt& dm, QWidget* parent)
    : TFmBase(parent), dm_(dm), sets_(std::make_unique<TSeatSets>(dm))
{
    setObjectName(QStringLiteral("FmBron_Seat"));
    setWindowTitle(QStringLiteral("Бронирование мест"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setEscCancels(false);

    // Sets the object name and returns the widget, so the name can be set where the widget is
    // made.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto redLabel = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        return l;
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    auto* top = new QHBoxLayout;
    outer->addLayout(top, 1);

    // Left: departure, destination, date, operation, seat, code, rules.
    auto* left = new QGridLayout;
    top->addLayout(left, 2);
    int row = 0;
    left->addWidget(new QLabel(QStringLiteral(" СТАНЦИЯ ОТПРАВЛЕНИЯ"), this), row, 0);
    LStation = new QLabel(this);
    named(LStation, "LStation");
    LStation->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    left->addWidget(LStation, row++, 1, 1, 3);
    EdFStation = new QLineEdit(this);
    named(EdFStation, "EdFStation");
    EdFStation->setStatusTip(QStringLiteral(
        "Станция назначения Enter-список F2-станция отправления F3-снять бронь по коду F6-группа F9-назад"));
    left->addWidget(EdFStation, row, 0, 1, 2);
    cbStation = new QComboBox(this);
    named(cbStation, "cbStation");
    cbStation->addItems({QStringLiteral("Станция назначения"), QStringLiteral("Группа")});
    // Only shows the current kind; ToggleKind changes it on F6.
    cbStation->setEnabled(false);
    left->addWidget(cbStation, row, 2);
    left->addWidget(redLabel(QStringLiteral("F6")), row++, 3);
    left->addWidget(new QLabel(QStringLiteral("ДАТА"), this), row, 0);
    DtSelTicket = new TDateField(Now().date(), this);
    named(DtSelTicket, "DtSelTicket");
    DtSelTicket->setStatusTip(QStringLiteral("Дата отправления Enter-список рейсов F9-назад"));
    left->addWidget(DtSelTicket, row++, 1);
    left->addWidget(new QLabel(QStringLiteral("1-БРОНИРОВАТЬ  2-РАЗБРОНИРОВАТЬ"), this), row++, 0, 1, 4);
    EdAction = new QLineEdit(this);
    named(EdAction, "EdAction");
    // One character: "1" or "2", checked by ChooseAction.
    EdAction->setMaxLength(1);
    EdAction->setStatusTip(QStringLiteral("Сделайте выбор F10-ВЫХОД"));
    EdAction->setStyleSheet(QStringLiteral("background: lightgray;"));
    TFmBase::setHighlight(EdAction, false);
    left->addWidget(EdAction, row++, 0);
    left->addWidget(new QLabel(QStringLiteral("МЕСТО"), this), row, 0);
    EdPlace = new QLineEdit(this);
    named(EdPlace, "EdPlace");
    EdPlace->setStatusTip(QStringLiteral("Место Enter-проверить F2-салон F3-скрыть салон F9-назад"));
    // EdPlace and EdKodBron both take the Whole input rule.
    InputRules::Attach(EdPlace, InputRules::Rule::Whole);
    left->addWidget(EdPlace, row++, 1);
    left->addWidget(new QLabel(QStringLiteral("Информация о пассажире"), this), row, 0);
    EdPrev_FIO = new QLineEdit(this);
    named(EdPrev_FIO, "EdPrev_FIO");
    EdPrev_FIO->setMaxLength(50);
    EdPrev_FIO->setStatusTip(QStringLiteral("Информация о пассажире Enter-далее F9-назад"));
    left->addWidget(EdPrev_FIO, row++, 1, 1, 3);
    left->addWidget(new QLabel(QStringLiteral("КОД БРОНИ"), this), row, 0);
    EdKodBron = new QLineEdit(this);
    named(EdKodBron, "EdKodBron");
    EdKodBron->setMaxLength(9);
    EdKodBron->setStatusTip(QStringLiteral("Код брони Enter-далее F9-назад"));
    InputRules::Attach(EdKodBron, InputRules::Rule::Whole);
    left->addWidget(EdKodBron, row++, 1);

    GbVid = new QGroupBox(this);
    named(GbVid, "GbVid");
    auto* vid = new QVBoxLayout(GbVid);
    // The first three rule lines have their highlight turned off; the last two are choice lines.
    // Enter on any line calls Reserve with its index.
    for (int i = 0; i < 5; ++i) {
        Ed[i] = new QLineEdit(QString::fromUtf8(kRuleTexts[i]), GbVid);
        Ed[i]->setObjectName(QStringLiteral("Ed%1").arg(i + 1));
        Ed[i]->setReadOnly(true);
        if (i < 3)
            TFmBase::setHighlight(Ed[i], false);
        else
            TFmBase::setChoiceLine(Ed[i]);
        vid->addWidget(Ed[i]);
    }
    Ed[3]->setStatusTip(QStringLiteral("Enter-бронировать"));
    left->addWidget(GbVid, row++, 0, 1, 4);
    LResult = redLabel(QString());
    named(LResult, "LResult");
    left->addWidget(LResult, row++, 0, 1, 4);
    left->setRowStretch(row, 1);

    // Right: the trip list with its stop name, the seat map.
    auto* right = new QVBoxLayout;
    top->addLayout(right, 3);
    LNStay = redLabel(QString());
    named(LNStay, "LNStay");
    right->addWidget(LNStay);
    trips_ = new TBronTripModel(this);
    DBGCruise = MakeGrid(this, "DBGCruise", QStringLiteral("Enter-выбор рейса F8-скрыть F9-назад"), trips_);
    right->addWidget(DBGCruise, 2);
    GbSalon = new QGroupBox(QStringLiteral("Салон"), this);
    named(GbSalon, "GbSalon");
    auto* salon = new QVBoxLayout(GbSalon);
    // A display-only seat map of 4×20 cells: it takes no focus, no editing and no selection.
    SgSalon = new QTableWidget(4, 20, GbSalon);
    named(SgSalon, "SgSalon");
    SgSalon->setFocusPolicy(Qt::NoFocus);
    SgSalon->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SgSalon->setSelectionMode(QAbstractItemView::NoSelection);
    SgSalon->horizontalHeader()->hide();
    SgSalon->verticalHeader()->hide();
    SgSalon->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    salon->addWidget(SgSalon);
    right->addWidget(GbSalon, 1);

    // Bottom: destination stations, reservations.
    auto* bottom = new QHBoxLayout;
    outer->addLayout(bottom, 1);
    GbStation = new QGroupBox(QStringLiteral("Список станций назначения"), this);
    named(GbStation, "GbStation");
    auto* st = new QVBoxLayout(GbStation);
    stations_ = new TBronStationModel(this);
    DBGStation = MakePickGrid(GbStation, "DBGStation", stations_, QStringLiteral("Enter-выбор F9-назад"));
    st->addWidget(DBGStation);
    bottom->addWidget(GbStation, 1);
    GbBron = new QGroupBox(QStringLiteral("Места"), this);
    named(GbBron, "GbBron");
    auto* br = new QVBoxLayout(GbBron);
    LTicket = new QLabel(GbBron);
    named(LTicket, "LTicket");
    br->addWidget(LTicket);
    bron_ = new TBronListModel(this);
    DBGBron = MakeGrid(GbBron, "DBGBron", QStringLiteral("F2-снять бронь F3-снять все F4-закрыть"), bron_);
    br->addWidget(DBGBron);
    // LTicket follows the Ticket of the current reservation row; an invalid or out-of-range row
    // clears it.
    connect(DBGBron->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                LTicket->setText(i.isValid() && i.row() < bron_->rows().size()
                                     ? QString::number(bron_->rows().at(i.row()).Ticket)
                                     : QString());
            });
    bottom->addWidget(GbBron, 2);

    auto* bar = new QStatusBar(this);
    outer->addWidget(bar);
    setStatusBar(bar);

    // The departure station starts from the settings; F2 can change it later.
    departure_ = dm_.QSetting().integer(Setting::STATION);
    LStation->setText(dm_.QSetting().text(Setting::NStation));
    // These panels stay hidden until their step is reached.
    DBGCruise->hide();
    GbSalon->hide();
    GbVid->hide();
    LResult->hide();
    GbBron->hide();
    setEnterOrder({EdAction});
    resize(1100, 720);
    EdAction->setFocus();
}

TFmBron_Seat::~TFmBron_Seat() = default;

// The zero-time timer has w as its context, so the second focus call is dropped if w is destroyed
// first.
void TFmBron_Seat::focusLater(QWidget* w)
{
    // After the key and any message box are done with the focus.
    w->setFocus();
    QTimer::singleShot(0, w, [w] { w->setFocus(); });
}

// --- operation and destination ----------------------------------------------------

bool TFmBron_Seat::ChooseAction()
{
    // Only an exact "1" or "2" is accepted; anything else leaves operation_ as it was and returns
    // false.
    const QString t = EdAction->text();
    if (t == QLatin1String("1"))
        operation_ = 1;
    else if (t == QLatin1String("2"))
        operation_ = 2;
    else
        return false;
    EdFStation->setFocus();
    return true;
}

void TFmBron_Seat::FilterStations()
{
    // Only a destination station is filtered; the group kind has no station list.
    if (kind_ != 0)
        return;
    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    // The typed text is bound, never written into the statement.
    ::exec(q, QStringLiteral("SELECT STATION, NAME FROM STATION\nWHERE (LOWER(NAME) LIKE ?)\nORDER BY NAME"),
         {EdFStation->text().trimmed().toLower() + QLatin1Char('%')});
    QVector<TBronStationModel::Row> rows;
    while (q.next())
        rows.push_back({q.value(0).toInt(), TrimmedText(q.value(1))});
    stations_->setRows(std::move(rows));
    // The first station becomes current, so Enter in the list picks it without moving.
    if (!stations_->rows().isEmpty())
        DBGStation->setCurrentIndex(stations_->index(0, 0));
}

void TFmBron_Seat::ChooseStation()
{
    // Without a valid current row nothing is chosen and the focus stays put.
    const int r = DBGStation->currentIndex().row();
    if (r < 0 || r >= stations_->rows().size())
        return;
    destination_ = stations_->rows().at(r).Station;
    resetting_ = true;
    EdFStation->setText(stations_->rows().at(r).Name);
    resetting_ = false;
    DtSelTicket->setFocus();
}

void TFmBron_Seat::ToggleKind()
{
    // The group kind empties and disables the station list and sets destination_ to 0.
    // LoadTripList then passes 0 as the destination for this kind.
    if (kind_ == 0) {
        kind_ = 1;
        stations_->setRows({});
        DBGStation->setEnabled(false);
        EdFStation->setText(QStringLiteral("Москва"));
        destination_ = 0;
        cbStation->setCurrentIndex(1);
        DtSelTicket->setFocus();
    } else {
        kind_ = 0;
        destination_ = 0;
        EdFStation->clear();
        DBGStation->setEnabled(true);
        cbStation->setCurrentIndex(0);
    }
}

void TFmBron_Seat::PickDeparture()
{
    const TPick p = Pick(TBook::Station, dm_, this);
    // A key of 0 or less leaves the current departure unchanged, for example when the picker is
    // cancelled.
    if (p.key > 0) {
        departure_ = p.key;
        LStation->setText(p.text);
    }
}

// --- date and trip list -----------------------------------------------------------

void TFmBron_Seat::DateEnter()
{
    // A destination is required only for the station kind.
    if (destination_ == 0 && kind_ == 0) {
        Messages::Show(QStringLiteral(" Не указана станция назначения "), this);
        return;
    }
    // Loaded before the list takes the focus, so that a refused date keeps it.
    if (LoadTripList()) {
        DBGCruise->show();
        DBGCruise->setFocus();
    }
}

bool TFmBron_Seat::LoadTripList()
{
    const QDate date = DtSelTicket->date();
    const int roll = dm_.QSetting().integer(Setting::DAY_ROLL);
    auto refuse = [this](const QString& text) {
        trips_->clear();
        DBGCruise->hide();
        Messages::Show(text, this);
        DtSelTicket->setFocus();
        return false;
    };
    // The date may not be before today, nor DAY_ROLL days or more ahead: with DAY_ROLL 10, today+9
    // is allowed and today+10 is refused.
    if (date < Now().date())
        return refuse(QStringLiteral(" Дата меньше текущей даты "));
    if (Now().date().daysTo(date) > roll - 1)
        return refuse(QStringLiteral(" Превышает ") + QString::number(roll) + QStringLiteral(" дней "));
    // Unlike refuse, this path leaves the list visible and the focus where it was.
    if (destination_ == 0 && kind_ == 0) {
        trips_->clear();
        Messages::Show(QStringLiteral(" Не указан пункт назначения "), this);
        return false;
    }
    // sqlKey and sqlDate format the values written into the statement; the group kind sends
    // destination 0.
    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    ::exec(q, QStringLiteral("SELECT * FROM RET_CRUISE_ST(%1,'%2',%3)\nORDER BY RTIME_DEPT")
                .arg(sqlKey(kind_ == 1 ? 0 : destination_), sqlDate(date), sqlKey(departure_)));
    const double take = dm_.QSetting().number(Setting::ST_TAKE);
    const double komis = dm_.QSetting().number(Setting::KOMISSION);
    QVector<TBronTripRow> rows;
    while (q.next()) {
        TBronTripRow r;
        r.Cruise = q.value(QStringLiteral("RCRUISE")).toInt();
        r.Nomer = TrimmedText(q.value(QStringLiteral("RNOMER")));
        r.TimeDept = q.value(QStringLiteral("RTIME_DEPT")).toTime();
        r.NMarkBus = TrimmedText(q.value(QStringLiteral("RNMARK_BUS")));
        r.Seat = q.value(QStringLiteral("RSEAT")).toInt();
        r.FreeSeat = q.value(QStringLiteral("RFREE_SEAT")).toInt();
        r.Price = q.value(QStringLiteral("RPRICE")).toDouble();
        r.SelTicket = q.value(QStringLiteral("RSEL_TICKET")).toInt();
        r.FreeDopSeat = q.value(QStringLiteral("RFREEDOP_SEAT")).toInt();
        r.InSeat = q.value(QStringLiteral("RIN_SEAT")).toInt();
        r.OutSeat = q.value(QStringLiteral("ROUT_SEAT")).toInt();
        r.Distance = q.value(QStringLiteral("RDISTANCE")).toDouble();
        r.NStay = TrimmedText(q.value(QStringLiteral("RNSTAY")));
        r.St = q.value(QStringLiteral("RST")).toInt();
        // INFVIEW is RET_INF_VIEW of the trip and date, read in the same
        // statement rather than once per row.
        r.InfView = r.SelTicket >= 1 ? 1 : q.value(QStringLiteral("INFVIEW")).toInt();
        // The commission applies to the price without the station's take. With price 110, take 10
        // and commission 5, the result is 110 + 110/1.1·5/100 = 115.
        r.AddKomis = r.Price + r.Price / (1 + take / 100) * komis / 100;
        // A trip with tickets already sold is always listed; any other trip only when INFVIEW is
        // 1.
        if (r.InfView == 1)
            rows.push_back(r);
    }
    trips_->setRows(std::move(rows));
    if (!trips_->rows().isEmpty())
        DBGCruise->setCurrentIndex(trips_->index(0, 0));
    // True even when no trip is left, so the list is shown empty.
    return true;
}

const TBronTripRow* TFmBron_Seat::currentTrip() const
{
    const int r = DBGCruise->currentIndex().row();
    // Points into trips_'s rows; the pointer is no longer valid once the rows are replaced or
    // cleared.
    return r >= 0 && r < trips_->rows().size() ? &trips_->rows().at(r) : nullptr;
}

// --- resets ------------------------------------------------------------------------

void TFmBron_Seat::reset(QWidget* focusTo)
{
    // Held across the clears and the focus move, so that inputEntered and inputLeft ignore them.
    // Without it, focusing EdFStation would call reset again. operation_, destination_, departure_
    // and kind_ are not changed here.
    resetting_ = true;
    EdPlace->clear();
    EdKodBron->clear();
    EdPrev_FIO->clear();
    DBGCruise->hide();
    GbVid->hide();
    GbSalon->hide();
    LResult->hide();
    GbBron->hide();
    bron_->setRows({});
    stations_->setRows({});
    trips_->clear();
    EdFStation->clear();
    sheet_ = 0;
    sheetSeats_ = 0;
    if (focusTo)
        focusTo->setFocus();
    resetting_ = false;
}

void TFmBron_Seat::ResetToDestination()
{
    reset(EdFStation);
}

void TFmBron_Seat::ResetToOperation()
{
    reset(EdAction);
}

// --- keys and focus ---------------------------------------------------------------

void TFmBron_Seat::inputEntered(QWidget* input)
{
    // Entering EdAction clears the seat, code and passenger fields and sheet_, but leaves the
    // panels and lists as they are.
    TFmBase::inputEntered(input);
    if (input == EdAction) {
        resetting_ = true;
        EdPlace->clear();
        EdKodBron->clear();
        EdPrev_FIO->clear();
        sheet_ = 0;
        resetting_ = false;
    } else if (input == EdFStation && !resetting_) {
        // With a null target the focus stays where the user put it.
        reset(nullptr);   // entering the destination starts it afresh
    }
}

void TFmBron_Seat::inputLeft(QWidget* input)
{
    TFmBase::inputLeft(input);
    // Nothing is checked during a reset or while the window is hidden.
    if (resetting_ || !isVisible())
        return;
    if (input == EdAction && operation_ == 0) {
        Messages::Show(QStringLiteral(" Сделайте выбор "), this);
        focusLater(EdAction);
    } else if (input == DtSelTicket) {
        const int roll = dm_.QSetting().integer(Setting::DAY_ROLL);
        // Only the upper limit is checked on leaving the date; a past date is refused later by
        // LoadTripList.
        if (Now().date().daysTo(DtSelTicket->date()) > roll - 1) {
            Messages::Show(QStringLiteral(" Не доступная дата "), this);
            focusLater(DtSelTicket);
        }
    } else if (input == EdPlace) {
        const QString t = EdPlace->text().trimmed();
        if (t.isEmpty() || t == QLatin1String("0")) {
            // An empty seat or "0" goes back to the destination. This is deferred to the next
            // event-loop turn, after the focus move that triggered this call has finished.
            QTimer::singleShot(0, this, [this] { ResetToDestination(); });
        } else if (sheet_ != 0) {
            const int seat = typedSeat();
            // A seat is checked only once a trip sheet is open (sheet_ non-zero), against the free
            // extra seats of tripRow_.
            if (seat > 0 && sets_->IsSeatUnavailable(seat, tripRow_.FreeDopSeat)) {
                Messages::Show(QStringLiteral(" Данное место не доступно для продажи "), this);
                focusLater(EdPlace);
            }
        }
    }
}

bool TFmBron_Seat::formKeyPress(QWidget* target, QKeyEvent* e)
{
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // True when the target is the widget itself or lies inside it, such as an editor or viewport
    // inside a grid.
    auto in = [target](QWidget* w) { return target == w || (w && w->isAncestorOf(target)); };

    if (in(EdAction))
        return enter;   // handled on release
    if (in(EdFStation)) {
        if (enter)
            return true;   // on release
        switch (key) {
        case Qt::Key_F2: PickDeparture(); return true;
        case Qt::Key_F3:
            // F3 goes to the code field only for operation 2, and sheet_ is cleared first.
            if (operation_ == 2) {
                sheet_ = 0;
                EdKodBron->setFocus();
            }
            return true;
        case Qt::Key_F6: ToggleKind(); return true;
        case Qt::Key_F9:
            // The focus move back to EdAction is marked as the code's own, so the leave and enter
            // handlers treat it as a reset.
            resetting_ = true;
            EdAction->setFocus();
            resetting_ = false;
            return true;
        default: return false;
        }
    }
    if (in(DBGStation)) {
        if (enter)
            return true;   // on release
        if (key == Qt::Key_F9) {
            ResetToDestination();
            return true;
        }
        return false;
    }
    if (in(DtSelTicket)) {
        if (enter) {
            DateEnter();
            return true;
        }
        if (key == Qt::Key_F9) {
            ResetToDestination();
            return true;
        }
        return false;
    }
    if (in(DBGCruise)) {
        if (enter) {
            OpenTripSheet();
            return true;
        }
        if (key == Qt::Key_F8) {
            DBGCruise->hide();
            DtSelTicket->setFocus();
            return true;
        }
        if (key == Qt::Key_F9) {
            ResetToDestination();
            return true;
        }
        return false;
    }
    if (in(EdPlace)) {
        if (enter) {
            CheckSeat();
            return true;
        }
        if (key == Qt::Key_F2 || key == Qt::Key_F3)
            return true;   // on release
        if (key == Qt::Key_F9) {
            ResetToOperation();
            return true;
        }
        return false;
    }
    if (in(EdPrev_FIO)) {
        if (enter) {
            EdKodBron->setFocus();
            return true;
        }
        if (key == Qt::Key_F9) {
            ResetToOperation();
            return true;
        }
        return false;
    }
    if (in(EdKodBron)) {
        if (enter) {
            KodEnter();
            return true;
        }
        if (key == Qt::Key_F9) {
            ResetToDestination();
            return true;
        }
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        if (!in(Ed[i]))
            continue;
        if (enter) {
            Reserve(i);
            return true;
        }
        if (key == Qt::Key_Up) {
            // Up and Down wrap around the five lines: Up from Ed[0] goes to Ed[(0+4)%5], which is
            // Ed[4].
            Ed[(i + 4) % 5]->setFocus();
            return true;
        }
        if (key == Qt::Key_Down) {
            Ed[(i + 1) % 5]->setFocus();
            return true;
        }
        if (key == Qt::Key_F9) {
            ResetToDestination();
            return true;
        }
        return false;
    }
    if (in(DBGBron)) {
        switch (key) {
        case Qt::Key_F2: ReleaseCurrent(); return true;
        case Qt::Key_F4: CloseReservations(); return true;
        case Qt::Key_F3: return true;
        default: return false;
        }
    }
    return false;
}

// Finishes the keys that formKeyPress swallowed on press. The text of EdFStation is already
// updated when the key is released, so the filter sees the character just typed.
bool TFmBron_Seat::formKeyRelease(QWidget* target, QKeyEvent* e)
{
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (target == EdAction && enter) {
        ChooseAction();
        return true;
    }
    if (target == EdFStation) {
        // Enter moves into the station list only when it is enabled and has rows. Any key other
        // than F2, F3, F6, F9 or F10 refilters it. Every key on EdFStation is reported as handled.
        if (enter && DBGStation->isEnabled() && stations_->rowCount() > 0)
            DBGStation->setFocus();
        else if (!enter && key != Qt::Key_F2 && key != Qt::Key_F3 && key != Qt::Key_F6 && key != Qt::Key_F9
            && key != Qt::Key_F10)
            FilterStations();
        return true;
    }
    if (target == DBGStation && enter) {
        ChooseStation();
        return true;
    }
    if (target == EdPlace) {
        if (key == Qt::Key_F2)
            ShowSeatMap();
        else if (key == Qt::Key_F3)
            HideSeatMap();
        // Only F2 and F3 are consumed here; other keys on EdPlace go on to normal handling.
        return key == Qt::Key_F2 || key == Qt::Key_F3;
    }
    return false;
}
