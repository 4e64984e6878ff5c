/*
 * Runs the cashier's trip window with three panes in one layout: a list of trips from INF_CRUISE
 * filtered by route, carrier or number; a destination search through RET_CRUISE_ST for one station
 * or the group on a chosen date; and a stop pane with a trip's stops and fares counted from the
 * boarding station. LoadTripList, LoadDestinationTrips and OpenStops each fill their own
 * TTableModel and show or hide panes. formKeyPress routes keys from the focused widget to those
 * methods. The boarding station, the chosen destination key and the opened trip's number, route,
 * kind and date are members shared by loadStops, TakeBoardingStop and PrintStops, so OpenStops
 * must set them before loadStops runs.
 */
#include "dispatch/fm_cruise_cashier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/stations.h"
#include "dispatch/cruise_list_print.h"
#include "dispatch/diary_print.h"
#include "db/procedures.h"
#include "db/sql.h"
#include "ui/common/dialogs.h"
#include "ui/common/entry_fields.h"
#include "ui/common/grid.h"
#include "ui/common/grid_export.h"
#include "ui/common/pickers.h"
#include "ui/common/table_model.h"
#include "util/cruise_period.h"
#include "util/clock.h"
#include "util/keyboard.h"

namespace {

using Col = TTableModel::Column;
using Fmt = TTableModel::Format;

// Text shown in the destination field in group mode. In that mode destination_ stays 0, and
// LoadDestinationTrips accepts a zero key only then.
const QString kGroupName = QStringLiteral("Москва");

// A letter typed into the destination field that opens the station picker:
// the Cyrillic capitals and small letters А to я.
bool isCyrillicLetter(const QString& text)
{
    // Key events with no text or with several characters never open the picker.
    if (text.size() != 1)
        return false;
    const ushort u = text.at(0).unicode();
    // The range runs from А to я; Ё and ё lie outside it, so in the destination field those keys
    // are swallowed without opening the picker.
    return u >= 0x0410 && u <= 0x044F;
}

// Copies one row's periodicity columns into the structure InfPeriod reads. Both the trip list and
// the search results carry the same five R-columns, so both use it.
TPeriodInfo periodOf(const DataTable& rows, int row)
{
    TPeriodInfo p;
    p.vidPeriod = rows.value(row, QStringLiteral("RVID_PERIOD"));
    p.period = rows.value(row, QStringLiteral("RPERIOD")).toString();
    p.inDat = rows.value(row, QStringLiteral("RINDAT")).toDate();
    p.outDat = rows.value(row, QStringLiteral("ROUTDAT")).toDate();
    p.curDat = rows.value(row, QStringLiteral("RCUR_DAT")).toDate();
    return p;
}

// Builds a label under parent and gives it an object name only when one is passed.
QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// Reads the boarding station from settings, shows only the trip list pane and loads it, then puts
// focus on the trip grid so arrows and Enter work at once.
TFmCruise_Cashier::TFmCruise_Cashier(TDmSt& dm, QWidget* parent) : TFmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FmCruise_Cashier"));
    setWindowTitle(QStringLiteral("Список рейсов"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // Esc has its own meanings in formKeyPress: it clears the destination in EdSt and closes the
    // stop pane.
    setEscCancels(false);
    build();

    // boarding_ starts as the configured station but F8 in the stop pane can replace it.
    // LoadDestinationTrips still reads the setting directly.
    boarding_ = dm_.QSetting().integer(Setting::STATION);
    boardingName_ = dm_.QSetting().text(Setting::NStation);
    // The search and stop panes start hidden; LoadDestinationTrips and OpenStops show them.
    GbSearch->hide();
    GbCruise_Time->hide();
    LoadTripList();
    DBGCruise->setFocus(Qt::OtherFocusReason);
}

TFmCruise_Cashier::~TFmCruise_Cashier() = default;

// Index 1 is "Группа". Since CbMode takes no focus, only ToggleDestinationMode changes it.
bool TFmCruise_Cashier::GroupMode() const { return CbMode->currentIndex() == 1; }

// Creates every widget and model, then wires the selection, reset and button signals. It must run
// before anything touches the member pointers.
void TFmCruise_Cashier::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    outer->setSpacing(4);

    // Tool bar: the trip-list search, the destination search, printing.
    auto* bar = new QHBoxLayout;
    outer->addLayout(bar);
    CbField = new QComboBox(this);
    CbField->setObjectName(QStringLiteral("CbField"));
    // The item order must match the Field enum, because LoadTripList casts the current index
    // straight to Field.
    CbField->addItems({QStringLiteral("МАРШРУТ"), QStringLiteral("ПЕРЕВОЗЧИК"), QStringLiteral("НОМЕР")});
    CbField->setStatusTip(QStringLiteral("Enter-к рейсам F2-к поиску F3-Станция F10-ВЫХОД"));
    setChoiceLine(CbField);
    bar->addWidget(CbField);
    EdSearch = new QLineEdit(this);
    EdSearch->setObjectName(QStringLiteral("EdSearch"));
    EdSearch->setStatusTip(QStringLiteral("Enter-Поиск F3-Станция F9-К информации о поиске F10-ВЫХОД"));
    bar->addWidget(EdSearch, 1);
    ChCancel = new QCheckBox(QStringLiteral("Отмененные рейсы"), this);
    ChCancel->setObjectName(QStringLiteral("ChCancel"));
    ChCancel->setStatusTip(
        QStringLiteral("При установке данного признака будут отображаться отмененные рейсы"));
    bar->addWidget(ChCancel);
    bar->addSpacing(12);
    CbMode = new QComboBox(this);
    CbMode->setObjectName(QStringLiteral("CbMode"));
    CbMode->addItems({QStringLiteral("Станция"), QStringLiteral("Группа")});
    CbMode->setFocusPolicy(Qt::NoFocus);   // changed only by F6
    bar->addWidget(CbMode);
    EdSt = new QLineEdit(this);
    EdSt->setObjectName(QStringLiteral("EdSt"));
    EdSt->setStatusTip(
        QStringLiteral("F2-Выбор из справочника F6-Группа/Станция F9-Поиск F10-Выход Esc-Очистить "));
    EdSt->setReadOnly(true);   // typing only ever selects through the station picker
    bar->addWidget(EdSt, 1);
    // One date serves both the destination search and, through OpenStops, the fares of a trip
    // opened from the search results.
    DtDate = new TDateField(QDate::currentDate(), this);
    DtDate->setObjectName(QStringLiteral("DtDate"));
    bar->addWidget(DtDate);
    ChTime = new QCheckBox(QStringLiteral("Время"), this);
    ChTime->setObjectName(QStringLiteral("ChTime"));
    ChTime->setStatusTip(QStringLiteral(
        "При установке данного признака отбор по рейсам будет производиться в интервале времени"));
    bar->addWidget(ChTime);
    // The 05:00–23:00 window limits the search only while ChTime is checked.
    DtFrom = new TTimeField(QTime(5, 0), this);
    DtFrom->setObjectName(QStringLiteral("DtFrom"));
    bar->addWidget(DtFrom);
    DtTo = new TTimeField(QTime(23, 0), this);
    DtTo->setObjectName(QStringLiteral("DtTo"));
    bar->addWidget(DtTo);
    BtAll = new QPushButton(QStringLiteral("F2-Все рейсы"), this);
    BtAll->setObjectName(QStringLiteral("BtAll"));
    BtAll->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(BtAll);
    BtPrint = new QPushButton(QStringLiteral("Печать"), this);
    BtPrint->setObjectName(QStringLiteral("BtPrint"));
    BtPrint->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(BtPrint);

    // The trip list with its periodicity box and date list.
    PnCruise = new QWidget(this);
    PnCruise->setObjectName(QStringLiteral("PnCruise"));
    auto* list = new QVBoxLayout(PnCruise);
    list->setContentsMargins(0, 0, 0, 0);
    // InfPeriod is not a query column; LoadTripList adds it to every row before the model gets
    // them.
    trips_ = new TTableModel({Col{QStringLiteral("Отправление"), QStringLiteral("RTIME_DEP"), Fmt::Time},
                              Col{QStringLiteral("Прибытие"), QStringLiteral("RTIME_ARR"), Fmt::Time},
                              Col{QStringLiteral("Рейс"), QStringLiteral("RNOMER")},
                              Col{QStringLiteral("Маршрут"), QStringLiteral("RNROUTE")},
                              Col{QStringLiteral("Перевозчик"), QStringLiteral("RNCARRIER")},
                              Col{QStringLiteral("Марка автомобиля"), QStringLiteral("RNMARK_BUS")},
                              Col{QStringLiteral("Вместимость"), QStringLiteral("RSEAT"), Fmt::Number},
                              Col{QStringLiteral("Тип рейса"), QStringLiteral("RVID")},
                              Col{QStringLiteral("Периодичность"), QStringLiteral("InfPeriod")}},
                             this);
    DBGCruise = MakeGrid(PnCruise, "DBGCruise",
                         QStringLiteral("Enter-Информация о рейсе F2-Печать F3-Время F9-К поиску F10-ВЫХОД"),
                         trips_);
    list->addWidget(DBGCruise, 1);
    auto* under = new QHBoxLayout;
    list->addLayout(under);
    EdPeriod = new QLineEdit(PnCruise);
    EdPeriod->setObjectName(QStringLiteral("EdPeriod"));
    EdPeriod->setReadOnly(true);
    EdPeriod->setFocusPolicy(Qt::NoFocus);
    under->addWidget(EdPeriod, 1);
    LbDates = new QListWidget(PnCruise);
    LbDates->setObjectName(QStringLiteral("LbDates"));
    LbDates->setFocusPolicy(Qt::NoFocus);
    // Five text lines tall and two date widths wide, enough for a short scrolling list of dates.
    LbDates->setMaximumHeight(fontMetrics().height() * 5);
    LbDates->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) * 2);
    // Shown only for trips whose period code is 10; see updatePeriodBox.
    LbDates->hide();
    under->addWidget(LbDates);
    outer->addWidget(PnCruise, 1);
    // The period box follows the current row and is refreshed after each reload, because a reset
    // leaves the current index stale.
    connect(DBGCruise->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updatePeriodBox(); });
    connect(trips_, &QAbstractItemModel::modelReset, this, [this] { updatePeriodBox(); });

    // The destination search.
    GbSearch = new QGroupBox(this);
    GbSearch->setObjectName(QStringLiteral("GbSearch"));
    auto* search = new QVBoxLayout(GbSearch);
    auto* labels = new QHBoxLayout;
    search->addLayout(labels);
    DBTextCruise = label(GbSearch, QString(), "DBTextCruise");
    DBTextStay = label(GbSearch, QString(), "DBTextStay");
    labels->addWidget(DBTextCruise);
    labels->addWidget(DBTextStay, 1);
    // NameRoute, NameCarrier, Inf_Period, It_Price and It_AllPrice are added by
    // LoadDestinationTrips; the other columns come from the procedure.
    found_ = new TTableModel({Col{QStringLiteral("Отправление"), QStringLiteral("RTIME_DEPT"), Fmt::Time},
                              Col{QStringLiteral("Прибытие"), QStringLiteral("RTIME_ARR"), Fmt::Time},
                              Col{QStringLiteral("Рейс"), QStringLiteral("RNOMER")},
                              Col{QStringLiteral("Маршрут"), QStringLiteral("NameRoute")},
                              Col{QStringLiteral("Перевозчик"), QStringLiteral("NameCarrier")},
                              Col{QStringLiteral("Марка автомобиля"), QStringLiteral("RNMARK_BUS")},
                              Col{QStringLiteral("Вместимость"), QStringLiteral("RSEAT"), Fmt::Number},
                              Col{QStringLiteral("Тип рейса"), QStringLiteral("RVID")},
                              Col{QStringLiteral("Период"), QStringLiteral("Inf_Period")},
                              Col{QStringLiteral("К Оплате"), QStringLiteral("It_Price"), Fmt::Money},
                              Col{QStringLiteral("Ст билета"), QStringLiteral("RPRICE"), Fmt::Money},
                              Col{QStringLiteral("Усл. п/п"), QStringLiteral("RKOMIS"), Fmt::Money},
                              Col{QStringLiteral("Предварительно"), QStringLiteral("It_AllPrice"), Fmt::Money}},
                             this);
    DBGCruise_St = MakeGrid(GbSearch, "DBGCruise_St",
                            QStringLiteral("Enter-Информация о рейсе F2-Печать F9-Поиск F10-Выход"), found_);
    search->addWidget(DBGCruise_St, 1);
    outer->addWidget(GbSearch, 1);
    connect(DBGCruise_St->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateSearchLabels(); });
    connect(found_, &QAbstractItemModel::modelReset, this, [this] { updateSearchLabels(); });

    // The stop pane.
    GbCruise_Time = new QGroupBox(QStringLiteral("Расписание"), this);
    GbCruise_Time->setObjectName(QStringLiteral("GbCruise_Time"));
    auto* stopsBox = new QVBoxLayout(GbCruise_Time);
    auto* head = new QHBoxLayout;
    stopsBox->addLayout(head);
    LTrip = label(GbCruise_Time, QString(), "LTrip");
    LStation = label(GbCruise_Time, QString(), "LStation");
    head->addWidget(LTrip, 1);
    head->addWidget(LStation, 1);
    // Station and times come from the stop query; Cost, Cost_Komis, Cost_Bg and All_Len are filled
    // by loadStops.
    stops_ = new TTableModel({Col{QStringLiteral("Станция"), QStringLiteral("RNAME")},
                              Col{QStringLiteral("Прибытие"), QStringLiteral("RIN_TIME"), Fmt::Time},
                              Col{QStringLiteral("Стоянка"), QStringLiteral("RPARKING_TIME"), Fmt::Time},
                              Col{QStringLiteral("Отправление"), QStringLiteral("ROUT_TIME"), Fmt::Time},
                              Col{QStringLiteral("Ст билета"), QStringLiteral("Cost"), Fmt::Money},
                              Col{QStringLiteral("Предварит"), QStringLiteral("Cost_Komis"), Fmt::Money},
                              Col{QStringLiteral("Ст багажа"), QStringLiteral("Cost_Bg"), Fmt::Money},
                              Col{QStringLiteral("Расстояние"), QStringLiteral("All_Len"), Fmt::Money}},
                             this);
    DBGCruise_Time = MakeGrid(GbCruise_Time, "DBGCruise_Time",
                              QStringLiteral("Esc-Рейсы F2-Печать F8-Изменить станцию F9-К Поиску F10-ВЫХОД"),
                              stops_);
    stopsBox->addWidget(DBGCruise_Time, 1);
    outer->addWidget(GbCruise_Time, 1);

    LHint = new QLabel(this);
    LHint->setObjectName(QStringLiteral("LHint"));
    outer->addWidget(LHint);
    setHintLabel(LHint);

    // Toggling cancelled trips reloads the list at once with the same search text.
    connect(ChCancel, &QCheckBox::clicked, this, [this] {
        LoadTripList();
        DBGCruise->setFocus(Qt::OtherFocusReason);
    });
    // Same as F2 in the date field: the search with the negated destination key.
    connect(BtAll, &QPushButton::clicked, this, [this] { LoadDestinationTrips(true); });
    // Prints the trip list while its pane is visible, otherwise the search results. The stop pane
    // is printed only by F2 in its grid.
    connect(BtPrint, &QPushButton::clicked, this, [this] {
        if (PnCruise->isVisible())
            PrintTripList();
        else
            PrintSearch();
    });
}

