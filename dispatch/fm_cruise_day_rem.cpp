/*
 * Shows today's departures of another bus station, read from that station's database, with each
 * trip sheet's bus, driver, waybill and carrier. ChooseStation picks a station and ConnectTo opens
 * the second station connection, then LoadRemoteDayList fills the grid through readDayList. db()
 * chooses the connection from remote_, so every query follows the current connection. goHome
 * empties the grid and closes the remote connection. It runs before each new connection, after a
 * failed remote read, on done and in the destructor, and clearing remote_ makes repeated calls
 * harmless.
 */
#include "dispatch/fm_cruise_day_rem.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/stations.h"
#include "db/sql.h"
#include "ui/common/entry_fields.h"
#include "ui/common/grid.h"
#include "ui/common/pickers.h"
#include "ui/common/table_model.h"
#include "util/clock.h"

namespace {

using Col = TTableModel::Column;
using Fmt = TTableModel::Format;

// Shared by a failed connection and a failed remote read, so the user sees the same message for
// both.
const QString kConnectFailed = QStringLiteral(" Ошибка при подключении к удаленной станции ");

} // namespace

TFmCruiseDayRem::TFmCruiseDayRem(TDmSt& dm, QWidget* parent) : TFmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FmCruiseDayRem"));
    setWindowTitle(QStringLiteral("Текущее расписание на удаленной автостанции"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    build();
    DBGCruise->setFocus(Qt::OtherFocusReason);
}

// The destructor also returns home in case the form is destroyed without done().
TFmCruiseDayRem::~TFmCruiseDayRem() { goHome(); }

void TFmCruiseDayRem::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    auto* bar = new QHBoxLayout;
    outer->addLayout(bar);
    BtStation = new QPushButton(QStringLiteral("Выбор автостанции (F2)"), this);
    BtStation->setObjectName(QStringLiteral("BtStation"));
    BtStation->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(BtStation);
    EdStation = new QLineEdit(this);
    EdStation->setObjectName(QStringLiteral("EdStation"));
    EdStation->setReadOnly(true);
    EdStation->setFocusPolicy(Qt::NoFocus);
    {
        QPalette p = EdStation->palette();
        p.setColor(QPalette::Base, QColor(192, 192, 192));
        EdStation->setPalette(p);
    }
    bar->addWidget(EdStation, 1);
    BtSelect = new QPushButton(QStringLiteral("Отбор"), this);
    BtSelect->setObjectName(QStringLiteral("BtSelect"));
    BtSelect->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(BtSelect);
    BtClose = new QPushButton(QStringLiteral("ВЫХОД (F10)"), this);
    BtClose->setObjectName(QStringLiteral("BtClose"));
    BtClose->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(BtClose);

    auto* filter = new QHBoxLayout;
    outer->addLayout(filter);
    // The time is seeded with the current hour and minute only. Seconds are dropped, so the filter
    // compares whole minutes.
    DtTime = new TTimeField(QTime(ClockNow().hour(), ClockNow().minute()), this);
    DtTime->setObjectName(QStringLiteral("DtTime"));
    setChoiceLine(DtTime);
    filter->addWidget(DtTime);
    CbFilter = new QComboBox(this);
    CbFilter->setObjectName(QStringLiteral("CbFilter"));
    CbFilter->addItems({QStringLiteral("Не использовать"), QStringLiteral("До указанного времени"),
                        QStringLiteral("После указанного времени")});
    setChoiceLine(CbFilter);
    filter->addWidget(CbFilter);
    filter->addStretch(1);

    // Nomer_Bus, Fio_Driver, Bul, NameCarrier and FreeSeat_W are the fields readDayList adds after
    // the query. The other keys are query columns.
    list_ = new TTableModel({Col{QStringLiteral("Время отправления"), QStringLiteral("RTIME_DEP"), Fmt::Time},
                             Col{QStringLiteral("№ Рейса"), QStringLiteral("NOMER")},
                             Col{QStringLiteral("Наименование  маршрута"), QStringLiteral("NAMEROUTE")},
                             Col{QStringLiteral("Инф"), QStringLiteral("INF_TRANSIT")},
                             Col{QStringLiteral("Время приб"), QStringLiteral("TIME_OBR"), Fmt::Time},
                             Col{QStringLiteral("Факт время отправл"), QStringLiteral("TIME_FACT"), Fmt::Time},
                             Col{QStringLiteral("Свободно"), QStringLiteral("FreeSeat_W")},
                             Col{QStringLiteral("Статус"), QStringLiteral("STATUS")},
                             Col{QStringLiteral("Перевозчик"), QStringLiteral("NameCarrier")},
                             Col{QStringLiteral("Номер"), QStringLiteral("Nomer_Bus")},
                             Col{QStringLiteral("БУЛ"), QStringLiteral("Bul")},
                             Col{QStringLiteral("Водитель"), QStringLiteral("Fio_Driver")}},
                            this);
    
    DBGCruise = MakeGrid(this, "DBGCruise", QString(), list_);
    outer->addWidget(DBGCruise, 1);
    LHint = new QLabel(this);
    LHint->setObjectName(QStringLiteral("LHint"));
    outer->addWidget(LHint);
    setHintLabel(LHint);

    connect(BtStation, &QPushButton::clicked, this, [this] { ChooseStation(); });
    connect(BtSelect, &QPushButton::clicked, this, [this] { LoadRemoteDayList(); });
    connect(BtClose, &QPushButton::clicked, this, [this] { reject(); });
}

