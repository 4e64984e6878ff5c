/*
 * Runs the transfer window, which gathers the data for moving sold tickets from one trip sheet to
 * another. On the left, the sheets of a trip number and date feed a grid of destinations with
 * ticket counts; the chosen destination feeds the list of tickets, and the source sheet also feeds
 * the list of transfers already made from it. On the right, the target sheet is found by its
 * number, or through Search, which lists later trips of today that call at the destination; a seat
 * map can show either sheet. Row changes drive the chain: SelectSource sets source_,
 * SelectDestination sets destination_, SelectTarget sets target_, and each reloads the grids below
 * it. Every read goes through readRows, and the modal run goes through a runner that can be
 * replaced.
 */
#include "dispatch/fm_trans_plant.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/seats.h"
#include "db/sql.h"
#include "dispatch/trans_plant_rows.h"
#include "dispatch/transplant_db.h"
#include "ui/common/entry_fields.h"
#include "ui/common/grid.h"
#include "ui/common/input_rules.h"
#include "ui/common/pickers.h"
#include "ui/common/table_model.h"

using F = TTableModel::Format;
using transplant::currentRowOf;

namespace {

TModalRunner& runner()
{
    // A function-local static is created on first use; while it holds no callable,
    // RunTransferWindow falls back to exec.
    static TModalRunner r;
    return r;
}

QString noInfo() { return QStringLiteral(" Отсутствует информация "); }

// On a failed statement the error is shown and an empty table comes back, so callers only ever see
// fewer rows and never an error value.
DataTable readRows(const QSqlDatabase& db, const QString& sql, std::initializer_list<Bind> binds, QWidget* parent)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QSqlError err;
    if (!exec(q, sql, binds, &err)) {
        Messages::Show(errorText(err), parent);
        return DataTable();
    }
    return DataTable::fromQuery(q);
}

// Setting the current index emits currentRowChanged, and that signal drives the Select* chain. On
// an empty model nothing happens.
void selectFirst(QTableView* v, TTableModel* m)
{
    if (m->rowCount() > 0)
        v->setCurrentIndex(m->index(0, 0));
}

} // namespace

// Returns the runner that was in place, so the caller can put it back; passing an empty runner
// restores the plain exec.
TModalRunner SetTransferRunner(TModalRunner r)
{
    TModalRunner previous = runner();
    runner() = std::move(r);
    return previous;
}

void RunTransferWindow(QDialog& dlg)
{
    if (runner())
        runner()(dlg);
    else
        dlg.exec();
}