// ------------------------------------------------------------- trip list

void TFmCruise_Cashier::LoadTripList()
{
    // Builds the WHERE from the search field and the cancelled flag, then recomputes the
    // periodicity text for every row. An empty search text drops the field filter.
    const QString text = EdSearch->text().trimmed();
    const QString today = sqlDate(QDate::currentDate());
    QStringList where;
    QVariantList binds;
    if (!text.isEmpty()) {
        // Route and carrier match a fragment; number matches exactly. A CbField index outside the
        // three cases adds no filter.
        switch (static_cast<Field>(CbField->currentIndex())) {
        case Field::Route:
            where << QStringLiteral("(LOWER(RNROUTE) LIKE ? ESCAPE '\\')");
            // Both sides are lower-cased so the match ignores case. The pattern escapes with a
            // backslash, matching the ESCAPE clause.
            binds << LikePattern(text.toLower(), LikeMatch::Fragment);
            break;
        case Field::Carrier:
            where << QStringLiteral("(LOWER(RNCARRIER) LIKE ? ESCAPE '\\')");
            binds << LikePattern(text.toLower(), LikeMatch::Fragment);
            break;
        case Field::Number:
            where << QStringLiteral("(TRIM(RNOMER) = ?)");
            binds << text;
            break;
        }
    }
    // Without the checkbox, only trips with a period code whose end date is empty or not before
    // today are kept.
    if (!ChCancel->isChecked())
        where << QStringLiteral("(RVID_PERIOD IS NOT NULL) AND ((ROUTDAT IS NULL) OR (ROUTDAT >= '%1'))").arg(today);
    QString sql = QStringLiteral("SELECT * FROM INF_CRUISE\n");
    if (!where.isEmpty())
        sql += QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND ")) + QLatin1Char('\n');
    sql += QStringLiteral("ORDER BY RTIME_DEP");

    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    QSqlError err;
    // On a query error the message is shown and the model keeps its previous rows.
    if (!::exec(q, sql, binds, &err)) {
        Messages::Show(errorText(err), this);
        return;
    }
    DataTable rows = DataTable::fromQuery(q);
    // The same date is used for every row so all texts are computed against one day.
    const int col = rows.addField(QStringLiteral("InfPeriod"));
    const QDate now = QDate::currentDate();
    for (int i = 0; i < rows.size(); ++i)
        rows.set(i, col, InfPeriod(periodOf(rows, i), now, nullptr, TPeriodStyle::TripList));
    trips_->setRows(std::move(rows));
    // Selecting row 0 makes updatePeriodBox show the first trip's period.
    if (trips_->rowCount() > 0)
        DBGCruise->selectRow(0);
}

