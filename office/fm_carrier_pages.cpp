// The pages of the carrier screen: information, trips, trip sheets with
// their tickets, buses with their routes, and the fee records by trip kind.
#include "office/fm_carrier.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/row_editor.h"
#include "db/sql.h"
#include "reports/report_functions.h"
#include "reports/report_template.h"
#include "ui/common/dialogs.h"
#include "ui/common/dialogs_number.h"
#include "ui/common/entry_fields.h"
#include "ui/common/grid.h"
#include "ui/common/pick_list.h"
#include "ui/common/report_preview.h"
#include "ui/common/table_model.h"
#include "util/money.h"

Q_LOGGING_CATEGORY(lcCarrier, "dispatcher.carrier")

using F = TTableModel::Format;

namespace {

// Positions in TPickModel::Row::extra as ShowCarrier reads them. This order must match the order
// of the extra values in each carrier row, or the labels show the wrong fields.
enum Extra { XAdres, XPhone, XDirector, XStTake, XKomission, XBaggage, XRetPrice, XStTakeFix, XKomFix, XBgFix };

// After trimming, "T" gives "руб" (a fixed amount); anything else, including null or blank, gives
// " % ". For example "T " shows руб and "F" shows " % ". The trim matters when a padded CHAR value
// comes back.
QString unitText(const QVariant& flag) { return flag.toString().trimmed() == QLatin1String("T") ? QStringLiteral("руб") : QStringLiteral(" % "); }

// Rows of one statement, NUMERIC columns as exact decimal text.
bool loadTable(const QSqlDatabase& db, const QString& sql, const QVariantList& binds, DataTable* out)
{
    // The rows are read once into a DataTable, so a forward-only query is enough. HighPrecision
    // makes NUMERIC columns arrive as exact text rather than as doubles.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // On failure the output is reset to an empty table, so a caller that ignores the result still
    // gets an empty grid and no rows from an earlier load.
    if (!exec(q, sql, binds)) {
        *out = DataTable();
        return false;
    }
    *out = DataTable::fromQuery(q);
    return true;
}

// Replaces each non-null value of the given columns, in place, with its MoneyShown form. Nulls
// stay null, so ClearFeeValue can still tell an empty fee from a zero one.
void moneyColumns(DataTable& t, const QStringList& fields)
{
    for (int r = 0; r < t.size(); ++r)
        for (const QString& f : fields)
            if (!t.value(r, f).isNull())
                t.set(r, f, MoneyShown(t.value(r, f)));
}

// The fee columns that LoadFees passes through moneyColumns before they reach the grid.
const QStringList kFeeMoney{QStringLiteral("ST_TAKE"), QStringLiteral("KOMISSION"), QStringLiteral("BAGGAGE"),
                            QStringLiteral("RET_PRICE")};
// The columns TRowEditor loads and writes for a fee record. writeFee builds its list of read
// values in this same order. Every field handed to writeFee, DAT_END included, must be listed
// here.
const QStringList kFeeColumns{QStringLiteral("ST_TAKE"),     QStringLiteral("KOMISSION"),
                              QStringLiteral("BAGGAGE"),     QStringLiteral("RET_PRICE"),
                              QStringLiteral("ST_TAKE_FIX"), QStringLiteral("KOMISSION_FIX"),
                              QStringLiteral("BAGGAGE_FIX"), QStringLiteral("DAT_BEGIN"),
                              QStringLiteral("DAT_END")};

// A function-local static, so the sink exists on first use whatever the order of static
// initialisation. It is empty by default, and then PrintCodes opens the preview.
TFmCarrier::CodesSink& codesSink()
{
    static TFmCarrier::CodesSink s;
    return s;
}

// A read-only value label for the information page: a sunken panel whose text can be selected with
// the mouse but not edited, named after `name`.
QLabel* infoLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// Swaps in the new sink and returns the previous one, so a caller can put it back later. An empty
// sink sends the report to the preview again.
TFmCarrier::CodesSink TFmCarrier::SetCodesSink(CodesSink sink)
{
    CodesSink old = std::move(codesSink());
    codesSink() = std::move(sink);
    return old;
}

// Fills PcCarrier, which must already exist, with five pages in the order Информация, Рейсы,
// Ведомости, Автобусы, %. It creates every table model with the form as parent and wires the
// buttons, ticks and row changes to the loaders below.
void TFmCarrier::buildPages()
{
    // Both ends of the sheet period start on today, so the first selection on page "Ведомости"
    // covers today's sheets only.
    const QDate today = QDate::currentDate();

    // "Информация": read-only.
    TsInf = new QWidget(PcCarrier);
    TsInf->setObjectName(QStringLiteral("TsInf"));
    auto* form = new QFormLayout(TsInf);
    DBTextName = infoLabel(TsInf, "DBTextName");
    DBTextAdres = infoLabel(TsInf, "DBTextAdres");
    DBTextPhone = infoLabel(TsInf, "DBTextPhone");
    DBTextDirector = infoLabel(TsInf, "DBTextDirector");
    DBTextKodRep = infoLabel(TsInf, "DBTextKodRep");
    DBTextKod = infoLabel(TsInf, "DBTextKod");
    DBTextStTake = infoLabel(TsInf, "DBTextStTake");
    DBTextKomission = infoLabel(TsInf, "DBTextKomission");
    DBTextBaggage = infoLabel(TsInf, "DBTextBaggage");
    DBTextRetPrice = infoLabel(TsInf, "DBTextRetPrice");
    form->addRow(QStringLiteral("Наименование"), DBTextName);
    form->addRow(QStringLiteral("Адрес"), DBTextAdres);
    form->addRow(QStringLiteral("Телефон"), DBTextPhone);
    form->addRow(QStringLiteral("Директор"), DBTextDirector);
    form->addRow(QStringLiteral("Код"), DBTextKodRep);
    form->addRow(QStringLiteral("ЕГРЮЛ"), DBTextKod);
    form->addRow(QStringLiteral("Ст. сбор"), DBTextStTake);
    form->addRow(QStringLiteral("Усл. п/п "), DBTextKomission);
    form->addRow(QStringLiteral("Багаж"), DBTextBaggage);
    form->addRow(QStringLiteral("% Удержания"), DBTextRetPrice);
    PcCarrier->addTab(TsInf, QStringLiteral("Информация"));

    // "Рейсы".
    TsCruise = new QWidget(PcCarrier);
    TsCruise->setObjectName(QStringLiteral("TsCruise"));
    auto* cl = new QVBoxLayout(TsCruise);
    auto* cbar = new QHBoxLayout;
    cl->addLayout(cbar);
    ChAllCruise = new QCheckBox(QStringLiteral("Все рейсы"), TsCruise);
    ChAllCruise->setObjectName(QStringLiteral("ChAllCruise"));
    ChAllCruise->setStatusTip(QStringLiteral("При установке данного признака отмененные рейсы будут отображаться тоже"));
    BtCruise = new QPushButton(QStringLiteral("Отбор"), TsCruise);
    BtCruise->setObjectName(QStringLiteral("BtCruise"));
    cbar->addWidget(ChAllCruise);
    cbar->addWidget(BtCruise);
    cbar->addStretch(1);
    // Only NOMER and NameRoute are shown. The rows also carry CRUISE for the double click and
    // VID_PERIOD for the painter.
    trips_ = new TTableModel({{QStringLiteral("Номер"), QStringLiteral("NOMER")},
                              {QStringLiteral("Маршрут"), QStringLiteral("NameRoute")}},
                             this);
    // Trips with a null VID_PERIOD are drawn in red. The default filter in LoadCarrierTrips leaves
    // these out, so they only appear when "Все рейсы" is ticked.
    trips_->setPainter([](const DataTable& rows, int row, int role) -> QVariant {
        if (role == Qt::ForegroundRole && rows.value(row, QStringLiteral("VID_PERIOD")).isNull())
            return QColor(Qt::red);   // cancelled
        return {};
    });
    DBGCruise = MakeGrid(TsCruise, "DBGCruise", QString(), trips_);
    cl->addWidget(DBGCruise, 1);
    // A double click opens the trip's schedule (the trip picker given the trip's key).
    connect(DBGCruise, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            Pick(TBook::Trip, dm_, this, trips_->value(i.row(), QStringLiteral("CRUISE")).toString());
    });
    // Both the button and the tick reload the list, so changing "Все рейсы" takes effect at once.
    connect(BtCruise, &QPushButton::clicked, this, [this] { LoadCarrierTrips(); });
    connect(ChAllCruise, &QCheckBox::clicked, this, [this] { LoadCarrierTrips(); });
    PcCarrier->addTab(TsCruise, QStringLiteral("Рейсы"));