TFmTransPlant::TFmTransPlant(TDmSt& dm, const QString& number, const QDate& date, QWidget* parent)
    : TFmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FmTransPlant"));
    setWindowTitle(QStringLiteral("Пересадка"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    // The window opens maximized, whatever size resize sets at the end of the constructor.
    setWindowState(Qt::WindowMaximized);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    auto* bar = new QHBoxLayout;
    outer->addLayout(bar);
    // An invalid date from the caller falls back to today.
    DtDate = new TDateField(date.isValid() ? date : QDate::currentDate(), this);
    DtDate->setObjectName(QStringLiteral("DtDate"));
    DtDate->setStatusTip(QStringLiteral("Укажите дату рейса F2-Проданные билеты F10-ВЫХОД"));
    bar->addWidget(DtDate);
    bar->addWidget(new QLabel(QStringLiteral("Номер рейса  "), this));
    EdNomer = new QLineEdit(number.trimmed(), this);
    EdNomer->setObjectName(QStringLiteral("EdNomer"));
    EdNomer->setStatusTip(QStringLiteral("Укажите номер рейса F2-Выбор F9-Дата F10-ВЫХОД"));
    bar->addWidget(EdNomer);
    BtExit = new QPushButton(QStringLiteral("F10-Выход"), this);
    BtExit->setObjectName(QStringLiteral("BtExit"));
    bar->addWidget(BtExit);
    bar->addStretch(1);
    connect(BtExit, &QPushButton::clicked, this, &QDialog::reject);

    sources_ = new TTableModel({{QStringLiteral("Время отпр"), QStringLiteral("RTIME_DEP"), F::Time},
                                {QStringLiteral("Маршрут"), QStringLiteral("RNROUTE")},
                                {QStringLiteral("Перевозчик"), QStringLiteral("RNCARRIER")},
                                {QStringLiteral("Марка автомобиля"), QStringLiteral("RNMARK_BUS")},
                                {QStringLiteral("К-во мест"), QStringLiteral("RSEAT"), F::Number},
                                {QStringLiteral("Билетов"), QStringLiteral("RKOL"), F::Number}},
                               this);
    DBGSource = MakeGrid(this, "DBGSource", QString(), sources_);
    DBGSource->setMaximumHeight(130);
    outer->addWidget(DBGSource);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto* left = new QVBoxLayout;
    body->addLayout(left, 1);
    dests_ = new TTableModel({{QStringLiteral("Кол"), QStringLiteral("KOL"), F::Number},
                              {QStringLiteral("Станция назначения"), QStringLiteral("RNST")}},
                             this);
    DBGDest = MakeGrid(this, "DBGDest", QStringLiteral("F5-Поиск рейса F6-Выбор ведомости F9-Дата"), dests_);
    DBGDest->setMaximumHeight(140);
    left->addWidget(DBGDest);
    left->addWidget(new QLabel(QStringLiteral("Проданные билеты"), this));
    tickets_ = new TTableModel({{QStringLiteral("Место"), QStringLiteral("RSEAT"), F::Number},
                                {QStringLiteral("Билет"), QStringLiteral("RCHECK_INF"), F::Number},
                                {QStringLiteral("Куда"), QStringLiteral("RNST")},
                                {QStringLiteral("Продано"), QStringLiteral("RNSTATION")},
                                {QStringLiteral("Усл пер"), QStringLiteral("RPRICE"), F::Money},
                                {QStringLiteral("Багаж"), QStringLiteral("RBAG"), F::Number}},
                               this);
    // Tickets whose seat number is in marked_ are drawn in red. loadTickets clears marked_ every
    // time, so marks never outlive a reload of the tickets.
    tickets_->setPainter([this](const DataTable& rows, int row, int role) -> QVariant {
        if (role == Qt::ForegroundRole) {
            const int seat = rows.value(row, QStringLiteral("RSEAT")).toInt();
            if (std::find(marked_.begin(), marked_.end(), seat) != marked_.end())
                return QColor(Qt::red);
        }
        return {};
    });
    DBGTicket = MakeGrid(this, "DBGTicket",
                         QStringLiteral("F2-На свободное место F3-На указанное место F4-Пересадка всех F5-Проданные "
                                        "билеты F6-Установить/Снять отметку F7-Пересадка выделенных"),
                         tickets_);
    left->addWidget(DBGTicket, 2);
    ChTrans = new QCheckBox(QStringLiteral("Пересадка"), this);
    ChTrans->setObjectName(QStringLiteral("ChTrans"));
    ChTrans->setChecked(true);
    left->addWidget(ChTrans);
    moves_ = new TTableModel({{QStringLiteral("Билет"), QStringLiteral("RCHECK_INF"), F::Number},
                              {QStringLiteral("С места"), QStringLiteral("RSEAT_OLD"), F::Number},
                              {QStringLiteral("С рейса"), QStringLiteral("RNOMER_OLD")},
                              {QStringLiteral("На рейс"), QStringLiteral("RNOMER")},
                              {QStringLiteral("Время отправления"), QStringLiteral("RTIME_DEP"), F::Time},
                              {QStringLiteral("На место"), QStringLiteral("RSEAT"), F::Number}},
                             this);
    DBGTrans = MakeGrid(this, "DBGTrans", QStringLiteral("F2-Вернуть текущий F4-Вернуть все "), moves_);
    left->addWidget(DBGTrans, 1);
    // The box only shows or hides the grid of transfers already made; loadMoves keeps filling it
    // either way.
    connect(ChTrans, &QCheckBox::toggled, DBGTrans, &QWidget::setVisible);

    PcPages = new QTabWidget(this);
    PcPages->setObjectName(QStringLiteral("PcPages"));
    body->addWidget(PcPages, 1);

    // "Ведомость"
    auto* sheetPage = new QWidget(PcPages);
    auto* sp = new QVBoxLayout(sheetPage);
    auto* sr = new QHBoxLayout;
    sp->addLayout(sr);
    DtTarget = new TDateField(QDate::currentDate(), sheetPage);
    DtTarget->setObjectName(QStringLiteral("DtTarget"));
    // The date is set only in code: today at the start, then the search date in ChooseSearchRow.
    DtTarget->setEnabled(false);
    sr->addWidget(DtTarget);
    EdTarget = new QLineEdit(sheetPage);
    EdTarget->setObjectName(QStringLiteral("EdTarget"));
    EdTarget->setStatusTip(QStringLiteral("Укажите номер рейса и нажмите Enter"));
    sr->addWidget(EdTarget);
    sr->addStretch(1);
    sp->addWidget(new QLabel(QStringLiteral("Свободно мест"), sheetPage));
    targets_ = new TTableModel({{QStringLiteral("Дата"), QStringLiteral("RDAT"), F::Date},
                                {QStringLiteral("Время"), QStringLiteral("RTIME_DEP"), F::Time},
                                {QStringLiteral("Маршрут"), QStringLiteral("RNROUTE")},
                                {QStringLiteral("Перевозчик"), QStringLiteral("RNCARRIER")},
                                {QStringLiteral("Марка автомобиля"), QStringLiteral("RNMARK_BUS")},
                                {QStringLiteral("К-во мест"), QStringLiteral("RSEAT"), F::Number},
                                {QStringLiteral("Свободно"), QStringLiteral("FREE_SEAT"), F::Number},
                                {QStringLiteral("Продано"), QStringLiteral("RKOL"), F::Number}},
                               this);
    DBGTarget = MakeGrid(sheetPage, "DBGTarget", QString(), targets_);
    DBGTarget->setMaximumHeight(130);
    sp->addWidget(DBGTarget);
    ChSold = new QCheckBox(QStringLiteral("Проданные билеты"), sheetPage);
    ChSold->setObjectName(QStringLiteral("ChSold"));
    ChSold->setChecked(true);
    sp->addWidget(ChSold);
    targetTickets_ = new TTableModel({{QStringLiteral("Место"), QStringLiteral("RSEAT"), F::Number},
                                      {QStringLiteral("Билет"), QStringLiteral("RCHECK_INF"), F::Number},
                                      {QStringLiteral("Куда"), QStringLiteral("RNST")},
                                      {QStringLiteral("Информация о пересадке"), QStringLiteral("INF_TRANS")}},
                                     this);
    // Tickets with a non-null RL_CRUISE_WORK are drawn in blue. The same field decides in
    // loadTargetTickets whether INF_TRANS gets text.
    targetTickets_->setPainter([](const DataTable& rows, int row, int role) -> QVariant {
        if (role == Qt::ForegroundRole && !rows.value(row, QStringLiteral("RL_CRUISE_WORK")).isNull())
            return QColor(Qt::blue);
        return {};
    });
    DBGTargetTicket = MakeGrid(sheetPage, "DBGTargetTicket", QString(), targetTickets_);
    sp->addWidget(DBGTargetTicket, 1);
    // The grid is reloaded when the box is turned on, because loadTargetTickets leaves it empty
    // while the box is off.
    connect(ChSold, &QCheckBox::toggled, this, [this](bool on) {
        DBGTargetTicket->setVisible(on);
        if (on)
            loadTargetTickets();
    });
    PcPages->addTab(sheetPage, QStringLiteral("Ведомость"));

    // "Салон"
    auto* seatPage = new QWidget(PcPages);
    auto* cp = new QVBoxLayout(seatPage);
    auto* cr = new QHBoxLayout;
    cp->addLayout(cr);
    CbView = new QComboBox(seatPage);
    CbView->setObjectName(QStringLiteral("CbView"));
    // Index 0 shows the source sheet and index 1 the target sheet; ShowSeats reads only this
    // index.
    CbView->addItems({QStringLiteral("C которого пересаживают"), QStringLiteral("Куда пересаживают")});
    cr->addWidget(CbView);
    BtView = new QPushButton(QStringLiteral("Просмотр"), seatPage);
    BtView->setObjectName(QStringLiteral("BtView"));
    cr->addWidget(BtView);
    cr->addWidget(new QLabel(QStringLiteral("Место"), seatPage));
    EdSeat = new QLineEdit(seatPage);
    EdSeat->setObjectName(QStringLiteral("EdSeat"));
    EdSeat->setStatusTip(QStringLiteral("Укжите номер места Esc - Отказаться"));
    EdSeat->setEnabled(false);
    // The seat field accepts only whole numbers; it starts disabled.
    InputRules::Attach(EdSeat, InputRules::Rule::Whole);
    cr->addWidget(EdSeat);
    cr->addStretch(1);
    // Adds one line with a caption, a count label and a word-wrapping list label, and stores the
    // new labels in the member pointers passed by reference.
    auto addCount = [&](const QString& caption, QLabel*& count, QLabel*& list) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(caption, seatPage));
        count = new QLabel(seatPage);
        list = new QLabel(seatPage);
        list->setWordWrap(true);
        row->addWidget(count);
        row->addWidget(list, 1);
        cp->addLayout(row);
    };
    addCount(QStringLiteral("Проданные места"), LbSoldCount, LbSoldList);
    addCount(QStringLiteral("Свободные места"), LbFreeCount, LbFreeList);
    LbSoldList->setObjectName(QStringLiteral("LbSoldList"));
    LbFreeList->setObjectName(QStringLiteral("LbFreeList"));
    GbSeats = new QGroupBox(seatPage);
    GbSeats->setObjectName(QStringLiteral("GbSeats"));
    auto* gl = new QVBoxLayout(GbSeats);
    // The grid starts at 4 rows of 20 columns; ShowSeats sets the row count from the number of
    // seats.
    SgSeats = new QTableWidget(4, 20, GbSeats);
    SgSeats->setObjectName(QStringLiteral("SgSeats"));
    SgSeats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SgSeats->horizontalHeader()->hide();
    SgSeats->verticalHeader()->hide();
    SgSeats->horizontalHeader()->setDefaultSectionSize(32);
    gl->addWidget(SgSeats);
    cp->addWidget(GbSeats, 1);
    connect(BtView, &QPushButton::clicked, this, &TFmTransPlant::ShowSeats);
    PcPages->addTab(seatPage, QStringLiteral("Салон"));

    // "Поиск"
    auto* searchPage = new QWidget(PcPages);
    auto* fp = new QVBoxLayout(searchPage);
    found_ = new TTableModel({{QStringLiteral("Номер"), QStringLiteral("NOMER")},
                              {QStringLiteral("Время отправл"), QStringLiteral("RTIME_DEP"), F::Time},
                              {QStringLiteral("Марка автобуса"), QStringLiteral("NAMEMARK_BUS")},
                              {QStringLiteral("Вмест"), QStringLiteral("SEAT"), F::Number},
                              {QStringLiteral("Свободно"), QStringLiteral("FREE_SEAT"), F::Number},
                              {QStringLiteral("Цена"), QStringLiteral("PRICE"), F::Money}},
                             this);
    DBGSearch = MakeGrid(searchPage, "DBGSearch", QStringLiteral("Enter - Выбор"), found_);
    fp->addWidget(DBGSearch, 1);
    LbRoute = new QLabel(searchPage);
    LbRoute->setObjectName(QStringLiteral("LbRoute"));
    fp->addWidget(LbRoute);
    PcPages->addTab(searchPage, QStringLiteral("Поиск"));

    auto* status = new QStatusBar(this);
    outer->addWidget(status);
    setStatusBar(status);
    // Enter moves from the date to the trip number.
    setEnterOrder({DtDate, EdNomer});

    // An invalid index has row -1, which each Select* method treats as no selection and answers by
    // clearing the grids that depend on it.
    connect(DBGSource->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { SelectSource(i.row()); });
    connect(DBGDest->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { SelectDestination(i.row()); });
    connect(DBGTarget->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { SelectTarget(i.row()); });
    connect(DBGSearch->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        // The search grid shows no route column, so the route name of the current trip appears in
        // this label.
        LbRoute->setText(i.isValid() ? found_->value(i.row(), QStringLiteral("NAMEROUTE")).toString() : QString());
    });
    resize(1200, 800);
}