// Shows the current trip's period text and, for period code 10, lists the dates in RPERIOD.
void TFmCruise_Cashier::updatePeriodBox()
{
    const QModelIndex i = DBGCruise->currentIndex();
    LbDates->clear();
    // With no valid current row both the text and the date list are cleared and the list is
    // hidden.
    if (!i.isValid() || i.row() >= trips_->rowCount()) {
        EdPeriod->clear();
        LbDates->hide();
        return;
    }
    EdPeriod->setText(trips_->value(i.row(), QStringLiteral("InfPeriod")).toString());
    const QVariant code = trips_->value(i.row(), QStringLiteral("RVID_PERIOD"));
    // A null code is never treated as 10. The dates are split on '#', and blank parts are dropped:
    // "A#B#" gives two entries.
    if (!code.isNull() && code.toInt() == 10) {
        const QStringList dates = trips_->value(i.row(), QStringLiteral("RPERIOD")).toString().split(QLatin1Char('#'));
        for (const QString& d : dates)
            if (!d.trimmed().isEmpty())
                LbDates->addItem(d.trimmed());
        LbDates->show();
    } else {
        LbDates->hide();
    }
}

// Moves the selection forward to the first trip leaving at or after t; it never moves back. With
// departures 06:00, 08:30 and 12:00, row 0 current and t = 09:00, it stops on row 2.
void TFmCruise_Cashier::GoForwardToTime(const QTime& t)
{
    const int n = trips_->rowCount();
    if (n == 0)
        return;
    // With no current row the index is -1, so the scan starts at row 0.
    int row = std::max(0, DBGCruise->currentIndex().row());
    // The loop never passes the last row: when no later departure is found, for t = 23:30 above,
    // that row is selected. Rows with an invalid time are passed over.
    while (row < n - 1) {
        const QTime dep = trips_->value(row, QStringLiteral("RTIME_DEP")).toTime();
        if (dep.isValid() && dep >= t)
            break;
        ++row;
    }
    DBGCruise->selectRow(row);
}