    // "Ведомости".
    TsSheets = new QWidget(PcCarrier);
    TsSheets->setObjectName(QStringLiteral("TsSheets"));
    auto* sl = new QVBoxLayout(TsSheets);
    auto* sbar = new QHBoxLayout;
    sl->addLayout(sbar);
    DtSheetFrom = new TDateField(today, TsSheets);
    DtSheetFrom->setObjectName(QStringLiteral("DtSheetFrom"));
    DtSheetTo = new TDateField(today, TsSheets);
    DtSheetTo->setObjectName(QStringLiteral("DtSheetTo"));
    ChSent = new QCheckBox(QStringLiteral("Только отправленные"), TsSheets);
    ChSent->setObjectName(QStringLiteral("ChSent"));
    ChSent->setStatusTip(QStringLiteral("При установке данного признака отбор только отправленных рейсов"));
    // Ticked by default, so the first selection shows only sheets with status 'РО'.
    ChSent->setChecked(true);
    BtSheets = new QPushButton(QStringLiteral("Отбор"), TsSheets);
    BtSheets->setObjectName(QStringLiteral("BtSheets"));
    ChTicketInf = new QCheckBox(QStringLiteral("Информация о билетах"), TsSheets);
    ChTicketInf->setObjectName(QStringLiteral("ChTicketInf"));
    ChTicketInf->setStatusTip(
        QStringLiteral("При установке данного признака будет отображаться информация о проданных билетах"));
    sbar->addWidget(DtSheetFrom);
    sbar->addWidget(DtSheetTo);
    sbar->addWidget(ChSent);
    sbar->addWidget(BtSheets);
    sbar->addWidget(ChTicketInf);
    sbar->addStretch(1);
    // RCRUISE_WORK is both the sheet number shown and the key that currentSheet hands to
    // LoadSheetTickets.
    sheets_ = new TTableModel({{QStringLiteral("Ведомость"), QStringLiteral("RCRUISE_WORK"), F::Number},
                               {QStringLiteral("Ордер"), QStringLiteral("Cash_Order"), F::Number},
                               {QStringLiteral("Дата"), QStringLiteral("RDAT"), F::Date},
                               {QStringLiteral("Время"), QStringLiteral("RTIME_DEP"), F::Time},
                               {QStringLiteral("Маршрут"), QStringLiteral("RNROUTE")},
                               {QStringLiteral("Продано билетов"), QStringLiteral("SelTicket"), F::Number}},
                              this);
    DBGSheets = MakeGrid(TsSheets, "DBGSheets", QString(), sheets_);
    sl->addWidget(DBGSheets, 2);
    // A tab widget of two ticket views, kept in GbTickets. It stays hidden until "Информация о
    // билетах" is ticked.
    auto* tickets = new QTabWidget(TsSheets);
    tickets->setObjectName(QStringLiteral("GbTickets"));
    GbTickets = tickets;
    passengers_ = new TTableModel({{QStringLiteral("Место"), QStringLiteral("SEAT"), F::Number},
                                   {QStringLiteral("Билет"), QStringLiteral("CHECK_INF"), F::Number},
                                   {QStringLiteral("Станция отправления"), QStringLiteral("NFROM_ST")},
                                   {QStringLiteral("Станция назначения"), QStringLiteral("NTO_ST")}},
                                  this);
    DBGPassengers = MakeGrid(tickets, "DBGPassengers", QString(), passengers_);
    tickets->addTab(DBGPassengers, QStringLiteral("По пассажирам"));
    destinations_ = new TTableModel({{QStringLiteral("Кол"), QStringLiteral("KOL"), F::Number},
                                     {QStringLiteral("Станция "), QStringLiteral("NTO_ST")}},
                                    this);
    DBGDestinations = MakeGrid(tickets, "DBGDestinations", QString(), destinations_);
    tickets->addTab(DBGDestinations, QStringLiteral("По автостанциям"));
    sl->addWidget(tickets, 1);
    GbTickets->setVisible(false);
    connect(BtSheets, &QPushButton::clicked, this, [this] { LoadCarrierSheets(); });
    // Unticking only hides the ticket grids and leaves their rows in place. Ticking shows them and
    // loads the tickets of the current sheet.
    connect(ChTicketInf, &QCheckBox::toggled, this, [this](bool on) {
        GbTickets->setVisible(on);
        if (on)
            LoadSheetTickets();
    });
    // Moving through the sheets reloads the tickets only while they are shown, so browsing with
    // the tick off runs no ticket queries.
    connect(DBGSheets->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (ChTicketInf->isChecked())
            LoadSheetTickets();
    });
    PcCarrier->addTab(TsSheets, QStringLiteral("Ведомости"));

    // "Автобусы".
    TsBus = new QWidget(PcCarrier);
    TsBus->setObjectName(QStringLiteral("TsBus"));
    auto* bl = new QVBoxLayout(TsBus);
    buses_ = new TTableModel({{QStringLiteral("Номер"), QStringLiteral("NOMER")},
                              {QStringLiteral("Марка автобуса"), QStringLiteral("NMARK_BUS")}},
                             this);
    DBGBus = MakeGrid(TsBus, "DBGBus", QString(), buses_);
    bl->addWidget(DBGBus, 2);
    bl->addWidget(new QLabel(QStringLiteral("Маршруты"), TsBus));
    busRoutes_ = new TTableModel({{QStringLiteral("Наименование"), QStringLiteral("NRoute")}}, this);
    DBGBusRoute = MakeGrid(TsBus, "DBGBusRoute", QString(), busRoutes_);
    bl->addWidget(DBGBusRoute, 1);
    // Each change of the current bus reloads its routes. ShowCarrier relies on this when it makes
    // the first bus current.
    connect(DBGBus->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { LoadBusRoutes(); });
    PcCarrier->addTab(TsBus, QStringLiteral("Автобусы"));

    // "%".
    TsProc = new QWidget(PcCarrier);
    TsProc->setObjectName(QStringLiteral("TsProc"));
    auto* pl = new QVBoxLayout(TsProc);
    // The "изм" columns are not in the table. LoadFees adds them as unit texts derived from the
    // *_FIX flags.
    fees_ = new TTableModel({{QStringLiteral("Тип рейса"), QStringLiteral("VID")},
                             {QStringLiteral("Ст. сбор"), QStringLiteral("ST_TAKE"), F::Money},
                             {QStringLiteral("изм"), QStringLiteral("InfSt_Take")},
                             {QStringLiteral("Усл п/п"), QStringLiteral("KOMISSION"), F::Money},
                             {QStringLiteral("изм"), QStringLiteral("Inf_Kom")},
                             {QStringLiteral("Багаж"), QStringLiteral("BAGGAGE"), F::Money},
                             {QStringLiteral("изм"), QStringLiteral("Inf_Bg")},
                             {QStringLiteral("% Удержания"), QStringLiteral("RET_PRICE"), F::Money},
                             {QStringLiteral("Начало"), QStringLiteral("DAT_BEGIN"), F::Date},
                             {QStringLiteral("Окончание"), QStringLiteral("DAT_END"), F::Date}},
                            this);
    // Open records (DAT_END null) keep the default colours. Closed ones are dark green, or white
    // on blue when theirs is the current row of the focused grid.
    fees_->setPainter([this](const DataTable& rows, int row, int role) -> QVariant {
        if (rows.value(row, QStringLiteral("DAT_END")).isNull())
            return {};
        // DBGProc is checked for null because this painter is set before the grid is created
        // below.
        const bool focused = DBGProc && DBGProc->currentIndex().row() == row && DBGProc->hasFocus();
        if (role == Qt::ForegroundRole)
            return focused ? QColor(Qt::white) : QColor(Qt::darkGreen);   // closed
        if (role == Qt::BackgroundRole && focused)
            return QColor(Qt::blue);
        return {};
    });
    DBGProc = MakeGrid(TsProc, "DBGProc", QString(), fees_);
    // For a QTableView, customContextMenuRequested reports its point in viewport coordinates,
    // hence the mapping from the viewport to global coordinates when the menu pops up.
    DBGProc->setContextMenuPolicy(Qt::CustomContextMenu);
    pl->addWidget(DBGProc, 1);
    // Must run after DBGProc and fees_ exist, since the menu actions use both.
    buildFeeMenu();
    connect(DBGProc, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PmProc->popup(DBGProc->viewport()->mapToGlobal(at)); });
    PcCarrier->addTab(TsProc, QStringLiteral("%"));
    PcCarrier->setCurrentWidget(TsInf);
}

