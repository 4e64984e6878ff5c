/*
 * Two read-only windows about one trip sheet. TFmAllTrans lists the passenger transfers recorded
 * against the sheet. TFmInfCruise_Work shows the sheet's tickets twice: counted by destination,
 * and listed by seat. Each window builds its widgets in the constructor without touching the
 * database. Its static Run then constructs the window, calls Load and hands it to
 * RunTransferWindow. Every query goes through the local read helper, so a database error shows a
 * message and leaves that grid empty instead of stopping the window.
 */
#include "dispatch/fm_all_trans.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/settings.h"
#include "db/sql.h"
#include "dispatch/fm_trans_plant.h"
#include "ui/common/grid.h"
#include "ui/common/table_model.h"

using F = TTableModel::Format;

namespace {

// This reports the error itself and returns an empty table, so callers set no rows and need no
// error handling.
DataTable read(const QSqlDatabase& db, const QString& sql, std::initializer_list<Bind> binds, QWidget* parent)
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

} // namespace

// `sheet` is kept for Load, and it is also used right away to fill EdSheet.
TFmAllTrans::TFmAllTrans(TDmSt& dm, int sheet, QWidget* parent) : TFmBase(parent), dm_(dm), sheet_(sheet)
{
    setObjectName(QStringLiteral("FmAllTrans"));
    setWindowTitle(QStringLiteral("Информация о пересадках пассажиров"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    CbKind = new QComboBox(this);
    CbKind->setObjectName(QStringLiteral("CbKind"));
    // The combo box gets only this one item.
    CbKind->addItem(QStringLiteral("С ведомости"));
    top->addWidget(CbKind);
    EdSheet = new QLineEdit(dm_.SheetNumber(sheet), this);
    EdSheet->setObjectName(QStringLiteral("EdSheet"));
    EdSheet->setReadOnly(true);
    top->addWidget(EdSheet);
    top->addWidget(new QLabel(QStringLiteral("Чек"), this));
    EdCheck = new QLineEdit(this);
    EdCheck->setObjectName(QStringLiteral("EdCheck"));
    top->addWidget(EdCheck);
    auto* exit = new QPushButton(QStringLiteral("F10-Выход"), this);
    exit->setObjectName(QStringLiteral("BtExit"));
    // F10 exit closes the dialog through reject.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(exit);
    // Each column pairs a heading with a field of the query result, with an optional display
    // format.
    list_ = new TTableModel({{QStringLiteral("Чек"), QStringLiteral("RCHECK_INF"), F::Number},
                             {QStringLiteral("С места"), QStringLiteral("RSEAT_OLD"), F::Number},
                             {QStringLiteral("Станция назначения"), QStringLiteral("RNTO_ST")},
                             {QStringLiteral("На место"), QStringLiteral("RSEAT"), F::Number},
                             {QStringLiteral("Рейс номер"), QStringLiteral("RNOMER")},
                             {QStringLiteral("Время"), QStringLiteral("RTIME_DEP"), F::Time}},
                            this);
    DBGTrans = MakeGrid(this, "DBGTrans", QStringLiteral("F10-Выход"), list_);
    outer->addWidget(DBGTrans, 1);
    auto* bar = new QStatusBar(this);
    outer->addWidget(bar);
    setStatusBar(bar);
    resize(800, 450);
}

// Load runs before RunTransferWindow, so the grid already holds its rows when the window appears.
void TFmAllTrans::Run(TDmSt& dm, int sheet, QWidget* parent)
{
    TFmAllTrans fm(dm, sheet, parent);
    fm.Load();
    RunTransferWindow(fm);
}

void TFmAllTrans::Load()
{
    // The new trip's departure on its date: the sheet's own time, else the
    // trip's time from this station (as the day list shows it).
    list_->setRows(read(dm_.DBTrans(),
                        QStringLiteral("SELECT V.*,(SELECT FIRST 1 W.RTIME_DEP FROM INF_CRUISE_WORK(V.RDAT,V.RDAT) W\n"
                                       " WHERE W.RCRUISE_WORK = V.RCRUISE_WORK) AS RTIME_DEP\n"
                                       "FROM INF_TRANS_TICKET V\n"
                                       "WHERE (V.RL_CRUISE_WORK = ?)\n"
                                       "ORDER BY V.RSEAT_OLD"),
                        {sheet_}, this));
    // The first row becomes current only when the list has rows; an empty result leaves nothing
    // selected.
    if (list_->rowCount() > 0)
        DBGTrans->setCurrentIndex(list_->index(0, 0));
}

// The title is only displayed; the queries use `sheet` alone.
TFmInfCruise_Work::TFmInfCruise_Work(TDmSt& dm, int sheet, const QString& title, QWidget* parent)
    : TFmBase(parent), dm_(dm), sheet_(sheet)
{
    setObjectName(QStringLiteral("FmInfCruise_Work"));
    setWindowTitle(QStringLiteral("Информация по ведомости"));
    auto* outer = new QVBoxLayout(this);
    EdTitle = new QLineEdit(title, this);
    EdTitle->setObjectName(QStringLiteral("EdTitle"));
    EdTitle->setReadOnly(true);
    outer->addWidget(EdTitle);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    auto* l = new QVBoxLayout;
    auto* r = new QVBoxLayout;
    body->addLayout(l, 1);
    body->addLayout(r, 1);
    l->addWidget(new QLabel(QStringLiteral("По станциям"), this));
    stations_ = new TTableModel({{QStringLiteral("Станция назначения"), QStringLiteral("NAME")},
                                 {QStringLiteral("К-во"), QStringLiteral("KOL"), F::Number}},
                                this);
    DBGStation = MakeGrid(this, "DBGStation", QStringLiteral("F10-ВЫХОД"), stations_);
    l->addWidget(DBGStation, 1);
    r->addWidget(new QLabel(QStringLiteral("По местам"), this));
    seats_ = new TTableModel({{QStringLiteral("Место"), QStringLiteral("SEAT"), F::Number},
                              {QStringLiteral("Станция назначения"), QStringLiteral("NAME")},
                              {QStringLiteral("Пересажено"), QStringLiteral("DOP_SEAT"), F::Number}},
                             this);
    DBGSeat = MakeGrid(this, "DBGSeat", QStringLiteral("F10-ВЫХОД"), seats_);
    r->addWidget(DBGSeat, 1);
    auto* bar = new QStatusBar(this);
    outer->addWidget(bar);
    setStatusBar(bar);
    bar->showMessage(QStringLiteral("F10-ВЫХОД"));
    resize(800, 500);
}

// This uses the same construct, Load, run order as TFmAllTrans::Run.
void TFmInfCruise_Work::Run(TDmSt& dm, int sheet, const QString& title, QWidget* parent)
{
    TFmInfCruise_Work fm(dm, sheet, title, parent);
    fm.Load();
    RunTransferWindow(fm);
}

void TFmInfCruise_Work::Load()
{
    // Both grids share this filter, so they cover the same tickets: those of the sheet that are
    // not returned (or have return status 1) and have no previous ticket.
    QString filter = QStringLiteral("WHERE (T.CRUISE_WORK = ?)"
                                    " AND ((T.RET_TICKET = 0) OR (T.RET_TICKET IS NULL) OR (T.RET_TICKET_STATUS = 1))"
                                    " AND ((T.PREV_TICKET_KOD = 0) OR (T.PREV_TICKET_KOD IS NULL))");
    // When the CHECK_INF setting is on, only tickets with a positive check number count.
    if (dm_.QSetting().flag(Setting::CHECK_INF))
        filter += QStringLiteral(" AND (T.CHECK_INF > 0) AND (T.CHECK_INF IS NOT NULL)");
    // The trailing newline keeps the filter apart from the ORDER BY or GROUP BY clause appended
    // next.
    filter += QStringLiteral(" AND (T.SEAT IS NOT NULL)\n");
    // The LEFT JOIN keeps tickets whose destination has no STATION row; their NAME is then null.
    seats_->setRows(read(dm_.DBTrans(),
                         QStringLiteral("SELECT T.*,S.NAME FROM TICKET T LEFT JOIN STATION S ON S.STATION = T.TO_ST\n")
                             + filter + QStringLiteral("ORDER BY T.SEAT"),
                         {sheet_}, this));
    // MAX(S.NAME) supplies the station name, which is not in GROUP BY. KOL is the number of
    // filtered tickets for each destination.
    stations_->setRows(read(dm_.DBTrans(),
                            QStringLiteral("SELECT T.TO_ST,MAX(S.NAME) AS NAME,COUNT(*) AS KOL FROM TICKET T\n"
                                           "LEFT JOIN STATION S ON S.STATION = T.TO_ST\n")
                                + filter + QStringLiteral("GROUP BY T.TO_ST"),
                            {sheet_}, this));
}