// Every query goes through db(), so after goHome the reads fall back to the home transaction
// connection.
QSqlDatabase TFmCruiseDayRem::db() const { return remote_ ? dm_.DbCousinTr() : dm_.DBTrans(); }

void TFmCruiseDayRem::goHome()
{
    if (remote_) {
        // The grid is emptied before the connection closes, so it never shows rows of a closed
        // station.
        list_->setRows(DataTable());
        dm_.CloseCousinBase();
        remote_ = false;
    }
}

bool TFmCruiseDayRem::ChooseStation()
{
    const TPick p = Pick(TBook::RemoteStation, dm_, this);
    // A key of 0 means the pick was cancelled. The station already shown is kept.
    if (p.key == 0)
        return false;
    if (IsOwnStation(dm_, p.key, p.detail)) {
        Messages::Show(QStringLiteral(" Указанная Вами автостанция является текущей "), this);
        return false;
    }
    return ConnectTo(p.text, p.detail);
}

bool TFmCruiseDayRem::ConnectTo(const QString& name, const QString& address)
{
    // Any earlier remote connection is closed first, so only one is ever open. The wait cursor is
    // restored on both paths before a message is shown.
    goHome();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = dm_.OpenCousinBase(address);
    remote_ = opened;
    bool ok = false;
    if (opened) {
        EdStation->setText(name);
        ok = LoadRemoteDayList();   // on failure it has gone home and said so
    }
    QGuiApplication::restoreOverrideCursor();
    if (!opened) {
        goHome();
        EdStation->clear();
        Messages::Show(kConnectFailed, this);
        return false;
    }
    if (ok)
        DBGCruise->setFocus(Qt::OtherFocusReason);
    return ok;
}

bool TFmCruiseDayRem::LoadRemoteDayList()
{
    // At home a failed read only returns false, since readDayList has already shown the database
    // error.
    if (readDayList())
        return true;
    if (remote_) {
        // A remote read that failed anywhere leaves the remote station.
        goHome();
        EdStation->clear();
        Messages::Show(kConnectFailed, this);
    }
    return false;
}