void TFmCarrier::buildFeeMenu()
{
    PmProc = new QMenu(this);
    PmProc->setObjectName(QStringLiteral("PmProc"));
    PmProc->addAction(QStringLiteral("В Excel"), this, [this] { ExportGrid(DBGProc); });
    PmProc->addAction(QStringLiteral("Удалить"), this, [this] {
        // Deletes only when a record is current and the question is answered yes; DeleteFee itself
        // asks nothing.
        if (CurrentFee() != 0 && Messages::Ask(MsgFeeDelete(), false, this))
            DeleteFee();
    });
    // One submenu per fee field: its title, the column, the unit flag column and the prompt for
    // the number dialog. RET_PRICE has no flag, so its submenu has no unit entry.
    struct Sub {
        const char* title;
        const char* field;
        const char* flag;
        const char* prompt;
    };
    const Sub subs[] = {{"Ст.сбор", "ST_TAKE", "ST_TAKE_FIX", "% Станционного сбора "},
                        {"Усл п.п.", "KOMISSION", "KOMISSION_FIX", "% Услуги пред продажи "},
                        {"Багаж", "BAGGAGE", "BAGGAGE_FIX", "% Багаж "},
                        {"% Удержания", "RET_PRICE", nullptr, "% Удержания с перевозчика "}};
    // field, prompt and flag are built anew on each pass and captured by value, so each action
    // keeps its own column names.
    for (const Sub& s : subs) {
        QMenu* m = PmProc->addMenu(QString::fromUtf8(s.title));
        const QString field = QString::fromLatin1(s.field);
        const QString prompt = QString::fromUtf8(s.prompt);
        m->addAction(QStringLiteral("Изменить"), this, [this, field, prompt] { askFeeValue(field, prompt); });
        m->addAction(QStringLiteral("Удалить"), this, [this, field] { ClearFeeValue(field); });
        if (s.flag) {
            const QString flag = QString::fromLatin1(s.flag);
            m->addAction(QStringLiteral("Изменить единицу измерения"), this, [this, flag] { ToggleFeeUnit(flag); });
        }
    }
    // An already closed record is refused before the calendar opens, so no date is asked for in
    // vain. The calendar starts on today, and CloseFee checks the date again.
    PmProc->addAction(QStringLiteral("Закрыть"), this, [this] {
        const int r = DBGProc->currentIndex().row();
        if (r < 0)
            return;
        if (!fees_->value(r, QStringLiteral("DAT_END")).isNull()) {
            Messages::Show(MsgFeeClosed(), this);
            return;
        }
        QDate date = QDate::currentDate();
        if (AskCalendarDate(date, this))
            CloseFee(date);
    });
    PmProc->addAction(QStringLiteral("Отменить закрытие"), this, [this] { ReopenFee(); });
}