// ------------------------------------------------------- destination search

void TFmCruise_Cashier::ToggleDestinationMode()
{
    // The key is reset in both directions. Leaving group mode clears the field and returns focus
    // to it; entering group mode shows the group name and moves on to the date.
    destination_ = 0;
    if (GroupMode()) {
        CbMode->setCurrentIndex(0);
        EdSt->clear();
        EdSt->setFocus(Qt::OtherFocusReason);
        return;
    }
    CbMode->setCurrentIndex(1);
    EdSt->setText(kGroupName);
    focusDate();
}

// Ignored in group mode. A letter typed in EdSt arrives as initial so the picker can start from
// it.
void TFmCruise_Cashier::PickDestination(const QString& initial)
{
    if (GroupMode())
        return;
    const TPick p = Pick(TBook::Station, dm_, this, initial);
    // Key 0 means nothing was chosen; the previous destination and its text stay as they were.
    if (p.key == 0)
        return;
    destination_ = p.key;
    EdSt->setText(p.text);
    // After a typed letter focus moves on to the date; after F2 it stays in the field.
    if (!initial.isEmpty())
        focusDate();
}

// In group mode the group name stays in the field while the key is already 0.
void TFmCruise_Cashier::ClearDestination()
{
    destination_ = 0;
    if (!GroupMode())
        EdSt->clear();
}