bool TFmCruiseDayRem::readDayList()
{
    // The connection is taken once, so both queries read the same database.
    const QSqlDatabase on = db();
    // The station of the settings record of the database read.
    QSqlError err;
    QVariant own;
    {
        QSqlQuery s(on);
        s.setForwardOnly(true);
        // The station comes from the settings row with the lowest key. With no rows, own stays
        // null and toInt() gives 0, so the filter becomes RLAST <> 0.
        if (!::exec(s, QStringLiteral("SELECT FIRST 1 STATION FROM SETTING ORDER BY SETTING"), {}, &err)) {
            if (!remote_)
                Messages::Show(errorText(err), this);
            return false;
        }
        if (s.next())
            own = s.value(0);
    }
    // The date is the client's current date, not a chosen one. Trips whose RLAST is the read
    // database's own station are left out.
    QString sql = QStringLiteral(
                      "SELECT D.*, W.NOMER_BUS, W.FIO_DRIVER, W.BUL, K.NAME AS NCARRIER_W\n"
                      "FROM INF_CRUISE_DAT('%1') D\n"
                      "LEFT JOIN CRUISE_WORK W ON W.CRUISE_WORK = D.RCRUISE_WORK\n"
                      "LEFT JOIN CARRIER K ON K.CARRIER = W.CARRIER\n"
                      "WHERE (D.RLAST <> %2)")
                      .arg(sqlDate(QDate::currentDate()))
                      .arg(own.toInt());
    const QString time = DtTime->time().toString(QStringLiteral("HH:mm"));
    switch (static_cast<Filter>(CbFilter->currentIndex())) {
    // Times are compared as HH:mm text, and both bounds include the entered minute. With 14:30,
    // "До" keeps 14:30 and earlier.
    case Filter::Before: sql += QStringLiteral(" AND (D.RTIME_DEP <= '%1')").arg(time); break;
    case Filter::After: sql += QStringLiteral(" AND (D.RTIME_DEP >= '%1')").arg(time); break;
    case Filter::None: break;
    }
    sql += QStringLiteral("\nORDER BY D.RTIME_DEP");
    QSqlQuery q(on);
    q.setForwardOnly(true);
    if (!::exec(q, sql, {}, &err)) {
        if (!remote_)
            Messages::Show(errorText(err), this);
        return false;
    }
    // Trimmed copies go into the added fields that the grid shows. Free seats are filled only for
    // rows whose status is "РО"; other rows leave them empty. SEAT 45 with 30 sold and 5 booked
    // gives 10.
    DataTable rows = DataTable::fromQuery(q);
    const int cBus = rows.addField(QStringLiteral("Nomer_Bus"));
    const int cDriver = rows.addField(QStringLiteral("Fio_Driver"));
    const int cBul = rows.addField(QStringLiteral("Bul"));
    const int cCarrier = rows.addField(QStringLiteral("NameCarrier"));
    const int cFree = rows.addField(QStringLiteral("FreeSeat"));
    const int cFreeW = rows.addField(QStringLiteral("FreeSeat_W"));
    for (int i = 0; i < rows.size(); ++i) {
        rows.set(i, cBus, rows.value(i, QStringLiteral("NOMER_BUS")).toString().trimmed());
        rows.set(i, cDriver, rows.value(i, QStringLiteral("FIO_DRIVER")).toString().trimmed());
        rows.set(i, cBul, rows.value(i, QStringLiteral("BUL")).toString().trimmed());
        rows.set(i, cCarrier, rows.value(i, QStringLiteral("NCARRIER_W")).toString().trimmed());
        if (rows.value(i, QStringLiteral("STATUS")).toString().trimmed() == QStringLiteral("РО")) {
            const int free = rows.value(i, QStringLiteral("SEAT")).toInt()
                             - rows.value(i, QStringLiteral("RKOL_SEL")).toInt()
                             - rows.value(i, QStringLiteral("RKOL_BRON")).toInt();
            rows.set(i, cFree, free);
            rows.set(i, cFreeW, QString::number(free));
        }
    }
    list_->setRows(std::move(rows));
    // The next departure becomes current; the last row when all have left.
    const int n = list_->rowCount();
    if (n > 0) {
        const QTime now = ClockNow();
        // The first row departing at or after now is selected. Rows at 09:00, 12:00 and 15:00 read
        // at 13:10 select 15:00, and a read at 16:00 selects the last row.
        int row = n - 1;
        for (int i = 0; i < n; ++i) {
            const QTime dep = list_->value(i, QStringLiteral("RTIME_DEP")).toTime();
            if (dep.isValid() && dep >= now) {
                row = i;
                break;
            }
        }
        DBGCruise->selectRow(row);
    }
    return true;
}

bool TFmCruiseDayRem::formKeyPress(QWidget*, QKeyEvent* e)
{
    // F2 counts only with no modifier; a keypad flag is ignored.
    if (e->key() == Qt::Key_F2 && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        ChooseStation();
        return true;
    }
    return false;
}

void TFmCruiseDayRem::done(int r)
{
    // Closing the dialog by any path returns home before the base handling runs.
    goHome();
    TFmBase::done(r);
}