// Fills the information page from the current carrier row: cells 0, 1 and 2 hold the reports code,
// the ЕГРЮЛ code and the name, and the rest comes from extra. With no current row, every label is
// emptied, the bus and route grids are cleared, and the fee list is reloaded empty.
void TFmCarrier::ShowCarrier()
{
    const int r = DBGCarrier->currentIndex().row();
    const bool has = r >= 0 && r < carriers_->rowCount();
    const TPickModel::Row row = has ? carriers_->row(r) : TPickModel::Row{};
    auto extra = [&](int i) { return row.extra.value(i); };
    DBTextName->setText(has ? row.cells.value(2).toString() : QString());
    DBTextAdres->setText(extra(XAdres).toString().trimmed());
    DBTextPhone->setText(extra(XPhone).toString().trimmed());
    DBTextDirector->setText(extra(XDirector).toString().trimmed());
    DBTextKodRep->setText(has ? row.cells.value(0).toString() : QString());
    DBTextKod->setText(has ? row.cells.value(1).toString() : QString());
    // Shows the amount followed by its unit. For example, a value shown as 12.50 with flag "T"
    // reads "12.50 руб", and with any other flag "12.50  % ".
    auto amount = [&](int value, int flag) {
        return has ? MoneyShown(extra(value)) + QLatin1Char(' ') + unitText(extra(flag)) : QString();
    };
    DBTextStTake->setText(amount(XStTake, XStTakeFix));
    DBTextKomission->setText(amount(XKomission, XKomFix));
    DBTextBaggage->setText(amount(XBaggage, XBgFix));
    DBTextRetPrice->setText(has ? MoneyShown(extra(XRetPrice)) : QString());

    DataTable buses;
    // The carrier key is a number inserted into the text. A carrier's own mark name is preferred
    // over NMARK_BUS when the mark is found.
    if (has)
        loadTable(dm_.DBTrans(),
                  QStringLiteral("SELECT B.BUS, B.NOMER, COALESCE(M.NAME, B.NMARK_BUS) AS NMARK_BUS FROM BUS B\n"
                                 "LEFT JOIN MARK_BUS M ON M.MARK_BUS = B.MARK_BUS\n"
                                 "WHERE B.CARRIER = %1\nORDER BY B.NOMER")
                      .arg(row.key),
                  {}, &buses);
    buses_->setRows(buses);
    // Making the first bus current loads its routes through the row-change connection. With no
    // buses nothing would fire, so the route grid is emptied here.
    if (buses_->rowCount() > 0)
        DBGBus->setCurrentIndex(buses_->index(0, 0));
    else
        busRoutes_->setRows(DataTable());
    LoadFees();
    // The trips are read only when ChCruise is ticked, and the trips page is then brought to the
    // front.
    if (ChCruise->isChecked()) {
        PcCarrier->setCurrentWidget(TsCruise);
        LoadCarrierTrips();
    }
}

