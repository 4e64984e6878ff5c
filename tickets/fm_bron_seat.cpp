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

std::function<QDateTime()>& nowSource()
{
    static std::function<QDateTime()> now;
    return now;
}

QDateTime now()
{
    return nowSource() ? nowSource()() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

const char* const kRuleTexts[5] = {"СНЯТЬ БРОНЬ ЗА 1 ЧАС", "СНЯТЬ БРОНЬ ЗА 15  МИН", "СНЯТЬ БРОНЬ ЗА -24  ЧАСА",
                                   "СНЯТЬ БРОНЬ ЗА 24 ЧАСА", "СНЯТЬ БРОНЬ ЗА 00 ЧАСОВ"};

QString header(int section, std::initializer_list<const char*> names)
{
    int i = 0;
    for (const char* n : names) {
        if (i++ == section)
            return QString::fromUtf8(n);
    }
    return {};
}

bool isSeatTaken(const QSqlError& e)
{
    return e.text().contains(QStringLiteral("уже занято")) || e.text().contains(QStringLiteral("E_SEAT_TAKEN"));
}

} // namespace

// --- trip list ------------------------------------------------------------------

int TBronTripModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(rows_.size()); }
int TBronTripModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : ColumnCount; }

QVariant TBronTripModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const TBronTripRow& r = rows_.at(index.row());
    if (role == Qt::TextAlignmentRole && index.column() >= ColSeat)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColNomer: return r.Nomer;
    case ColTimeDept: return r.TimeDept.isValid() ? r.TimeDept.toString(QStringLiteral("HH:mm")) : QString();
    case ColNMarkBus: return r.NMarkBus;
    case ColSeat: return r.Seat;
    case ColFreeSeat: return r.FreeSeat;
    case ColPrice: return QString::number(r.Price, 'f', 2);
    case ColAddKomis: return QString::number(r.AddKomis, 'f', 2);
    default: return {};
    }
}

QVariant TBronTripModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    return header(section, {"Номер", "Вр отправл", "Марка машины", "Вмес-ть", "К-во св мест", "Стоим билета",
                            "Предварит"});
}

void TBronTripModel::setRows(QVector<TBronTripRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// --- station list ---------------------------------------------------------------

int TBronStationModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(rows_.size()); }
int TBronStationModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : 1; }

QVariant TBronStationModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || role != Qt::DisplayRole)
        return {};
    return rows_.at(index.row()).Name;
}

QVariant TBronStationModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return QStringLiteral("Наименование");
    return QAbstractTableModel::headerData(section, o, role);
}

void TBronStationModel::setRows(QVector<Row> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// --- reservation list -----------------------------------------------------------

int TBronListModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(rows_.size()); }
int TBronListModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : ColumnCount; }

QVariant TBronListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const TBronRow& r = rows_.at(index.row());
    if (role == Qt::ForegroundRole && r.Seat == 0)
        return QApplication::palette().color(QPalette::Mid);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColSeat: return r.Seat;
    case ColDat: return r.Dat.isValid() ? r.Dat.toString(QStringLiteral("dd.MM.yy HH:mm")) : QString();
    case ColNDisp: return r.NDisp;
    case ColDatOut: return r.DatOut.isValid() ? r.DatOut.toString(QStringLiteral("dd.MM.yy")) : QString();
    case ColTimeDep: return r.TimeDep.isValid() ? r.TimeDep.toString(QStringLiteral("HH:mm")) : QString();
    case ColNomer: return r.Nomer;
    case ColNRoute: return r.NRoute;
    case ColNToSt: return r.NToSt;
    default: return {};
    }
}

QVariant TBronListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    return header(section, {"Место", "Когда", "Кто бронировал", "Дата отпр", "Время отпр", "Рейс", "Маршрут",
                            "До станции"});
}