// Runs the destination search for the date in DtDate and switches to the search pane. Returns
// false, with the pane unchanged, if no station is chosen outside group mode or the query fails.
bool TFmCruise_Cashier::LoadDestinationTrips(bool allTrips)
{
    if (destination_ == 0 && !GroupMode()) {
        Messages::Show(QStringLiteral(" Отсутствует информация о станции назначения "), this);
        return false;
    }
    // The search always uses the configured station, not a boarding stop picked with F8.
    const int station = dm_.QSetting().integer(Setting::STATION);
    // allTrips negates the destination key and the station is always passed negated. In group mode
    // both signs give 0.
    const int d = allTrips ? -destination_ : destination_;
    QString sql = QStringLiteral("SELECT * FROM RET_CRUISE_ST(%1,'%2',%3)\n")
                      .arg(d)
                      .arg(sqlDate(DtDate->date()))
                      .arg(-station);
    // The times go in as HH:mm text and BETWEEN keeps both ends, so a trip at exactly 23:00 still
    // appears.
    if (ChTime->isChecked())
        sql += QStringLiteral("WHERE (RTIME_DEPT BETWEEN '%1' AND '%2')\n")
                   .arg(DtFrom->time().toString(QStringLiteral("HH:mm")), DtTo->time().toString(QStringLiteral("HH:mm")));
    sql += QStringLiteral("ORDER BY RTIME_DEPT");

    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    QSqlError err;
    if (!::exec(q, sql, {}, &err)) {
        Messages::Show(errorText(err), this);
        return false;
    }
    DataTable rows = DataTable::fromQuery(q);
    // Route and carrier names, fees: columns of the procedure's own rows.
    const int cRoute = rows.addField(QStringLiteral("NameRoute"));
    const int cCarrier = rows.addField(QStringLiteral("NameCarrier"));
    const int cPeriod = rows.addField(QStringLiteral("Inf_Period"));
    const int cPrice = rows.addField(QStringLiteral("It_Price"));
    const int cAll = rows.addField(QStringLiteral("It_AllPrice"));
    const QDate now = QDate::currentDate();
    for (int i = 0; i < rows.size(); ++i) {
        rows.set(i, cRoute, rows.value(i, QStringLiteral("RNROUTE")).toString().trimmed());
        rows.set(i, cCarrier, rows.value(i, QStringLiteral("RNCARRIER")).toString().trimmed());
        rows.set(i, cPeriod, InfPeriod(periodOf(rows, i), now, nullptr, TPeriodStyle::SearchList));
        const double price = rows.value(i, QStringLiteral("RPRICE")).toDouble();
        const double komis = rows.value(i, QStringLiteral("RKOMIS")).toDouble();
        // A positive fee is added to the ticket price, otherwise the price alone is kept: price
        // 500 and RKOMIS 30 give 530, RKOMIS 0 gives 500.
        rows.set(i, cPrice, komis > 0 ? price + komis : price);
        const double take = rows.value(i, QStringLiteral("RST_TAKE")).toDouble();
        const double komission = rows.value(i, QStringLiteral("RKOMISSION")).toDouble();
        // The take percentage is removed first and the commission percentage of that base is
        // added: price 110, take 10, commission 5 gives 110·100/110 = 100, then 100·5/100 = 5, so
        // 115.
        rows.set(i, cAll, price + price * 100 / (take + 100) * komission / 100);
    }
    found_->setRows(std::move(rows));
    // Hides both other panes; the stop pane closes even if it was open from the trip list.
    PnCruise->hide();
    GbCruise_Time->hide();
    GbSearch->show();
    if (found_->rowCount() > 0)
        DBGCruise_St->selectRow(0);
    DBGCruise_St->setFocus(Qt::OtherFocusReason);
    return true;
}