int TFmCarrier::currentBus() const
{
    const int r = DBGBus->currentIndex().row();
    // 0 when no bus row is current. LoadBusRoutes then shows no routes.
    return r >= 0 && r < buses_->rowCount() ? buses_->value(r, QStringLiteral("BUS")).toInt() : 0;
}

void TFmCarrier::LoadBusRoutes()
{
    DataTable routes;
    // The routes are listed with the highest ROUTE_BUS key first; with no current bus the grid is
    // emptied.
    if (const int bus = currentBus())
        loadTable(dm_.DBTrans(),
                  QStringLiteral("SELECT RB.ROUTE_BUS, R.NAME AS NRoute FROM ROUTE_BUS RB\n"
                                 "LEFT JOIN ROUTE R ON R.ROUTE = RB.ROUTE\n"
                                 "WHERE RB.BUS = %1\nORDER BY RB.ROUTE_BUS DESC")
                      .arg(bus),
                  {}, &routes);
    busRoutes_->setRows(routes);
}

void TFmCarrier::LoadCarrierTrips()
{
    DataTable trips;
    // With no current carrier, the trip grid is emptied and no query runs.
    if (const int carrier = CurrentCarrier()) {
        QString sql = QStringLiteral("SELECT CRUISE.CRUISE, CRUISE.NOMER, CRUISE.ROUTE, CRUISE.VID_PERIOD, "
                                     "ROUTE.NAME AS NameRoute FROM CRUISE, ROUTE\n"
                                     "WHERE (CRUISE.ROUTE = ROUTE.ROUTE) AND (CRUISE.CARRIER = %1)")
                          .arg(carrier);
        // By default the trips in force: not cancelled, not expired, not ending here.
        if (!ChAllCruise->isChecked())
            sql += QStringLiteral(" AND (CRUISE.VID_PERIOD IS NOT NULL)"
                                  " AND ((CRUISE.OUTDAT IS NULL) OR (CRUISE.OUTDAT >= CURRENT_DATE))"
                                  " AND (ROUTE.OUT_ST IS DISTINCT FROM %1)")
                       .arg(dm_.QSetting().integer(Setting::STATION));
        sql += QStringLiteral("\nORDER BY CRUISE.NOMER");
        // loadTable has already emptied `trips` on failure, so the grid is cleared as well as the
        // message shown.
        if (!loadTable(dm_.DBTrans(), sql, {}, &trips))
            Messages::Show(QStringLiteral(" Рейсы перевозчика не прочитаны "), this);
    }
    trips_->setRows(trips);
}