TFmTransPlant::~TFmTransPlant() = default;

void TFmTransPlant::Run(TDmSt& dm, const QString& number, const QDate& date, QWidget* parent)
{
    TFmTransPlant fm(dm, number, date, parent);
    // Without a number the window opens with empty grids and no message; LoadSources would have
    // reported the missing number.
    if (!number.trimmed().isEmpty())
        fm.LoadSources();
    RunTransferWindow(fm);
}

void TFmTransPlant::LoadSources()
{
    const QString number = EdNomer->text().trimmed();
    if (number.isEmpty()) {
        Messages::Show(QStringLiteral(" Не указан номер рейса "), this);
        return;
    }
    const QDate date = DtDate->date();
    source_ = 0;
    // Both bounds of INF_CRUISE_WORK are the same date, so only the sheets of that day with this
    // number come back.
    sources_->setRows(readRows(dm_.DBTrans(),
                               QStringLiteral("SELECT * FROM INF_CRUISE_WORK(?,?)\nWHERE RNOMER = ?"),
                               {date, date, number}, this));
    if (sources_->rowCount() == 0) {
        // An empty model gives no row change, so SelectSource is called directly to clear the
        // destinations, tickets and transfers.
        SelectSource(-1);
        Messages::Show(noInfo(), this);
        return;
    }
    // Clearing the current index first makes selecting row 0 a real row change, so SelectSource
    // runs for the new rows even if row 0 was current before.
    DBGSource->setCurrentIndex(QModelIndex());
    selectFirst(DBGSource, sources_);
    DBGSource->setFocus(Qt::OtherFocusReason);
}