// Shows the current result's RCRUISE value and trimmed RNSTAY above the grid, or clears both when
// no row is current.
void TFmCruise_Cashier::updateSearchLabels()
{
    const QModelIndex i = DBGCruise_St->currentIndex();
    if (!i.isValid() || i.row() >= found_->rowCount()) {
        DBTextCruise->clear();
        DBTextStay->clear();
        return;
    }
    DBTextCruise->setText(found_->value(i.row(), QStringLiteral("RCRUISE")).toString());
    DBTextStay->setText(found_->value(i.row(), QStringLiteral("RNSTAY")).toString().trimmed());
}

// Returns to the trip list without reloading it and puts focus on the field selector.
void TFmCruise_Cashier::ShowTripList()
{
    GbCruise_Time->hide();
    GbSearch->hide();
    PnCruise->show();
    focusField();
}

void TFmCruise_Cashier::focusField() { CbField->setFocus(Qt::OtherFocusReason); }

void TFmCruise_Cashier::focusDate() { DtDate->setFocus(Qt::OtherFocusReason); }

// Does nothing when there are no results. It selects the last row and then the first before
// writing the grid to a spreadsheet in the configured pdfDir.
void TFmCruise_Cashier::exportSearch()
{
    if (found_->rowCount() == 0)
        return;
    DBGCruise_St->selectRow(found_->rowCount() - 1);
    DBGCruise_St->selectRow(0);
    ExportGridToSpreadsheet(*DBGCruise_St, dm_.Config().pdfDir);
}

// -------------------------------------------------------------- documents

bool TFmCruise_Cashier::PrintTripList()
{
    // Renders the trip list as shown, with its filters, and opens it in preview; on a render
    // failure the error is shown and false returned.
    rpt::RenderedReport r;
    QString error;
    if (!cruiselist::RenderTripList(dm_.QSetting(), trips_->rows(), cruiselist::PrintingTime(), &r, &error)) {
        ShowDiaryFailure(error, this);
        return false;
    }
    return OutputDiaryDocument(dm_, r, DiaryOutput::Preview, false, this);
}

bool TFmCruise_Cashier::PrintSearch()
{
    rpt::RenderedReport r;
    QString error;
    // The destination text from EdSt is trimmed and passed with the rows, so group mode prints the
    // group name.
    if (!cruiselist::RenderSearch(dm_.QSetting(), found_->rows(), EdSt->text().trimmed(), cruiselist::PrintingTime(), &r,
                                  &error)) {
        ShowDiaryFailure(error, this);
        return false;
    }
    return OutputDiaryDocument(dm_, r, DiaryOutput::Preview, false, this);
}

bool TFmCruise_Cashier::PrintStops()
{
    rpt::RenderedReport r;
    QString error;
    // Uses the number and route saved by OpenStops, so it needs OpenStops to have run once.
    if (!cruiselist::RenderStops(dm_.QSetting(), stops_->rows(), openedNomer_, openedRoute_, cruiselist::PrintingTime(), &r,
                                 &error)) {
        ShowDiaryFailure(error, this);
        return false;
    }
    return OutputDiaryDocument(dm_, r, DiaryOutput::Preview, false, this);
}

// -------------------------------------------------------------- stop pane