int TFmCarrier::currentSheet() const
{
    const int r = DBGSheets->currentIndex().row();
    // 0 when no sheet row is current, and LoadSheetTickets then empties both ticket grids.
    return r >= 0 && r < sheets_->rowCount() ? sheets_->value(r, QStringLiteral("RCRUISE_WORK")).toInt() : 0;
}

void TFmCarrier::LoadCarrierSheets()
{
    DataTable sheets;
    if (const int carrier = CurrentCarrier()) {
        // One statement: the sold tickets come counted from INF_CRUISE_WORK,
        // the expense order of each sheet from a join.
        QString sql = QStringLiteral("SELECT W.RCRUISE_WORK, W.RDAT, W.RTIME_DEP, W.RNROUTE, W.RKOL AS SelTicket,\n"
                                     " COALESCE((SELECT MAX(O.CASH_ORDER) FROM CASH_ORDER O "
                                     "WHERE O.KOD_CAUSE = W.RCRUISE_WORK), 0) AS Cash_Order\n"
                                     "FROM INF_CRUISE_WORK(CAST(? AS DATE),CAST(? AS DATE)) W\n"
                                     "WHERE (W.RCARRIER = %1)")
                          .arg(carrier);
        if (ChSent->isChecked())
            sql += QStringLiteral(" AND (W.RSTATUS = 'РО')");
        sql += QStringLiteral("\nORDER BY W.RDAT,W.RTIME_DEP");
        if (!loadTable(dm_.DBTrans(), sql, {DtSheetFrom->date(), DtSheetTo->date()}, &sheets))
            Messages::Show(QStringLiteral(" Ведомости перевозчика не прочитаны "), this);
    }
    sheets_->setRows(sheets);
    // The first sheet becomes current, which loads its tickets through the row-change connection
    // when they are shown. With no sheets, the ticket grids are emptied directly.
    if (sheets_->rowCount() > 0)
        DBGSheets->setCurrentIndex(sheets_->index(0, 0));
    else if (ChTicketInf->isChecked())
        LoadSheetTickets();
}

void TFmCarrier::LoadSheetTickets()
{
    DataTable passengers, destinations;
    if (const int sheet = currentSheet()) {
        // One filter shared by both queries, so the per-station counts add up to the passenger
        // list. It leaves out returned tickets, unless RET_TICKET_STATUS is 1, and tickets with a
        // nonzero PREV_TICKET_KOD. It keeps only tickets with a positive CHECK_INF and a seat.
        const QString t = QStringLiteral("WHERE (T.CRUISE_WORK = %1)"
                                         " AND ((T.RET_TICKET = 0) OR (T.RET_TICKET IS NULL) OR (T.RET_TICKET_STATUS = 1))"
                                         " AND ((T.PREV_TICKET_KOD = 0) OR (T.PREV_TICKET_KOD IS NULL))"
                                         " AND (T.CHECK_INF > 0) AND (T.CHECK_INF IS NOT NULL)"
                                         " AND (T.SEAT IS NOT NULL)\n")
                              .arg(sheet);
        // Failures of either query are not reported; the grid concerned simply stays empty.
        loadTable(dm_.DBTrans(),
                  QStringLiteral("SELECT T.SEAT, T.CHECK_INF, SF.NAME AS NFROM_ST, ST.NAME AS NTO_ST FROM TICKET T\n"
                                 "LEFT JOIN STATION SF ON SF.STATION = T.FROM_ST\n"
                                 "LEFT JOIN STATION ST ON ST.STATION = T.TO_ST\n")
                      + t + QStringLiteral("ORDER BY T.SEAT"),
                  {}, &passengers);
        // Counted per destination key. MAX only supplies the single station name in each group.
        loadTable(dm_.DBTrans(),
                  QStringLiteral("SELECT COUNT(*) AS KOL, T.TO_ST, MAX(ST.NAME) AS NTO_ST FROM TICKET T\n"
                                 "LEFT JOIN STATION ST ON ST.STATION = T.TO_ST\n")
                      + t + QStringLiteral("GROUP BY T.TO_ST"),
                  {}, &destinations);
    }
    passengers_->setRows(passengers);
    destinations_->setRows(destinations);
}