void TFmTransPlant::SelectSource(int row)
{
    // Out of range or -1 resets both keys and empties the three grids that depend on the source
    // sheet.
    if (row < 0 || row >= sources_->rowCount()) {
        source_ = sourceTrip_ = 0;
        dests_->setRows(DataTable());
        tickets_->setRows(DataTable());
        moves_->setRows(DataTable());
        return;
    }
    source_ = sources_->value(row, QStringLiteral("RCRUISE_WORK")).toInt();
    sourceTrip_ = sources_->value(row, QStringLiteral("RCRUISE")).toInt();
    sourceTime_ = sources_->value(row, QStringLiteral("RTIME_DEP")).toTime();
    // One row per destination station: RTO_ST, its name as MAX(RNST), and the number of tickets as
    // KOL. For example, 3 tickets to one station and 2 to another give two rows with KOL 3 and 2.
    dests_->setRows(readRows(dm_.DBTrans(),
                             QStringLiteral("SELECT RTO_ST,MAX(RNST) AS RNST,COUNT(*) AS KOL FROM INF_TICKET(?)\n"
                                            "GROUP BY RTO_ST"),
                             {source_}, this));
    // The same reset as in LoadSources. With no destinations, SelectDestination(-1) sets
    // destination_ to 0 and empties the tickets.
    DBGDest->setCurrentIndex(QModelIndex());
    if (dests_->rowCount() > 0)
        selectFirst(DBGDest, dests_);
    else
        SelectDestination(-1);
    // The transfers depend only on the source sheet, not on the destination.
    loadMoves();
}