void TBronListModel::setRows(QVector<TBronRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// --- the window -----------------------------------------------------------------

void TFmBron_Seat::SetNow(std::function<QDateTime()> n)
{
    nowSource() = std::move(n);
}

int TFmBron_Seat::RuleValue(int rule)
{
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
    cbStation->setEnabled(false);
    left->addWidget(cbStation, row, 2);
    left->addWidget(redLabel(QStringLiteral("F6")), row++, 3);
    left->addWidget(new QLabel(QStringLiteral("ДАТА"), this), row, 0);
    DtSelTicket = new TDateField(today(), this);
    named(DtSelTicket, "DtSelTicket");
    DtSelTicket->setStatusTip(QStringLiteral("Дата отправления Enter-список рейсов F9-назад"));
    left->addWidget(DtSelTicket, row++, 1);
    left->addWidget(new QLabel(QStringLiteral("1-БРОНИРОВАТЬ  2-РАЗБРОНИРОВАТЬ"), this), row++, 0, 1, 4);
    EdAction = new QLineEdit(this);
    named(EdAction, "EdAction");
    EdAction->setMaxLength(1);
    EdAction->setStatusTip(QStringLiteral("Сделайте выбор F10-ВЫХОД"));
    EdAction->setStyleSheet(QStringLiteral("background: lightgray;"));
    TFmBase::setHighlight(EdAction, false);
    left->addWidget(EdAction, row++, 0);
    left->addWidget(new QLabel(QStringLiteral("МЕСТО"), this), row, 0);
    EdPlace = new QLineEdit(this);
    named(EdPlace, "EdPlace");
    EdPlace->setStatusTip(QStringLiteral("Место Enter-проверить F2-салон F3-скрыть салон F9-назад"));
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

    departure_ = dm_.QSetting().integer(Setting::STATION);
    LStation->setText(dm_.QSetting().text(Setting::NStation));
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

void TFmBron_Seat::focusLater(QWidget* w)
{
    // After the key and any message box are done with the focus.
    w->setFocus();
    QTimer::singleShot(0, w, [w] { w->setFocus(); });
}

// --- operation and destination ----------------------------------------------------

bool TFmBron_Seat::ChooseAction()
{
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
    if (!stations_->rows().isEmpty())
        DBGStation->setCurrentIndex(stations_->index(0, 0));
}

void TFmBron_Seat::ChooseStation()
{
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
    if (p.key > 0) {
        departure_ = p.key;
        LStation->setText(p.text);
    }
}

// --- date and trip list -----------------------------------------------------------

void TFmBron_Seat::DateEnter()
{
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
    if (date < today())
        return refuse(QStringLiteral(" Дата меньше текущей даты "));
    if (today().daysTo(date) > roll - 1)
        return refuse(QStringLiteral(" Превышает ") + QString::number(roll) + QStringLiteral(" дней "));
    if (destination_ == 0 && kind_ == 0) {
        trips_->clear();
        Messages::Show(QStringLiteral(" Не указан пункт назначения "), this);
        return false;
    }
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
        r.AddKomis = r.Price + r.Price / (1 + take / 100) * komis / 100;
        if (r.InfView == 1)
            rows.push_back(r);
    }
    trips_->setRows(std::move(rows));
    if (!trips_->rows().isEmpty())
        DBGCruise->setCurrentIndex(trips_->index(0, 0));
    return true;
}

const TBronTripRow* TFmBron_Seat::currentTrip() const
{
    const int r = DBGCruise->currentIndex().row();
    return r >= 0 && r < trips_->rows().size() ? &trips_->rows().at(r) : nullptr;
}

// --- the trip sheet and its seats ---------------------------------------------------

void TFmBron_Seat::OpenTripSheet()
{
    const TBronTripRow* row = currentTrip();
    if (!row)
        return;
    tripRow_ = *row;
    const QDate date = DtSelTicket->date();
    QSqlError err;
    const int sheet = dm_.EnsureTripSheet(tripRow_.Cruise, date, &err);
    if (sheet == 0) {
        Messages::Show(err.isValid() ? errorText(err) : QStringLiteral("Отсутствует информация о ведомости "), this);
        return;
    }
    sheet_ = sheet;
    trip_ = tripRow_.Cruise;
    {
        QSqlQuery q(dm_.DBTrans());
        ::exec(q, QStringLiteral("SELECT SEAT, TRANSIT FROM CRUISE_WORK\nWHERE (CRUISE_WORK = %1)").arg(sqlKey(sheet_)));
        sheetSeats_ = q.next() ? q.value(0).toInt() : 0;
        sheetTransit_ = TrimmedText(q.value(1)) == QLatin1String("T");
    }
    if (kind_ == 1) {
        resetting_ = true;
        EdFStation->setText(tripRow_.NStay);
        resetting_ = false;
        destination_ = tripRow_.St;
    }
    LNStay->setText(tripRow_.NStay);
    if (operation_ == 1) {
        proposeIntoPlace();
        EdPlace->setFocus();
    } else {
        BuildSeatSets();
        EdPrev_FIO->setFocus();
    }
    DBGCruise->hide();
}

void TFmBron_Seat::BuildSeatSets()
{
    // Reservations whose time has come stop holding their seats first.
    ReleaseExpiredReservations(dm_, now());
    sets_->ResetSeatSets();
    free_.clear();
    if (sheet_ == 0)
        return;
    sets_->LoadStopReservations(trip_, destination_);
    sets_->LoadAllowedSeats(trip_);
    sets_->ExcludeSeats(tripRow_.InSeat, tripRow_.OutSeat, tripRow_.Seat, tripRow_.Distance);
    // The seats held on a leg of this journey (departure to destination),
    // with the reservation kind and blocked flag of the ticket holding them.
    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    ::exec(q,
         QStringLiteral("SELECT T.SEAT, MAX(COALESCE(T.PREV_TICKET, 0)), "
                        "MAX(IIF(T.BLK IS NOT NULL AND T.BLK <> 'F', 1, 0))\n"
                        "FROM SEAT_LEGS(%1, %2, %3) L\n"
                        "JOIN SEAT_HOLD H ON H.CRUISE_WORK = %1 AND H.LEG = L.RLEG\n"
                        "JOIN TICKET T ON T.TICKET = H.TICKET AND T.SEAT = H.SEAT\n"
                        "WHERE (T.RET_TICKET = 0) OR (T.RET_TICKET IS NULL)\n"
                        "GROUP BY T.SEAT\nORDER BY T.SEAT")
             .arg(sqlKey(sheet_), sqlKey(departure_), sqlKey(destination_)));
    while (q.next())
        sets_->AddExcluded(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt());
    sets_->AddReservedBefore();
    sets_->BuildFreeAfter();
    for (int s = 1; s <= sheetSeats_; ++s)
        if (!sets_->IsSeatUnavailable(s, tripRow_.FreeDopSeat))
            free_.push_back(s);
}

int TFmBron_Seat::ProposeSeat()
{
    const SettingsRecord& st = dm_.QSetting();
    const int limit = st.integer(Setting::CONTR_SEAT);
    if (!st.isNull(Setting::CONTR_SEAT) && limit > 0 && DtSelTicket->date() > today()
        && dm_.CountSoldSeats(sheet_) >= limit) {
        BuildSeatSets();
        return 0;
    }
    BuildSeatSets();
    if (!sets_->FreeAfterSeats().empty())
        return sets_->FreeAfterSeats().front();
    for (int s = 1; s <= tripRow_.Seat; ++s)
        if (!sets_->IsSeatUnavailable(s, tripRow_.FreeDopSeat))
            return s;
    return 0;
}

void TFmBron_Seat::proposeIntoPlace()
{
    const int seat = ProposeSeat();
    // A transit sheet shows its proposal negated; the check reads it back.
    EdPlace->setText(QString::number(sheetTransit_ && seat > 0 ? -seat : seat));
    if (GbSalon->isVisible())
        ShowSeatMap();
}

int TFmBron_Seat::typedSeat() const
{
    // "-5", a transit sheet's proposal, is seat 5.
    bool ok = false;
    const int v = EdPlace->text().trimmed().toInt(&ok);
    return ok ? (v < 0 ? -v : v) : -1;
}

bool TFmBron_Seat::CheckSeat()
{
    if (EdPlace->text().trimmed().isEmpty()) {
        Messages::Show(QStringLiteral("Не указано место "), this);
        return false;
    }
    const int seat = typedSeat();
    if (seat < 0 || seat > sheetSeats_ || seat > 0xFFFF) {
        Messages::Show(QStringLiteral(" Указанное место отсутствует "), this);
        return false;
    }
    BuildSeatSets();
    if (seat == 0 || sets_->IsSeatUnavailable(seat, tripRow_.FreeDopSeat)) {
        Messages::Show(QStringLiteral(" Данное место продано "), this);
        return false;
    }
    EdPrev_FIO->setFocus();
    return true;
}

QString TFmBron_Seat::SeatMapText(int seat) const
{
    const int r = (seat - 1) / 20, c = (seat - 1) % 20;
    if (seat < 1 || r >= SgSalon->rowCount())
        return {};
    const QTableWidgetItem* it = SgSalon->item(r, c);
    return it ? it->text() : QString();
}

void TFmBron_Seat::ShowSeatMap()
{
    if (sheet_ == 0) {
        Messages::Show(QStringLiteral("Отсутствует информация о ведомости "), this);
        return;
    }
    if (sheetSeats_ == 0)
        Messages::Show(QStringLiteral(" Отсутствует информация о к-ве мест "), this);
    // Every seat of the sheet, however many: 20 to a row.
    const int rows = std::max(4, (sheetSeats_ + 19) / 20);
    SgSalon->clearContents();
    SgSalon->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 20; ++c) {
            auto* it = new QTableWidgetItem(QStringLiteral("  "));
            it->setTextAlignment(Qt::AlignCenter);
            SgSalon->setItem(r, c, it);
        }
    for (int k = 1; k <= sheetSeats_; ++k) {
        QTableWidgetItem* it = SgSalon->item((k - 1) / 20, (k - 1) % 20);
        const QString label = sets_->SeatLabel(k);
        it->setText(label);
        QColor bg;
        QString tip;
        if (label == QLatin1String("#")) {
            bg = QColor(160, 160, 160);
            tip = QStringLiteral("не для этой станции");
        } else if (label == QLatin1String("*")) {
            bg = QColor(255, 230, 120);
            tip = QStringLiteral("забронировано");
        } else if (label.trimmed().isEmpty()) {
            bg = QColor(240, 150, 150);
            tip = QStringLiteral("занято");
        } else {
            bg = QColor(200, 240, 200);
            tip = QStringLiteral("свободно");
        }
        it->setBackground(bg);
        it->setToolTip(QStringLiteral("Место %1: %2").arg(k).arg(tip));
    }
    GbSalon->show();
}