void TFmCarrier::LoadFees()
{
    // The current record's key is remembered so that the same record is current again after the
    // reload. For example, the key 17 at row 2 becomes row 1 when the new rows hold the keys 12,
    // 17 and 20. With no match, row 0 is used.
    const int keep = CurrentFee();
    DataTable fees;
    if (const int carrier = CurrentCarrier()) {
        loadTable(dm_.DBTrans(),
                  QStringLiteral("SELECT * FROM CARRIER_TYPE_CRUISE\nWHERE CARRIER = %1\n"
                                 "ORDER BY DAT_BEGIN, CARRIER_TYPE_CRUISE")
                      .arg(carrier),
                  {}, &fees);
        // The money columns are formatted here, before the rows reach the model.
        moneyColumns(fees, kFeeMoney);
        // addField returns the index of the new column, which the loop below writes by position.
        const int st = fees.addField(QStringLiteral("InfSt_Take"));
        const int kom = fees.addField(QStringLiteral("Inf_Kom"));
        const int bg = fees.addField(QStringLiteral("Inf_Bg"));
        for (int r = 0; r < fees.size(); ++r) {
            fees.set(r, st, unitText(fees.value(r, QStringLiteral("ST_TAKE_FIX"))));
            fees.set(r, kom, unitText(fees.value(r, QStringLiteral("KOMISSION_FIX"))));
            fees.set(r, bg, unitText(fees.value(r, QStringLiteral("BAGGAGE_FIX"))));
        }
    }
    fees_->setRows(fees);
    int row = 0;
    for (int r = 0; r < fees_->rowCount(); ++r)
        if (fees_->value(r, QStringLiteral("CARRIER_TYPE_CRUISE")).toInt() == keep)
            row = r;
    if (fees_->rowCount() > 0)
        DBGProc->setCurrentIndex(fees_->index(row, 0));
}

int TFmCarrier::CurrentFee() const
{
    // DBGProc may still be null when this runs during the build, and 0 is returned then, as for an
    // empty grid.
    const int r = DBGProc ? DBGProc->currentIndex().row() : -1;
    return r >= 0 && r < fees_->rowCount() ? fees_->value(r, QStringLiteral("CARRIER_TYPE_CRUISE")).toInt() : 0;
}

// One column of the current fee record, guarded by the value this screen
// last read, committed at once; another workstation's change is not overwritten.
bool TFmCarrier::writeFee(const QString& field, const QVariant& value)
{
    // Without a current record nothing is written and no message is shown.
    const int key = CurrentFee();
    if (key == 0)
        return false;
    // An editor for one row of CARRIER_TYPE_CRUISE, keyed by its CARRIER_TYPE_CRUISE column. It is
    // loaded with the values the grid holds, in kFeeColumns order, so it can tell what this screen
    // last saw. Only `field` is changed before saving on the write connection.
    TRowEditor row(QStringLiteral("CARRIER_TYPE_CRUISE"), QStringLiteral("CARRIER_TYPE_CRUISE"), kFeeColumns);
    const int r = DBGProc->currentIndex().row();
    QVariantList values;
    for (const QString& c : kFeeColumns)
        values << fees_->value(r, c);
    row.load(key, values);
    row.set(field, value);
    QSqlError err;
    const TRowEditor::Save saved = row.save(dm_.DbWrTrans(), &err);
    if (saved == TRowEditor::Save::Failed) {
        qCWarning(lcCarrier).noquote() << "fee record" << key << field << err.text();
        Messages::Show(errorText(err), this);
        return false;
    }
    // On a conflict the list is reread so that the user sees the other workstation's values before
    // trying again.
    if (saved == TRowEditor::Save::Conflict) {
        Messages::Show(QStringLiteral(" Запись изменена на другом рабочем месте. Проверьте данные и повторите "), this);
        LoadFees();
        return false;
    }
    // The reload keeps the same record current, because LoadFees looks the record up by its
    // remembered key.
    LoadFees();
    return true;
}

void TFmCarrier::askFeeValue(const QString& field, const QString& prompt)
{
    const int r = DBGProc->currentIndex().row();
    if (r < 0)
        return;
    // The number dialog starts from the current value, converted from cents. It leaves `value`
    // changed only when confirmed, and nothing is stored on cancel.
    double value = MoneyCents(fees_->value(r, field)) / 100.0;
    if (AskNumber(value, prompt, this))
        SetFeeValue(field, value);
}

bool TFmCarrier::SetFeeValue(const QString& field, double value)
{
    // Stored with two decimals, as exact decimal text.
    return writeFee(field, MoneyText(MoneyCents(QVariant(value))));
}

bool TFmCarrier::ClearFeeValue(const QString& field)
{
    const int r = DBGProc->currentIndex().row();
    // A field that is already empty gives false, with nothing stored and no message.
    if (r < 0 || fees_->value(r, field).isNull())
        return false;
    return writeFee(field, QVariant());
}

bool TFmCarrier::ToggleFeeUnit(const QString& flag)
{
    const int r = DBGProc->currentIndex().row();
    if (r < 0)
        return false;
    // "T" turns into "F", and any other value, null or blank included, turns into "T". For
    // example, a null flag becomes "T" and the column then shows руб.
    const bool fixed = fees_->value(r, flag).toString().trimmed() == QLatin1String("T");
    return writeFee(flag, fixed ? QStringLiteral("F") : QStringLiteral("T"));
}