void TFmTransPlant::SelectDestination(int row)
{
    destination_ = row >= 0 && row < dests_->rowCount() ? dests_->value(row, QStringLiteral("RTO_ST")).toInt() : 0;
    loadTickets();
}

void TFmTransPlant::loadTickets()
{
    // Marks are cleared before the early return, so an empty list never keeps stale red seats.
    marked_.clear();
    if (source_ == 0 || destination_ == 0) {
        tickets_->setRows(DataTable());
        return;
    }
    // Only the tickets of the source sheet bound for the chosen destination are read, ordered by
    // seat.
    tickets_->setRows(readRows(dm_.DBTrans(),
                               QStringLiteral("SELECT * FROM INF_TICKET(?)\nWHERE (RTO_ST = ?)\nORDER BY RSEAT"),
                               {source_, destination_}, this));
    selectFirst(DBGTicket, tickets_);
}

void TFmTransPlant::loadMoves()
{
    // Transfers from the source sheet are the INF_TRANS_TICKET rows whose RL_CRUISE_WORK is
    // source_, ordered by the old seat.
    if (source_ == 0) {
        moves_->setRows(DataTable());
        return;
    }
    // The departure of the new trip from this station.
    moves_->setRows(readRows(
        dm_.DBTrans(),
        QStringLiteral("SELECT V.*,(SELECT FIRST 1 T.OUT_TIME FROM STAY S JOIN STAY_TIME T ON T.STAY = S.STAY\n"
                       " WHERE S.CRUISE = V.RCRUISE AND S.STATION = (SELECT FIRST 1 STATION FROM SETTING)) AS RTIME_DEP\n"
                       "FROM INF_TRANS_TICKET V\n"
                       "WHERE V.RL_CRUISE_WORK = ?\n"
                       "ORDER BY V.RSEAT_OLD"),
        {source_}, this));
    selectFirst(DBGTrans, moves_);
}