void TFmCruise_Cashier::OpenStops(bool fromSearch)
{
    // Opens the stop pane for the current row of the trip list or of the search results. With no
    // valid current row nothing changes.
    QTableView* grid = fromSearch ? DBGCruise_St : DBGCruise;
    TTableModel* model = fromSearch ? found_ : trips_;
    const QModelIndex i = grid->currentIndex();
    if (!i.isValid() || i.row() >= model->rowCount())
        return;
    const int row = i.row();
    stopsFromSearch_ = fromSearch;
    openedTrip_ = model->value(row, QStringLiteral("RCRUISE")).toInt();
    openedNomer_ = model->value(row, QStringLiteral("RNOMER")).toString().trimmed();
    // Search rows carry the trimmed route in NameRoute; trip-list rows carry it in RNROUTE.
    openedRoute_ = model->value(row, fromSearch ? QStringLiteral("NameRoute") : QStringLiteral("RNROUTE"))
                       .toString()
                       .trimmed();
    openedKind_ = model->value(row, QStringLiteral("RVID")).toString();
    // A trip from the search is priced for the searched date; one from the trip list is priced for
    // today.
    stopsDate_ = fromSearch ? DtDate->date() : QDate::currentDate();
    // The tariff flag is always taken for today, even when stopsDate_ is the searched date;
    // loadStops compares it with 1.
    tariffFlag_ = dm_.SheetCalcTarif(openedTrip_, QDate::currentDate());
    LTrip->setText(QStringLiteral("Рейс № ") + openedNomer_ + QLatin1Char(' ') + openedRoute_);
    // The first load only reveals where the boarding station sits in this trip. Its lengths use
    // the previous boarding order and are replaced by the second load.
    loadStops();
    // If the boarding station is not among the stops the order stays 0, and every stop with a
    // positive order later gets a length.
    boardingOrder_ = 0;
    const DataTable& rows = stops_->rows();
    for (int r = 0; r < rows.size(); ++r)
        if (rows.value(r, QStringLiteral("RST")).toInt() == boarding_) {
            boardingOrder_ = rows.value(r, QStringLiteral("RORD")).toInt();
            break;
        }
    // The lengths depend on the boarding order: fill them now that it is known.
    loadStops();
    GbCruise_Time->show();
    if (stops_->rowCount() > 0)
        DBGCruise_Time->selectRow(0);
    DBGCruise_Time->setFocus(Qt::OtherFocusReason);
}

// Reloads the opened trip's stops from boarding_ on stopsDate_ and computes fares, commission,
// baggage and lengths per stop. The opened-trip fields and boardingOrder_ must already be set.
void TFmCruise_Cashier::loadStops()
{
    LStation->setText(QStringLiteral("Станция отправления: ") + boardingName_);
    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    QSqlError err;
    // On failure the message is shown and the previous rows stay in the model.
    if (!proc::OpenCruiseTime(q, openedTrip_, stopsDate_, boarding_, &err)) {
        Messages::Show(errorText(err), this);
        return;
    }
    DataTable rows = DataTable::fromQuery(q);
    const int cLen = rows.addField(QStringLiteral("All_Len"));
    const int cCost = rows.addField(QStringLiteral("Cost"));
    const int cKomis = rows.addField(QStringLiteral("Cost_Komis"));
    const int cBg = rows.addField(QStringLiteral("Cost_Bg"));
    // The boarding station's fees for the trip kind are the same for every stop.
    const proc::TStationFee fee = proc::TakeProc(dm_.DBTrans(), openedKind_, boarding_);
    for (int i = 0; i < rows.size(); ++i) {
        const int st = rows.value(i, QStringLiteral("RST")).toInt();
        const int ord = rows.value(i, QStringLiteral("RORD")).toInt();
        // Only stops after the boarding order get a length; the boarding stop and earlier ones
        // show 0.
        rows.set(i, cLen, ord > boardingOrder_ ? dm_.TripLength(openedTrip_, boarding_, st) : 0.0);
        // The fare is looked up from boarding_ to each stop, with the tariff option on when the
        // flag is 1 or more.
        const double cost = dm_.TripFare(openedTrip_, boarding_, stopsDate_, st, tariffFlag_ >= 1, openedKind_);
        // base is the fare without the take percentage: with take 100 it is half the fare.
        // Commission and baggage are percentages of this base.
        const double base = cost / (fee.take / 100 + 1);
        rows.set(i, cCost, cost);
        rows.set(i, cKomis, cost + fee.commission / 100 * base);
        rows.set(i, cBg, fee.baggage / 100 * base);
    }
    stops_->setRows(std::move(rows));
}