bool TFmCarrier::CloseFee(const QDate& date)
{
    const int r = DBGProc->currentIndex().row();
    if (r < 0)
        return false;
    if (!fees_->value(r, QStringLiteral("DAT_END")).isNull()) {
        Messages::Show(MsgFeeClosed(), this);
        return false;
    }
    // The end date must be valid and later than the begin date. A record begun on day D can be
    // closed on D+1 but not on D. Without a begin date, any valid date is accepted.
    const QDate begin = fees_->value(r, QStringLiteral("DAT_BEGIN")).toDate();
    if (!date.isValid() || (begin.isValid() && date <= begin)) {
        Messages::Show(MsgBadDate(), this);
        return false;
    }
    return writeFee(QStringLiteral("DAT_END"), date);
}

bool TFmCarrier::ReopenFee()
{
    const int r = DBGProc->currentIndex().row();
    if (r < 0)
        return false;
    const QDate end = fees_->value(r, QStringLiteral("DAT_END")).toDate();
    if (!end.isValid()) {
        Messages::Show(MsgFeeNotClosed(), this);
        return false;
    }
    // Reopening is checked among the records of the same carrier and trip kind. A blank kind is
    // matched with VID IS NULL, and any other kind is bound as a parameter.
    const QString kind = fees_->value(r, QStringLiteral("VID")).toString().trimmed();
    QString w = QStringLiteral("WHERE (CARRIER = %1)").arg(CurrentCarrier());
    QVariantList binds;
    if (kind.isEmpty()) {
        w += QStringLiteral(" AND (VID IS NULL)");
    } else {
        w += QStringLiteral(" AND (VID = CAST(? AS VARCHAR(10)))");
        binds << kind;
    }
    DataTable open, last;
    if (!loadTable(dm_.DBTrans(), QStringLiteral("SELECT CARRIER_TYPE_CRUISE FROM CARRIER_TYPE_CRUISE\n") + w
                                      + QStringLiteral(" AND (DAT_END IS NULL)"),
                   binds, &open)
        || !loadTable(dm_.DBTrans(), QStringLiteral("SELECT MAX(DAT_END) AS DAT_END FROM CARRIER_TYPE_CRUISE\n") + w,
                      binds, &last)) {
        Messages::Show(QStringLiteral(" Сведения о сборах не прочитаны "), this);
        return false;
    }
    // Refused while another record of this kind is still open.
    if (open.size() > 0) {
        Messages::Show(MsgFeeActive(), this);
        return false;
    }
    // The MAX query always returns one row. Reopening is allowed only when this record's end date
    // is the latest one of its kind. With ends D1 and a later D2, only the record ending on D2 can
    // be reopened.
    if (last.size() > 0 && last.value(0, 0).toDate() != end) {
        Messages::Show(MsgFeeNotLatest(), this);
        return false;
    }
    // A null of date type, so that DAT_END is stored as NULL.
    return writeFee(QStringLiteral("DAT_END"), QVariant(QMetaType(QMetaType::QDate)));
}

bool TFmCarrier::DeleteFee()
{
    const int key = CurrentFee();
    if (key == 0)
        return false;
    QSqlError err;
    {
        // The delete runs in its own transaction on the write connection. The query sits in an
        // inner scope so it is finished before the commit.
        Transaction tx(dm_.DbWrTrans());
        bool ok = false;
        {
            QSqlQuery q(dm_.DbWrTrans());
            ok = ::exec(q, QStringLiteral("DELETE FROM CARRIER_TYPE_CRUISE WHERE CARRIER_TYPE_CRUISE = %1").arg(key),
                        {}, &err);
        }
        if (!ok || !tx.commit()) {
            // The statement's error is reported when there is one, and otherwise the commit's
            // error.
            Messages::Show(errorText(err.isValid() ? err : tx.lastError()), this);
            return false;
        }
    }
    LoadFees();
    return true;
}

void TFmCarrier::PrintCodes()
{
    DataTable all;
    // Every carrier with all its columns, ordered by reports code, goes to the template as table
    // "carriers", beside the settings as record "setting".
    if (!loadTable(dm_.DBTrans(), QStringLiteral("SELECT * FROM CARRIER\nORDER BY KOD_REP"), {}, &all)) {
        Messages::Show(QStringLiteral(" Список перевозчиков не прочитан "), this);
        return;
    }
    rpt::ReportData data;
    data.setRecord(QStringLiteral("setting"), rpt::SettingsTable(dm_.QSetting()));
    data.setTable(QStringLiteral("carriers"), all);
    rpt::Template t;
    rpt::RenderedReport r;
    QString error;
    // A failure to load the template or to render it leaves its text in `error`; the text is
    // logged and shown, and nothing is printed.
    if (!rpt::LoadTemplate(QStringLiteral("carrier_codes"), &t, &error) || !rpt::Render(t, data, &r, &error)) {
        qCWarning(lcCarrier).noquote() << error;
        Messages::Show(QStringLiteral(" Документ не подготовлен: ") + error + QLatin1Char(' '), this);
        return;
    }
    // When a sink is set, it receives the rendered report and no preview opens.
    if (codesSink()) {
        codesSink()(r);
        return;
    }
    rpt::PreviewOptions o;
    // The preview is given the configured PDF folder and the report's own title as the document
    // name.
    o.pdfDir = dm_.Config().pdfDir;
    o.documentName = r.title;
    rpt::ShowPreview(r, o, this);
}