void TFmTransPlant::LoadTargets()
{
    const QString number = EdTarget->text().trimmed();
    const QDate date = DtTarget->date();
    // target_ is reset first; it gets a value again only through SelectTarget.
    target_ = 0;
    DataTable rows = readRows(dm_.DBTrans(),
                              QStringLiteral("SELECT W.*,C.IN_SEAT,C.OUT_SEAT FROM INF_CRUISE_WORK(?,?) W\n"
                                             "LEFT JOIN CRUISE C ON C.CRUISE = W.RCRUISE\n"
                                             "WHERE W.RNOMER = ?"),
                              {date, date, number}, this);
    // FREE_SEAT is added to the table as read and filled row by row below.
    const int col = rows.addField(QStringLiteral("FREE_SEAT"));
    for (int r = 0; r < rows.size(); ++r) {
        const int in = rows.value(r, QStringLiteral("IN_SEAT")).toInt();
        const int out = rows.value(r, QStringLiteral("OUT_SEAT")).toInt();
        const int sold = rows.value(r, QStringLiteral("RKOL")).toInt();
        // When the trip has a seat range, the free count is OUT_SEAT - IN_SEAT - RKOL + 1: seats 5
        // to 20 with 3 sold give 20-5-3+1 = 13. When both are 0 (a NULL from the left join also
        // reads as 0), it is RSEAT - RKOL: 45 seats with 10 sold give 35.
        rows.set(r, col, in != 0 || out != 0 ? out - in - sold + 1 : rows.value(r, QStringLiteral("RSEAT")).toInt() - sold);
    }
    targets_->setRows(rows);
    // Cleared so that the first selection below is a row change; with no rows, SelectTarget(-1)
    // empties the target tickets before the message.
    DBGTarget->setCurrentIndex(QModelIndex());
    if (targets_->rowCount() == 0) {
        SelectTarget(-1);
        Messages::Show(noInfo(), this);
        return;
    }
    selectFirst(DBGTarget, targets_);
}

void TFmTransPlant::SelectTarget(int row)
{
    target_ = row >= 0 && row < targets_->rowCount() ? targets_->value(row, QStringLiteral("RCRUISE_WORK")).toInt() : 0;
    loadTargetTickets();
}

int TFmTransPlant::TargetFree() const
{
    // Reads the current grid row, not target_; with no current row the result is 0.
    const int row = currentRowOf(DBGTarget, targets_);
    return row < 0 ? 0 : targets_->value(row, QStringLiteral("FREE_SEAT")).toInt();
}

int TFmTransPlant::targetTrip() const
{
    const int row = currentRowOf(DBGTarget, targets_);
    // Gives the trip key (RCRUISE) of the current target row, or 0 when there is none.
    return row < 0 ? 0 : targets_->value(row, QStringLiteral("RCRUISE")).toInt();
}

