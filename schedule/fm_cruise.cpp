// The trip schedule: the form, the trip list and its searches.
#include "schedule/fm_cruise.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/procedures.h"
#include "db/sql.h"
#include "util/cruise_period.h"
#include "schedule/record_model.h"
#include "ui/common/dialogs.h"
#include "ui/common/entry_fields.h"
#include "ui/common/grid.h"
#include "ui/common/grid_export.h"
#include "util/utils.h"

namespace {

// Each trip query in this form starts from this text. Its one placeholder is the tariff date, so
// each caller binds TariffDate() as the first value and then appends its own WHERE and ORDER BY.
// TARIF_LEN fills the "Тариф за 1 км" column for that date.
const QString kSelect = QStringLiteral(
    "SELECT C.*, (SELECT RTARIF FROM RET_TARIF_LEN(C.RCRUISE, CAST(? AS DATE))) AS TARIF_LEN FROM INF_CRUISE C");

QVariant timeCell(const TRecordModel& m, int r, const char* f)
{
    return TimeText(m.value(r, QString::fromLatin1(f)));
}

// A null value gives empty text; otherwise, for example, 2025-12-31 becomes "31.12.2025".
QVariant dateCell(const QVariant& v)
{
    return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// Copies the periodicity columns of row r for InfPeriod. RVID_PERIOD stays a QVariant so that a
// null, which marks a cancelled trip, survives. RANNUALLY is trimmed so a padded value reaches
// InfPeriod as bare text.
TPeriodInfo periodOf(const TRecordModel& m, int r)
{
    TPeriodInfo p;
    p.vidPeriod = m.value(r, "RVID_PERIOD");
    p.period = m.text(r, "RPERIOD");
    p.inDat = m.value(r, "RINDAT").toDate();
    p.outDat = m.value(r, "ROUTDAT").toDate();
    p.curDat = m.value(r, "RCUR_DAT").toDate();
    p.annually = m.text(r, "RANNUALLY").trimmed();
    p.inM = m.value(r, "RIN_M").toInt();
    p.inD = m.value(r, "RIN_D").toInt();
    p.outM = m.value(r, "ROUT_M").toInt();
    p.outD = m.value(r, "ROUT_D").toInt();
    return p;
}

// Adds " AND (cond)" after an existing condition, else "WHERE cond".
void addCondition(QString& where, const QString& cond)
{
    where += where.isEmpty() ? QStringLiteral("WHERE ") + cond : QStringLiteral(" AND (") + cond + QLatin1Char(')');
}

} // namespace

// build() runs first because the rest of the constructor writes into widgets it creates, such as
// LTariffStation.
TFmCruise::TFmCruise(TDmSt& dm, QWidget* parent) : TFmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FmCruise"));
    setWindowTitle(QStringLiteral("Список рейсов"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    build();
    // Another station's database is never open under the schedule.
    dm_.DbCousin().close();
    // The tariff station starts as this station from the settings, with ordinal 1.
    tariffStationId_ = dm_.QSetting().integer(Setting::STATION);
    tariffStationOrd_ = 1;
    LTariffStation->setText(dm_.StationName(tariffStationId_));
    // Marks left from an earlier session go.
    {
        QSqlError err;
        Transaction tx(dm_.DbFastTrans());
        // If the UPDATE fails, err holds its error; if only the commit fails, the transaction's
        // error is shown. In both cases the form still opens.
        if (!execOn(dm_.DbFastTrans(), QStringLiteral("UPDATE CRUISE\nSET CH = 0\nWHERE CH = 1"), {}, &err)
            || !tx.commit())
            Messages::Show(errorText(err.isValid() ? err : tx.lastError()), this);
    }
}

TFmCruise::~TFmCruise() = default;

// Every way out, accept or reject, passes here, so the cousin database is closed on each exit.
void TFmCruise::done(int r)
{
    dm_.DbCousin().close();
    TFmBase::done(r);
}

// The same as PickTrip, with the picked trip thrown away.
void TFmCruise::ShowTripEditor(TDmSt& dm, int trip, QWidget* parent)
{
    PickTrip(dm, parent, trip);
}

// Runs a maximised modal form. An onlyTrip above zero loads just that trip; zero loads the
// filtered list. PickCurrent is the only place in this file that fills picked_ before accepting,
// and Picked() is read after the modal loop ends.
TFmCruise::TPicked TFmCruise::PickTrip(TDmSt& dm, QWidget* parent, int onlyTrip)
{
    TFmCruise fm(dm, parent);
    fm.setWindowState(fm.windowState() | Qt::WindowMaximized);
    fm.LoadTrips(onlyTrip);
    fm.exec();
    return fm.Picked();
}

void TFmCruise::showEvent(QShowEvent* e)
{
    TFmBase::showEvent(e);
    // Puts focus in the route search field each time the form is shown.
    EdRoute->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------------- the form

void TFmCruise::build()
{
    // The tab pages are created here, before buildTripPage, which lays out TsCruise.
    auto* outer = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MmCruise"));
    QMenu* print = menu->addMenu(QStringLiteral("Печать"));
    NCustoms = print->addAction(QStringLiteral("Отчет для таможни"));
    NCustoms->setObjectName(QStringLiteral("NCustoms"));
    connect(NCustoms, &QAction::triggered, this, [this] { LoadCustomsReport(); });
    outer->setMenuBar(menu);

    // The action is added to the form itself, so Ctrl+D works anywhere in the window without a
    // menu entry.
    AcClear = new QAction(QStringLiteral("Очистить базу"), this);
    AcClear->setObjectName(QStringLiteral("AcClear"));
    AcClear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    AcClear->setShortcutContext(Qt::WindowShortcut);
    connect(AcClear, &QAction::triggered, this, [this] { ClearBase(); });
    addAction(AcClear);
    AcClose = new QAction(QStringLiteral("Выход"), this);
    AcClose->setObjectName(QStringLiteral("AcClose"));
    // Rejecting goes through done(), so closing this way also closes the cousin database.
    connect(AcClose, &QAction::triggered, this, &QDialog::reject);
    addAction(AcClose);

    PcCruise = new QTabWidget(this);
    PcCruise->setObjectName(QStringLiteral("PcCruise"));
    TsCruise = new QWidget(PcCruise);
    TsCruise->setObjectName(QStringLiteral("TsCruise"));
    TsTime = new QWidget(PcCruise);
    TsTime->setObjectName(QStringLiteral("TsTime"));
    TsInf = new QWidget(PcCruise);
    TsInf->setObjectName(QStringLiteral("TsInf"));
    PcCruise->addTab(TsCruise, QStringLiteral("Рейс"));
    // The stops, fares and trip sheets of a trip ("Время") and its seat
    // ranges ("Информация") take these pages; they stay empty until then.
    PcCruise->addTab(TsTime, QStringLiteral("Время"));
    PcCruise->addTab(TsInf, QStringLiteral("Информация"));
    // Each page gets an empty vertical layout; nothing else in this file adds to them.
    new QVBoxLayout(TsTime);
    new QVBoxLayout(TsInf);
    outer->addWidget(PcCruise, 1);
    buildTripPage();

    auto* status = new QStatusBar(this);
    outer->addWidget(status);
    setStatusBar(status);
}

void TFmCruise::buildTripPage()
{
    auto* page = new QVBoxLayout(TsCruise);
    // autoDefault is off so that pressing Enter in the dialog does not press whichever button has
    // focus. A button gets a status tip only when a hint is given.
    const auto button = [this](const QString& text, const char* name, const QString& hint = QString()) {
        auto* b = new QPushButton(text, TsCruise);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        if (!hint.isEmpty())
            b->setStatusTip(hint);
        return b;
    };

    // Tool strip.
    auto* bar = new QHBoxLayout;
    BtFirst = button(QStringLiteral("|<"), "BtFirst", QStringLiteral("Первый рейс"));
    BtLast = button(QStringLiteral(">|"), "BtLast", QStringLiteral("Последний рейс"));
    BtRefresh = button(QStringLiteral("Обновить"), "BtRefresh");
    BtGroup = button(QStringLiteral("Группировать"), "BtGroup",
                     QStringLiteral("Установить/Снять группировку по перевозчикам"));
    ChActiv = new QCheckBox(QStringLiteral("Активные"), TsCruise);
    ChActiv->setObjectName(QStringLiteral("ChActiv"));
    BtFind = button(QStringLiteral("Найти"), "BtFind");
    EdRoute = new QLineEdit(TsCruise);
    EdRoute->setObjectName(QStringLiteral("EdRoute"));
    EdRoute->setStatusTip(QStringLiteral("Укажите информацию и нажмите Enter"));
    BtTariff = button(QStringLiteral("Тариф на"), "BtTariff");
    CbTariff = new QComboBox(TsCruise);
    CbTariff->setObjectName(QStringLiteral("CbTariff"));
    CbTariff->addItems({QStringLiteral("Текущую дату"), QStringLiteral("Указанную дату")});
    DtTariff = new TDateField(QDate::currentDate(), TsCruise);
    DtTariff->setObjectName(QStringLiteral("DtTariff"));
    DtTariff->setStatusTip(QStringLiteral("Enter-Обновить F1-Проверка сезонности"));
    EdTariffDate = new QLineEdit(TsCruise);
    EdTariffDate->setObjectName(QStringLiteral("EdTariffDate"));
    EdTariffDate->setReadOnly(true);
    EdTariffDate->setMaximumWidth(100);
    BtClearMarks = button(QStringLiteral("X"), "BtClearMarks", QStringLiteral("Снять все отметки"));
    BtClearMarks->setToolTip(QStringLiteral("Снять все отметки"));
    BtExcel = button(QStringLiteral("В Excel"), "BtExcel");
    ChInf = new QCheckBox(QStringLiteral("Информация"), TsCruise);
    ChInf->setObjectName(QStringLiteral("ChInf"));
    ChInf->setChecked(true);
    // The strip keeps this order, and only the route field stretches (factor 1).
    for (QWidget* w : std::initializer_list<QWidget*>{BtFirst, BtLast, BtRefresh, BtGroup, ChActiv, BtFind, EdRoute,
                                                      BtTariff, CbTariff, DtTariff, EdTariffDate, BtClearMarks,
                                                      BtExcel, ChInf})
        bar->addWidget(w, w == EdRoute ? 1 : 0);
    page->addLayout(bar);

    // The current trip.
    auto* info = new QGridLayout;
    const auto label = [this](const char* name) {
        auto* l = new QLabel(TsCruise);
        l->setObjectName(QString::fromLatin1(name));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    DBTextInfPeriod = new QLineEdit(TsCruise);
    DBTextInfPeriod->setObjectName(QStringLiteral("DBTextInfPeriod"));
    DBTextInfPeriod->setReadOnly(true);
    DBTextRoute = label("DBTextRoute");
    DBTextCruise = label("DBTextCruise");
    DBTextInDat = label("DBTextInDat");
    DBTextOutDat = label("DBTextOutDat");
    DBTextBus = label("DBTextBus");
    DBTextVidPeriod = label("DBTextVidPeriod");
    DBTextSeason = label("DBTextSeason");
    LTariffStation = label("LTariffStation");
    info->addWidget(DBTextInfPeriod, 0, 0, 1, 4);
    info->addWidget(DBTextRoute, 0, 4, 1, 2);
    info->addWidget(new QLabel(QStringLiteral("Дата начала рейса"), TsCruise), 1, 0);
    info->addWidget(DBTextInDat, 1, 1);
    info->addWidget(new QLabel(QStringLiteral("Дата окончания рейса"), TsCruise), 1, 2);
    info->addWidget(DBTextOutDat, 1, 3);
    info->addWidget(new QLabel(QStringLiteral("Сезонность"), TsCruise), 1, 4);
    info->addWidget(DBTextSeason, 1, 5);
    info->addWidget(DBTextCruise, 2, 0);
    info->addWidget(DBTextBus, 2, 1);
    info->addWidget(DBTextVidPeriod, 2, 2);
    info->addWidget(LTariffStation, 2, 3, 1, 3);
    page->addLayout(info);

    // The trip list with the grouping panel and the date lists beside it.
    auto* body = new QHBoxLayout;
    // Each helper captures a string-literal field name and returns the cell function for that
    // column. Capturing the pointer is fine because literals live for the whole program.
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const auto money = [](const char* f) {
        return [f](const TRecordModel& m, int r) { return MoneyText(m.value(r, QString::fromLatin1(f))); };
    };
    const auto time = [](const char* f) { return [f](const TRecordModel& m, int r) { return timeCell(m, r, f); }; };
    const auto date = [](const char* f) {
        return [f](const TRecordModel& m, int r) { return dateCell(m.value(r, QString::fromLatin1(f))); };
    };
    // The list is keyed by RCRUISE. The InfPeriod and InfBg entries take their text only from
    // their functions, which read other fields of the same row.
    trips_ = new TRecordModel(
        QStringLiteral("RCRUISE"),
        {
            {QStringLiteral("Прибытие"), QStringLiteral("RTIME_IN"), time("RTIME_IN")},
            {QStringLiteral("Отправление"), QStringLiteral("RTIME_DEP"), time("RTIME_DEP")},
            {QStringLiteral("Приб к пункт"), QStringLiteral("RTIME_ARR"), time("RTIME_ARR")},
            {QStringLiteral("Номер"), QStringLiteral("RNOMER")},
            {QStringLiteral("Маршрут"), QStringLiteral("RNROUTE")},
            {QStringLiteral("Перевозчик"), QStringLiteral("RNCARRIER")},
            {QStringLiteral("Марка авто"), QStringLiteral("RNMARK_BUS")},
            {QStringLiteral("Вместимость"), QStringLiteral("RSEAT"), {}, false, right},
            {QStringLiteral("Тип рейса"), QStringLiteral("RVID")},
            {QStringLiteral("Периодичность"), QStringLiteral("InfPeriod"),
             [](const TRecordModel& m, int r) { return InfPeriod(periodOf(m, r), QDate::currentDate()); }},
            {QStringLiteral("Тариф за 1 км"), QStringLiteral("TARIF_LEN"), money("TARIF_LEN"), false, right},
            {QStringLiteral("Продажа с места"), QStringLiteral("RIN_SEAT"), {}, false, right},
            {QStringLiteral("Продажа по место"), QStringLiteral("ROUT_SEAT"), {}, false, right},
            {QStringLiteral("Бронь с"), QStringLiteral("RIN_BRON"), {}, false, right},
            {QStringLiteral("Бронь по"), QStringLiteral("ROUT_BRON"), {}, false, right},
            {QStringLiteral("Код брони"), QStringLiteral("RKOD_BRON"), {}, false, right},
            {QStringLiteral("Платформа"), QStringLiteral("RPL")},
            {QStringLiteral("Перрон"), QStringLiteral("RPR")},
            {QStringLiteral("Продажа на обратный рейс"), QStringLiteral("RREVERSE")},
            {QStringLiteral("Период"), QStringLiteral("RPERIOD")},
            {QStringLiteral("Автобус"), QStringLiteral("RNBUS")},
            {QStringLiteral("Ст. сбор"), QStringLiteral("RST_TAKE"), money("RST_TAKE"), false, right},
            {QStringLiteral("Усл. п/п"), QStringLiteral("RKOMISSION"), money("RKOMISSION"), false, right},
            {QStringLiteral("Багаж"), QStringLiteral("RBAGGAGE"), money("RBAGGAGE"), false, right},
            {QStringLiteral("изм"), QStringLiteral("InfBg"),
             [](const TRecordModel& m, int r) {
                 // A trimmed RBAGGAGE_FIX of "T" shows the baggage charge as a sum in roubles; any
                 // other value shows it as a percentage.
                 return m.text(r, "RBAGGAGE_FIX").trimmed() == QLatin1String("T") ? QStringLiteral("руб")
                                                                                  : QStringLiteral(" % ");
             }},
            {QStringLiteral("Удерж с пер"), QStringLiteral("RRET_PRICE"), money("RRET_PRICE"), false, right},
        },
        this);
    Q_UNUSED(date);
    // Per-row styling: bold when RTRANSIT is "T", italic when RCALC_TARIF is 2, underlined for
    // currentTripId_. Red text for a marked row (RCH 1) wins over green for RCALC_TARIF above 0,
    // so a marked row with RCALC_TARIF 2 is red and italic. Seasonal rows get a yellow background.
    trips_->setPainter([this](int r, int role) -> QVariant {
        switch (role) {
        case Qt::FontRole: {
            // DBGCruise is assigned below. This lambda runs only when the grid paints, and by then
            // the grid exists.
            QFont f = DBGCruise->font();
            f.setBold(trips_->text(r, "RTRANSIT").trimmed() == QLatin1String("T"));
            f.setItalic(trips_->value(r, "RCALC_TARIF").toInt() == 2);
            // The underline follows currentTripId_, which is why currentChanged repaints the
            // viewport when that trip changes.
            f.setUnderline(trips_->key(r) == currentTripId_);
            return f;
        }
        case Qt::ForegroundRole:
            if (trips_->value(r, "RCH").toInt() == 1)
                return QColor(Qt::red);
            if (trips_->value(r, "RCALC_TARIF").toInt() > 0)
                return QColor(0, 128, 0);
            return {};
        case Qt::BackgroundRole:
            if (trips_->text(r, "RANNUALLY").trimmed() == QLatin1String("T"))
                return QColor(Qt::yellow);
            return {};
        default: return {};
        }
    });
    DBGCruise = MakeGrid(TsCruise, "DBGCruise",
                         QStringLiteral("Enter/DblClick-Выбор F1-Время F7-Поиск по времени Ctrl+E-В Excel F10-Выход"),
                         trips_);
    FitColumnsOnLoad(DBGCruise);
    DBGCruise->setContextMenuPolicy(Qt::CustomContextMenu);
    PmCruise = new QMenu(this);
    PmCruise->setObjectName(QStringLiteral("PmCruise"));
    NSetBus = PmCruise->addAction(QStringLiteral("Указать автобус"));
    NSetBus->setObjectName(QStringLiteral("NSetBus"));
    NDelBus = PmCruise->addAction(QStringLiteral("Удалить автобус"));
    NDelBus->setObjectName(QStringLiteral("NDelBus"));
    NRoute = PmCruise->addAction(QStringLiteral("Маршрут"));
    NRoute->setObjectName(QStringLiteral("NRoute"));
    NBaggage = PmCruise->addAction(QStringLiteral("Багаж изм"));
    NBaggage->setObjectName(QStringLiteral("NBaggage"));
    connect(NSetBus, &QAction::triggered, this, [this] { SetBus(); });
    connect(NDelBus, &QAction::triggered, this, [this] { ClearBus(); });
    connect(NRoute, &QAction::triggered, this, [this] { OpenRoute(); });
    connect(NBaggage, &QAction::triggered, this, [this] { ToggleBaggageFix(); });
    // The click point comes in viewport coordinates and is mapped to global coordinates for the
    // popup.
    connect(DBGCruise, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PmCruise->popup(DBGCruise->viewport()->mapToGlobal(p)); });
    connect(DBGCruise, &QAbstractItemView::doubleClicked, this, [this] { PickCurrent(); });
    // Every move of the cursor row goes through currentChanged, which refreshes the labels, the
    // details and the underline.
    connect(DBGCruise->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { currentChanged(); });

    auto* side = new QVBoxLayout;
    buildGrouping(side);
    buildDates(side);
    // The grid takes three parts of the width and the side panel one.
    body->addWidget(DBGCruise, 3);
    body->addLayout(side, 1);
    page->addLayout(body, 1);

    connect(BtFirst, &QPushButton::clicked, this, [this] { SetCurrentRow(0); });
    // On an empty list this passes -1, and SetCurrentRow ignores it.
    connect(BtLast, &QPushButton::clicked, this, [this] { SetCurrentRow(trips_->rowCount() - 1); });
    // Refresh passes 0, so the whole filtered list is reloaded, not a single trip.
    connect(BtRefresh, &QPushButton::clicked, this, [this] { LoadTrips(0); });
    // Hiding the panel also turns off its filters, because LoadTrips applies them only while the
    // panel is visible.
    connect(BtGroup, &QPushButton::clicked, this, [this] { ShowGrouping(!GbGroup->isVisible()); });
    connect(ChActiv, &QCheckBox::clicked, this, [this] { LoadTrips(0); });
    connect(BtFind, &QPushButton::clicked, this, [this] {
        LoadTrips(0);
        DBGCruise->setFocus(Qt::OtherFocusReason);
    });
    connect(BtTariff, &QPushButton::clicked, this, [this] { TariffDateChosen(); });
    connect(BtClearMarks, &QPushButton::clicked, this, [this] { ClearMarks(); });
    connect(BtExcel, &QPushButton::clicked, this, [this] { ExportTrips(); });
    EdTariffDate->setText(TariffDate().toString(QStringLiteral("dd.MM.yyyy")));
}

// ------------------------------------------------------------------ the list

void TFmCruise::LoadTrips(int tripKey)
{
    QString where;
    QVariantList binds{TariffDate()};
    // A trip key above zero wins over the route text. Otherwise the route is lowered and wrapped
    // in % for a case-insensitive "contains" match; for example, "Kiev " becomes "%kiev%".
    if (tripKey > 0) {
        where = QStringLiteral("WHERE RCRUISE = ") + sqlKey(tripKey);
    } else if (const QString route = EdRoute->text().trimmed().toLower(); !route.isEmpty()) {
        where = QStringLiteral("WHERE (Lower(RNROUTE) LIKE CAST(? AS VARCHAR(60)))");
        // The route pattern becomes the second bound value, after the tariff date that kSelect
        // needs first.
        binds << QLatin1Char('%') + route + QLatin1Char('%');
    }
    // The carrier filter needs the panel visible, its box checked and at least one carrier row.
    // With no current row in that grid, row 0's carrier is used. It is added as "AND (RCARRIER =
    // key)" after any route condition.
    if (GbGroup->isVisible() && ChCarrier->isChecked()) {
        const QModelIndex i = DBGGrCarrier->currentIndex();
        if (grCarrier_->rowCount() > 0)
            addCondition(where, QStringLiteral("RCARRIER = ")
                                    + sqlKey(grCarrier_->value(i.isValid() ? i.row() : 0, "RCARRIER").toInt()));
    }
    // The last-stop filter follows the same rules as the carrier filter, against RLAST.
    if (GbGroup->isVisible() && ChStLast->isChecked()) {
        const QModelIndex i = DBGGrStLast->currentIndex();
        if (grStLast_->rowCount() > 0)
            addCondition(where, QStringLiteral("RLAST = ")
                                    + sqlKey(grStLast_->value(i.isValid() ? i.row() : 0, "RLAST").toInt()));
    }
    // "Active" means not cancelled: a null RVID_PERIOD marks a cancelled trip.
    if (ChActiv->isChecked())
        addCondition(where, QStringLiteral("RVID_PERIOD IS NOT NULL"));
    // The list is always ordered by RTIME_SORT.
    lastSql_ = kSelect + QLatin1Char('\n') + (where.isEmpty() ? QString() : where + QLatin1Char('\n'))
               + QStringLiteral("ORDER BY RTIME_SORT");
    lastBinds_ = binds;
    // The current trip's key is taken before reloading so the cursor can return to the same trip
    // if it is still listed; otherwise it goes to the first row.
    const int keep = CurrentTrip();
    QSqlError err;
    if (!trips_->load(dm_.DBTrans(), lastSql_, lastBinds_, &err))
        Messages::Show(errorText(err), this);
    const int r = trips_->rowOfKey(keep);
    SetCurrentRow(r >= 0 ? r : 0);
    // On an empty list SetCurrentRow(0) returns early, so currentChanged is called directly to
    // blank the labels and details.
    if (trips_->rowCount() == 0)
        currentChanged();
}

void TFmCruise::LoadCustomsReport()
{
    // Replaces the list with trips that have no arrival time and an RVID of 'МЖД' or 'МЖР'. The
    // route, group and active filters are ignored, and the cursor goes to the first row.
    lastSql_ = kSelect
               + QStringLiteral("\nWHERE (RTIME_IN IS NULL)  AND ((RVID = 'МЖД') OR (RVID = 'МЖР'))\n"
                                "ORDER BY RTIME_SORT");
    lastBinds_ = {TariffDate()};
    QSqlError err;
    if (!trips_->load(dm_.DBTrans(), lastSql_, lastBinds_, &err))
        Messages::Show(errorText(err), this);
    SetCurrentRow(0);
    if (trips_->rowCount() == 0)
        currentChanged();
}

// Reads one trip again after an edit, keeping the rest of the list.
void TFmCruise::reloadRow(int trip)
{
    // Only a trip already in the list is refreshed. It is read with the same tariff date, and each
    // model field is copied from the result. When the query fails or finds nothing, the old values
    // stay and no message is shown.
    const int r = trips_->rowOfKey(trip);
    if (r < 0)
        return;
    QSqlQuery q(dm_.DBTrans());
    if (!::exec(q, kSelect + QStringLiteral("\nWHERE RCRUISE = ") + sqlKey(trip), QVariantList{TariffDate()}) || !q.next())
        return;
    for (const QString& f : trips_->fields())
        trips_->setValue(r, f, q.value(f));
    // Only the labels are refreshed; the trip details are not reloaded.
    showCurrentLabels();
}

int TFmCruise::CurrentRow() const
{
    const QModelIndex i = DBGCruise->currentIndex();
    // A missing index, or one past the end after a reload, falls back to row 0. For example, with
    // 5 rows and an index on row 7, the result is 0. Only an empty list gives -1.
    return i.isValid() && i.row() < trips_->rowCount() ? i.row() : (trips_->rowCount() > 0 ? 0 : -1);
}

int TFmCruise::CurrentTrip() const
{
    const int r = CurrentRow();
    // An empty list gives 0, which AskInSeason treats as "no trip".
    return r < 0 ? 0 : trips_->key(r);
}

void TFmCruise::SetCurrentRow(int row)
{
    if (row < 0 || row >= trips_->rowCount())
        return;
    // The current column is kept (0 if there is none). When the index is already current,
    // currentRowChanged would not fire, so currentChanged is called directly to refresh everything
    // after a reload.
    const QModelIndex i = trips_->index(row, qMax(0, DBGCruise->currentIndex().column()));
    if (i == DBGCruise->currentIndex())
        currentChanged();
    else
        DBGCruise->setCurrentIndex(i);
}

QString TFmCruise::CurrentInfPeriod() const
{
    const int r = CurrentRow();
    // Worked out as of today, not as of the tariff date.
    return r < 0 ? QString() : InfPeriod(periodOf(*trips_, r), QDate::currentDate());
}

void TFmCruise::showCurrentLabels()
{
    const int r = CurrentRow();
    QString season;
    // InfPeriod fills season, which stays empty for a trip that is not seasonal. Every label is
    // blank when the list is empty.
    const QString period = r < 0 ? QString() : InfPeriod(periodOf(*trips_, r), QDate::currentDate(), &season);
    DBTextInfPeriod->setText(period);
    DBTextRoute->setText(r < 0 ? QString() : trips_->text(r, "RNROUTE"));
    DBTextCruise->setText(r < 0 ? QString() : trips_->text(r, "RCRUISE"));
    DBTextInDat->setText(r < 0 ? QString() : dateCell(trips_->value(r, "RINDAT")).toString());
    DBTextOutDat->setText(r < 0 ? QString() : dateCell(trips_->value(r, "ROUTDAT")).toString());
    DBTextBus->setText(r < 0 ? QString() : trips_->text(r, "RNBUS"));
    DBTextVidPeriod->setText(r < 0 ? QString() : trips_->text(r, "RVID_PERIOD"));
    DBTextSeason->setText(season);
}

void TFmCruise::currentChanged()
{
    showCurrentLabels();
    // The details are loaded only while the "Информация" box is checked.
    if (ChInf->isChecked())
        ShowTripDetails();
    const int before = currentTripId_;
    currentTripId_ = CurrentTrip();
    // Each move of the cursor resets the tariff station to this station from the settings.
    tariffStationId_ = dm_.QSetting().integer(Setting::STATION);
    // Repainting only when the trip changes is enough, since only the underline depends on
    // currentTripId_.
    if (before != currentTripId_)
        DBGCruise->viewport()->update();
}

void TFmCruise::ShowTripDetails()
{
    const int r = CurrentRow();
    detailsTrip_ = CurrentTrip();
    // The date list is enabled only for periodicity code 10, whose RPERIOD holds the dates. A null
    // code (a cancelled trip) never enables it.
    const bool byDates = r >= 0 && !trips_->value(r, "RVID_PERIOD").isNull()
                         && trips_->value(r, "RVID_PERIOD").toInt() == 10;
    enableDateList(byDates);
    if (byDates)
        fillDateList(trips_->text(r, "RPERIOD"));
    else
        LbDat->clear();
    // Stops, fares and trip sheets of the trip belong to the "Время" page.
    tariffStationOrd_ = 1;
    LoadDopDates();
}

void TFmCruise::FindByTime(const QTime& time)
{
    if (trips_->rowCount() == 0)
        return;
    // The cursor goes to the first row whose departure is at or after time, skipping rows without
    // one. If no row matches, it goes to the last row. For example, with departures 08:00, 09:30
    // and 12:00, 10:00 finds 12:00 and 13:00 finds the last row.
    int row = trips_->rowCount() - 1;
    for (int r = 0; r < trips_->rowCount(); ++r) {
        const QVariant v = trips_->value(r, "RTIME_DEP");
        if (!v.isNull() && v.toTime() >= time) {
            row = r;
            break;
        }
    }
    SetCurrentRow(row);
}

void TFmCruise::PickCurrent()
{
    const int r = CurrentRow();
    if (r < 0)
        return;
    // Stores the key and the trimmed trip number. accept() then ends the modal loop, and PickTrip
    // returns this pair.
    picked_ = {trips_->key(r), trips_->text(r, "RNOMER").trimmed()};
    accept();
}

void TFmCruise::ExportTrips()
{
    // The export goes to the configured pdfDir folder.
    ExportGridToSpreadsheet(*DBGCruise, dm_.Config().pdfDir);
}

void TFmCruise::ClearMarks()
{
    QSqlError err;
    Transaction tx(dm_.DbFastTrans());
    // Clears the marks the same way the constructor does. On failure it returns without reloading;
    // on success the list is reloaded so the red marks go.
    if (!execOn(dm_.DbFastTrans(), QStringLiteral("UPDATE CRUISE\nSET CH = 0\nWHERE CH = 1"), {}, &err)
        || !tx.commit()) {
        Messages::Show(errorText(err.isValid() ? err : tx.lastError()), this);
        return;
    }
    LoadTrips(0);
}

// ------------------------------------------------------------ tariff date

QDate TFmCruise::TariffDate() const
{
    // Index 1 is "Указанную дату". The entered date is used only when it is valid; otherwise, and
    // for index 0, today's date is used.
    if (CbTariff && CbTariff->currentIndex() == 1 && DtTariff->date().isValid())
        return DtTariff->date();
    return QDate::currentDate();
}

void TFmCruise::TariffDateChosen()
{
    // The shown date is updated first. Then the list is reloaded, because the tariff column in
    // kSelect depends on that date.
    EdTariffDate->setText(TariffDate().toString(QStringLiteral("dd.MM.yyyy")));
    LoadTrips(0);
    DBGCruise->setFocus(Qt::OtherFocusReason);
}

QString TFmCruise::AskInSeason()
{
    const int trip = CurrentTrip();
    // Uses DtTariff's date whatever CbTariff selects. With no current trip or an invalid date, it
    // returns empty text without any message.
    if (trip == 0 || !DtTariff->date().isValid())
        return {};
    QSqlError err;
    const std::optional<int> r = proc::DtInSeason(dm_.DBTrans(), trip, DtTariff->date(), &err);
    if (!r) {
        Messages::Show(errorText(err), this);
        return {};
    }
    // A negative result means the trip is not seasonal, 0 means the date is outside the season,
    // and a positive result means it is inside. The text is both shown and returned.
    const QString text = *r < 0   ? QStringLiteral("Не является сезонным ")
                         : *r == 0 ? QStringLiteral("Да не в интервале ")
                                   : QStringLiteral("Дата в интервале ");
    Messages::Show(text, this);
    return text;
}