void TFmBron_Seat::HideSeatMap()
{
    GbSalon->hide();
}

// --- code, rules, reserving --------------------------------------------------------

void TFmBron_Seat::KodEnter()
{
    if (EdKodBron->text().trimmed().isEmpty()) {
        Messages::Show(QStringLiteral(" Не указан код брони "), this);
        return;
    }
    if (operation_ == 1) {
        GbVid->show();
        Ed[0]->setFocus();
        return;
    }
    if (operation_ == 2) {
        loadBronList(EdKodBron->text().trimmed().toInt(), sheet_);
        if (bron_->rows().isEmpty()) {
            GbBron->hide();
            Messages::Show(QStringLiteral(" Отсутствует информация "), this);
            return;
        }
        GbBron->show();
        DBGBron->setFocus();
    }
}

bool TFmBron_Seat::sheetClosed() const
{
    return TrimmedText(scalar(dm_.DbReadTrans(),
                              QStringLiteral("SELECT CLOSED FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sqlKey(sheet_))))
        == QLatin1String("T");
}

bool TFmBron_Seat::Reserve(int rule)
{
    if (sheet_ == 0) {
        Messages::Show(QStringLiteral(" Отсутствует информация о ведомости "), this);
        return false;
    }
    if (destination_ == 0) {
        Messages::Show(QStringLiteral(" Отсутствует информация о станции назначения "), this);
        return false;
    }
    if (EdKodBron->text().trimmed().isEmpty()) {
        Messages::Show(QStringLiteral(" Отсутствует информация о коде брони "), this);
        return false;
    }
    if (EdPlace->text().trimmed().isEmpty()) {
        Messages::Show(QStringLiteral(" Отсутствует информация о месте "), this);
        return false;
    }
    // A departed bus takes no reservations.
    if (sheetClosed()) {
        Messages::Show(QStringLiteral(" Ведомость закрыта. Бронирование невозможно "), this);
        return false;
    }
    const int seat = typedSeat();
    const int code = EdKodBron->text().trimmed().toInt();
    const QString fio = EdPrev_FIO->text().trimmed();
    // An expired reservation on this seat gives way first.
    ReleaseExpiredReservations(dm_, now());

    QSqlError err;
    bool expired = false;
    int ticket = 0;
    {
        Transaction tx(dm_.DbFastTrans());
        TLockWait bound(dm_.DbFastTrans());
        if (!tx.active()) {
            err = tx.lastError();
        } else {
            proc::TSeatReservation r;
            r.sheet = sheet_;
            r.seat = seat;
            r.code = code;
            r.kind = RuleValue(rule);
            r.toStation = destination_;
            r.dispatcher = dm_.StaffId;
            const std::optional<int> t = proc::InsTicketPrev(dm_.DbFastTrans(), r, &err);
            if (t && !err.isValid()) {
                ticket = *t;
                if (!fio.isEmpty())
                    execOn(dm_.DbFastTrans(),
                           QStringLiteral("UPDATE TICKET\nSET PREV_TICKET_FIO = ?\nWHERE TICKET = %1").arg(sqlKey(ticket)),
                           {fio.left(50)}, &err);
                if (!err.isValid())
                    dm_.SheetSeatCounts(sheet_, true, &err);
            } else if (!err.isValid()) {
                err = QSqlError(QString(), QStringLiteral("INS_TICKET_PREV"), QSqlError::StatementError);
            }
            expired = bound.expired();
            if (!err.isValid() && !expired && !tx.commit())
                err = tx.lastError();
        }
    }
    if (expired || err.isValid()) {
        if (expired) {
            Messages::Show(TLockWait::Message(), this);
        } else if (isSeatTaken(err)) {
            // Another workstation took the seat a moment ago: offer the next one.
            Messages::Show(QStringLiteral(" Данное место продано "), this);
            GbVid->hide();
            proposeIntoPlace();
            EdPlace->setFocus();
        } else {
            Messages::Show(QStringLiteral(" Ошибка при бронировании "), this);
        }
        return false;
    }
    lastTicket_ = ticket;
    GbVid->hide();
    LResult->setText(QStringLiteral("Место ") + QString::number(seat) + QStringLiteral(" забронировано "));
    LResult->show();
    LResult->repaint();
    if (!nowSource())   // tests run without the pause
        QThread::msleep(1500);
    proposeIntoPlace();
    EdPlace->setFocus();
    LResult->hide();
    return true;
}

// --- un-reserving --------------------------------------------------------------------

void TFmBron_Seat::loadBronList(int code, int sheet)
{
    bronCode_ = code;
    bronSheet_ = sheet;
    ReleaseExpiredReservations(dm_, now());
    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    ::exec(q,
         QStringLiteral("SELECT RTICKET, RDAT, RSEAT, RCRUISE_WORK, RDAT_OUT, RTIME_DEP, RNOMER, RNROUTE, RNTO_ST, "
                        "RNDISP FROM INF_BRON_TICKET\n"
                        "WHERE (RPREV_TICKET_KOD = ?) AND (RSEAT > 0) \n"
                        "      AND ((RCRUISE_WORK = ?) OR (? = 0)) \n"
                        "ORDER BY RSEAT "),
         {code, sheet, sheet});
    QVector<TBronRow> rows;
    while (q.next()) {
        TBronRow r;
        r.Ticket = q.value(0).toInt();
        r.Dat = q.value(1).toDateTime();
        r.Seat = q.value(2).toInt();
        r.CruiseWork = q.value(3).toInt();
        r.DatOut = q.value(4).toDate();
        r.TimeDep = q.value(5).toTime();
        r.Nomer = TrimmedText(q.value(6));
        r.NRoute = TrimmedText(q.value(7));
        r.NToSt = TrimmedText(q.value(8));
        r.NDisp = TrimmedText(q.value(9));
        rows.push_back(r);
    }
    bron_->setRows(std::move(rows));
    if (!bron_->rows().isEmpty())
        DBGBron->setCurrentIndex(bron_->index(0, 0));
}

void TFmBron_Seat::ReleaseCurrent()
{
    const int r = DBGBron->currentIndex().row();
    if (r < 0 || r >= bron_->rows().size())
        return;
    const TBronRow row = bron_->rows().at(r);
    if (row.Seat == 0) {
        Messages::Show(QStringLiteral("Бронь уже снята "), this);
        return;
    }
    if (!Messages::Ask(QStringLiteral(" Снять текущую бронь "), false, this))
        return;
    QSqlError err;
    const TReleaseResult res = ReleaseReservation(dm_, row.Ticket, &err);
    if (res == TReleaseResult::AlreadyReleased) {
        Messages::Show(QStringLiteral("Бронь уже снята "), this);
    } else if (res == TReleaseResult::Failed) {
        Messages::Show(err.text() == TLockWait::Message() ? TLockWait::Message() : QStringLiteral("Ошибка при снятии брони "),
                       this);
        return;
    }
    loadBronList(bronCode_, bronSheet_);
    if (!bron_->rows().isEmpty())
        DBGBron->setCurrentIndex(bron_->index(std::min<int>(r, bron_->rows().size() - 1), 0));
    if (sheet_ != 0 && operation_ == 1)
        BuildSeatSets();
}

void TFmBron_Seat::CloseReservations()
{
    bron_->setRows({});
    GbBron->hide();
    EdKodBron->setFocus();
}

// --- resets ------------------------------------------------------------------------

void TFmBron_Seat::reset(QWidget* focusTo)
{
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
    TFmBase::inputEntered(input);
    if (input == EdAction) {
        resetting_ = true;
        EdPlace->clear();
        EdKodBron->clear();
        EdPrev_FIO->clear();
        sheet_ = 0;
        resetting_ = false;
    } else if (input == EdFStation && !resetting_) {
        reset(nullptr);   // entering the destination starts it afresh
    }
}

void TFmBron_Seat::inputLeft(QWidget* input)
{
    TFmBase::inputLeft(input);
    if (resetting_ || !isVisible())
        return;
    if (input == EdAction && operation_ == 0) {
        Messages::Show(QStringLiteral(" Сделайте выбор "), this);
        focusLater(EdAction);
    } else if (input == DtSelTicket) {
        const int roll = dm_.QSetting().integer(Setting::DAY_ROLL);
        if (today().daysTo(DtSelTicket->date()) > roll - 1) {
            Messages::Show(QStringLiteral(" Не доступная дата "), this);
            focusLater(DtSelTicket);
        }
    } else if (input == EdPlace) {
        const QString t = EdPlace->text().trimmed();
        if (t.isEmpty() || t == QLatin1String("0")) {
            QTimer::singleShot(0, this, [this] { ResetToDestination(); });
        } else if (sheet_ != 0) {
            const int seat = typedSeat();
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
    auto in = [target](QWidget* w) { return target == w || (w && w->isAncestorOf(target)); };

    if (in(EdAction))
        return enter;   // handled on release
    if (in(EdFStation)) {
        if (enter)
            return true;   // on release
        switch (key) {
        case Qt::Key_F2: PickDeparture(); return true;
        case Qt::Key_F3:
            if (operation_ == 2) {
                sheet_ = 0;
                EdKodBron->setFocus();
            }
            return true;
        case Qt::Key_F6: ToggleKind(); return true;
        case Qt::Key_F9:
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

bool TFmBron_Seat::formKeyRelease(QWidget* target, QKeyEvent* e)
{
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (target == EdAction && enter) {
        ChooseAction();
        return true;
    }
    if (target == EdFStation) {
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
        return key == Qt::Key_F2 || key == Qt::Key_F3;
    }
    return false;
}