void TFmTransPlant::loadTargetTickets()
{
    // No target sheet, or the sold-tickets box off, gives an empty grid.
    if (target_ == 0 || !ChSold->isChecked()) {
        targetTickets_->setRows(DataTable());
        return;
    }
    // The left join attaches the transfer record of the same ticket on this target sheet, so
    // target_ is bound twice: once for INF_TICKET and once for the join.
    DataTable rows = readRows(dm_.DBTrans(),
                              QStringLiteral("SELECT I.*,V.RDAT_OLD,V.RNOMER_OLD,V.RSEAT_OLD FROM INF_TICKET(?) I\n"
                                             "LEFT JOIN INF_TRANS_TICKET V ON (V.RTICKET = I.RTICKET) AND (V.RCRUISE_WORK = ?)\n"
                                             "ORDER BY I.RSEAT"),
                              {target_, target_}, this);
    const int col = rows.addField(QStringLiteral("INF_TRANS"));
    for (int r = 0; r < rows.size(); ++r) {
        // Tickets with no RL_CRUISE_WORK keep INF_TRANS empty and are drawn in the default colour.
        if (rows.value(r, QStringLiteral("RL_CRUISE_WORK")).isNull())
            continue;
        // Both old values null gives the no-information text. Otherwise the text has the form "С
        // <old date>/<old number>/меcто <old seat>", built from the joined transfer record.
        if (rows.value(r, QStringLiteral("RNOMER_OLD")).isNull() && rows.value(r, QStringLiteral("RSEAT_OLD")).isNull())
            rows.set(r, col, QStringLiteral("Отсутствует информация "));
        else
            rows.set(r, col,
                     QStringLiteral("С ") + rows.value(r, QStringLiteral("RDAT_OLD")).toDate().toString(QStringLiteral("dd.MM.yyyy"))
                         + QStringLiteral("/") + rows.value(r, QStringLiteral("RNOMER_OLD")).toString().trimmed()
                         + QStringLiteral("/меcто ") + rows.value(r, QStringLiteral("RSEAT_OLD")).toString());
    }
    targetTickets_->setRows(rows);
}

void TFmTransPlant::ShowSeats()
{
    // Index 1 of the view box means the target sheet; any other index means the source sheet.
    const bool ofTarget = CbView->currentIndex() == 1;
    const int sheet = ofTarget ? target_ : source_;
    TTableModel* list = ofTarget ? targets_ : sources_;
    const int row = currentRowOf(ofTarget ? DBGTarget : DBGSource, list);
    // Both a sheet key and a current row in the matching grid are needed, because the title is
    // read from that row.
    if (sheet == 0 || row < 0) {
        Messages::Show(QStringLiteral("Отсутствует информация о ведомости "), this);
        return;
    }
    TSeatPicture pic(dm_);
    pic.BuildTransferPicture(sheet);
    // Limit gives the number of seats in the picture; zero or less stops here with a message.
    const int count = pic.Limit();
    if (count <= 0) {
        Messages::Show(QStringLiteral(" Отсутствует информация о к-ве мест "), this);
        return;
    }
    SgSeats->clearContents();
    // At least 4 rows are kept, and every cell gets a blank item, so item() below is never null
    // for a seat position.
    SgSeats->setRowCount(std::max(4, transplant::SeatRows(count)));
    for (int r = 0; r < SgSeats->rowCount(); ++r)
        for (int c = 0; c < 20; ++c)
            SgSeats->setItem(r, c, new QTableWidgetItem(QStringLiteral("  ")));
    QStringList sold, free;
    // Seats run from 1 to the limit; each number goes to the free list or the sold list as the
    // picture says. For example, a limit of 3 with seat 2 sold gives the free list "1,3" with a
    // count of 2.
    for (int seat = 1; seat <= count; ++seat) {
        SgSeats->item(transplant::SeatRow(seat), transplant::SeatColumn(seat))->setText(pic.PictureLabel(seat));
        (pic.IsFreeInPicture(seat) ? free : sold) << QString::number(seat);
    }
    // The frame title joins the number, route, date (dd.MM.yyyy) and departure time (HH:mm) of the
    // current source or target row.
    GbSeats->setTitle(list->value(row, QStringLiteral("RNOMER")).toString().trimmed() + QStringLiteral(" ")
                      + list->value(row, QStringLiteral("RNROUTE")).toString().trimmed() + QStringLiteral(" ")
                      + list->value(row, QStringLiteral("RDAT")).toDate().toString(QStringLiteral("dd.MM.yyyy"))
                      + QStringLiteral(" ")
                      + list->value(row, QStringLiteral("RTIME_DEP")).toTime().toString(QStringLiteral("HH:mm")));
    LbSoldCount->setText(QString::number(sold.size()));
    LbSoldList->setText(sold.join(QLatin1Char(',')));
    LbFreeCount->setText(QString::number(free.size()));
    LbFreeList->setText(free.join(QLatin1Char(',')));
}