// Makes the current stop the boarding station and recomputes the pane from it. The choice lasts
// for later OpenStops calls in this window.
void TFmCruise_Cashier::TakeBoardingStop()
{
    const QModelIndex i = DBGCruise_Time->currentIndex();
    if (!i.isValid() || i.row() >= stops_->rowCount())
        return;
    const int row = i.row();
    boarding_ = stops_->value(row, QStringLiteral("RST")).toInt();
    boardingName_ = stops_->value(row, QStringLiteral("RNAME")).toString().trimmed();
    boardingOrder_ = stops_->value(row, QStringLiteral("RORD")).toInt();
    loadStops();
    if (stops_->rowCount() > 0)
        DBGCruise_Time->selectRow(std::min(row, stops_->rowCount() - 1));
}

// ------------------------------------------------------------------- keys

void TFmCruise_Cashier::inputEntered(QWidget* input)
{
    // Entering EdSt switches to the Russian layout so typed letters fall in the range that opens
    // the station picker.
    TFmBase::inputEntered(input);
    if (input == EdSt)
        SwitchToRussianLayout();
}

// Routes each key by the widget that has focus. Returning true consumes the key; false lets it go
// on to the base form or the widget.
bool TFmCruise_Cashier::formKeyPress(QWidget* target, QKeyEvent* e)
{
    const int key = e->key();
    // Keypad keys count as plain, so Enter on the keypad and the main Enter act the same.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (target == CbField) {
        if (enter) {
            DBGCruise->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F2) {
            EdSearch->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F3) {
            EdSt->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == EdSearch) {
        // Enter reloads only while the trip list pane is visible, but it is consumed either way.
        if (enter) {
            if (PnCruise->isVisible()) {
                LoadTripList();
                DBGCruise->setFocus(Qt::OtherFocusReason);
            }
            return true;
        }
        if (key == Qt::Key_F3) {
            EdSt->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F9) {
            EdSearch->clear();
            focusField();
            return true;
        }
        return false;
    }
    if (target == EdSt) {
        if (enter) {
            // Enter moves on to the date only once a destination is set or group mode is on;
            // otherwise it is swallowed.
            if (GroupMode() || destination_ != 0)
                focusDate();
            return true;
        }
        if (key == Qt::Key_Escape) {
            ClearDestination();
            return true;
        }
        if (key == Qt::Key_F2) {
            PickDestination(QString());
            return true;
        }
        if (key == Qt::Key_F6) {
            ToggleDestinationMode();
            return true;
        }
        if (key == Qt::Key_F9) {
            focusField();
            return true;
        }
        // Only plain or shifted Cyrillic letters open the picker, and not in group mode.
        if (!GroupMode() && (mods == Qt::NoModifier || mods == Qt::ShiftModifier) && isCyrillicLetter(e->text())) {
            PickDestination(e->text());
            return true;
        }
        // Arrows, Tab and other keys without printable text still reach the read-only field.
        return !e->text().isEmpty() && e->text().at(0).isPrint();   // never typed
    }
    if (target == DtDate) {
        if (enter) {
            LoadDestinationTrips(false);
            return true;
        }
        if (key == Qt::Key_F2) {
            LoadDestinationTrips(true);
            return true;
        }
        return false;
    }
    if (target == DBGCruise) {
        if (enter) {
            OpenStops(false);
            return true;
        }
        if (key == Qt::Key_F2) {
            PrintTripList();
            return true;
        }
        if (key == Qt::Key_F3) {
            // The time dialog starts at the current clock time and the grid moves only if the
            // dialog is accepted.
            QTime t = ClockNow();
            if (AskTime(t, this))
                GoForwardToTime(t);
            return true;
        }
        if (key == Qt::Key_F9) {
            // F9 clears the search text and reloads the full list before returning to the field
            // selector.
            EdSearch->clear();
            LoadTripList();
            focusField();
            return true;
        }
        return false;
    }
    if (target == DBGCruise_St) {
        if (enter) {
            OpenStops(true);
            return true;
        }
        if (key == Qt::Key_F2) {
            PrintSearch();
            return true;
        }
        if (key == Qt::Key_F9) {
            ShowTripList();
            return true;
        }
        return false;
    }
    if (target == DBGCruise_Time) {
        // Closing the stop pane returns focus to whichever grid it was opened from, as recorded by
        // OpenStops.
        if (key == Qt::Key_Escape) {
            GbCruise_Time->hide();
            (stopsFromSearch_ ? DBGCruise_St : DBGCruise)->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F8) {
            TakeBoardingStop();
            return true;
        }
        if (key == Qt::Key_F2) {
            PrintStops();
            return true;
        }
        if (key == Qt::Key_F9) {
            ShowTripList();
            return true;
        }
        return false;
    }
    return false;
}

bool TFmCruise_Cashier::formKeyRelease(QWidget* target, QKeyEvent* e)
{
    // Ctrl+E in the search grid is handled on release, when the key press has already reached the
    // grid.
    if (target == DBGCruise_St && e->key() == Qt::Key_E && (e->modifiers() & Qt::ControlModifier)) {
        exportSearch();
        return true;
    }
    return false;
}