void TFmTransPlant::Search()
{
    // Without a destination there is nothing to search for, and the search grid is left unchanged.
    if (destination_ == 0)
        return;
    // The search always uses today, whatever the source date is; ChooseSearchRow later gives this
    // same date to the target.
    searchDate_ = QDate::currentDate();
    // The trips of the date that call at the destination and leave here
    // after the source trip, one statement.
    DataTable rows = readRows(
        dm_.DBTrans(),
        QStringLiteral("SELECT D.*,(SELECT FIRST 1 T.RTARIF FROM RET_TARIF(?,D.CRUISE,(SELECT FIRST 1 STATION FROM SETTING),?) T) AS PRICE\n"
                       "FROM INF_CRUISE_DAT(?) D\n"
                       "WHERE (D.RTIME_DEP > ?) AND EXISTS(SELECT 1 FROM STAY A JOIN STAY B ON B.CRUISE = A.CRUISE AND B.ORD > A.ORD\n"
                       " WHERE A.CRUISE = D.CRUISE AND A.STATION = (SELECT FIRST 1 STATION FROM SETTING) AND B.STATION = ?)\n"
                       "ORDER BY D.RTIME_DEP"),
        {searchDate_, destination_, searchDate_, sourceTime_.isValid() ? sourceTime_ : QTime(0, 0), destination_}, this);
    // FREE_SEAT is RSEAT_FOR_SEL - RKOL_SEL - RKOL_BRON: 40 seats with 12 sold and 3 booked give
    // 25.
    const int freeCol = rows.addField(QStringLiteral("FREE_SEAT"));
    // PRICE comes from the tariff subquery; its column index is looked up once, and -1 skips the
    // adjustment below.
    const int priceCol = rows.indexOf(QStringLiteral("PRICE"));
    for (int r = 0; r < rows.size(); ++r) {
        const int seats = rows.value(r, QStringLiteral("RSEAT_FOR_SEL")).toInt();
        rows.set(r, freeCol, seats - rows.value(r, QStringLiteral("RKOL_SEL")).toInt() - rows.value(r, QStringLiteral("RKOL_BRON")).toInt());
        if (priceCol >= 0 && !rows.value(r, priceCol).isNull())
            rows.set(r, priceCol, rows.value(r, priceCol).toDouble() / 1.1);
    }
    found_->setRows(rows);
    // Switches to the search tab, the third one.
    PcPages->setCurrentIndex(2);
    selectFirst(DBGSearch, found_);
    DBGSearch->setFocus(Qt::OtherFocusReason);
}

void TFmTransPlant::ChooseSearchRow()
{
    const int row = currentRowOf(DBGSearch, found_);
    if (row < 0)
        return;
    // The target fields receive the search date and the trip number, so LoadTargets reads that
    // trip's sheets.
    DtTarget->setDate(searchDate_);
    EdTarget->setText(found_->value(row, QStringLiteral("NOMER")).toString().trimmed());
    // The target sheet comes into being with the first transfer onto it.
    QSqlError err;
    const int trip = found_->value(row, QStringLiteral("CRUISE")).toInt();
    // A result of 0 stops here only when an error was also reported; 0 with no error goes on to
    // LoadTargets.
    if (dm_.EnsureTripSheet(trip, searchDate_, &err) == 0 && err.isValid()) {
        Messages::Show(errorText(err), this);
        return;
    }
    LoadTargets();
    // Every row of the chosen trip becomes current in turn, each one firing SelectTarget; when
    // several rows match, the last one stays selected.
    for (int r = 0; r < targets_->rowCount(); ++r)
        if (targets_->value(r, QStringLiteral("RCRUISE")).toInt() == trip)
            DBGTarget->setCurrentIndex(targets_->index(r, 0));
    // Returns to the sheet tab and puts focus on the source tickets, ready for the F-key
    // transfers.
    PcPages->setCurrentIndex(0);
    DBGTicket->setFocus(Qt::OtherFocusReason);
}
