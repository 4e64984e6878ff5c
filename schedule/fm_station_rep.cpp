/*
 * A modal chooser that lists the STATION rows of the reports database and returns the chosen row's
 * reports code, name and B_NAME. The constructor builds the grid, opens the reports database
 * itself only when it is not already open, and then loads the rows. Enter or a double click calls
 * PickCurrent, which stores the pick and accepts. done clears the model and disconnects only a
 * connection this form made, marking it so the destructor does not disconnect a second time.
 * PickReportStation runs the form with exec and returns Picked, whose code stays 0 when the form
 * closes without a choice.
 */
#include "schedule/fm_station_rep.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/sql.h"
#include "schedule/record_model.h"
#include "ui/common/grid.h"

TFmStation_Rep::TFmStation_Rep(TDmSt& dm, QWidget* parent) : TFmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FmStation_Rep"));
    setWindowTitle(QStringLiteral("Автостанция для отчета"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    // No writer is ever set on this model, so even the columns it lists stay read-only.
    stations_ = new TRecordModel(QStringLiteral("KOD_REPORT"),
                                 {{QStringLiteral("Наименование"), QStringLiteral("NAME")},
                                  {QStringLiteral("Где"), QStringLiteral("B_NAME")},
                                  {QStringLiteral("Код"), QStringLiteral("KOD_REPORT"), {}, false,
                                   Qt::AlignRight | Qt::AlignVCenter}},
                                 this);
    DBGStation = MakeGrid(this, "DBGStation", QStringLiteral("Enter/DblClick - Выбор Esc-Отказаться"), stations_);
    // Column 1 is B_NAME ("Где"); it takes the spare width.
    DBGStation->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    v->addWidget(DBGStation, 1);
    auto* status = new QStatusBar(this);
    v->addWidget(status);
    setStatusBar(status);
    connect(DBGStation, &QTableView::doubleClicked, this, [this] { PickCurrent(); });

    // The reports database: connected here only when nobody had it open.
    if (!dm_.DbReport().isOpen()) {
        QSqlError err;
        bool ok = false;
        // A configured path wins: a non-blank ReportBaseSetting is trimmed, set as the path and
        // opened directly; otherwise ConnectReportBase makes the connection.
        if (!dm_.ReportBaseSetting.trimmed().isEmpty()) {
            dm_.DbReport().setPath(dm_.ReportBaseSetting.trimmed());
            ok = dm_.DbReport().open(&err);
        } else {
            ok = dm_.ConnectReportBase(&err);
        }
        // Only a successful open counts, so a failed connect is never disconnected later.
        connectedHere_ = ok;
        if (!ok)
            Messages::Show(QStringLiteral(" Ошибка при подключении к базе отчетов "), this);
    }
    // This runs even after a failed connect; LoadStations then just leaves the grid empty.
    LoadStations();
}

TFmStation_Rep::~TFmStation_Rep()
{
    // done has normally disconnected already and set disconnected_; this branch covers a form
    // destroyed without done.
    if (connectedHere_ && !disconnected_)
        dm_.DisconnectReportBase();
}

void TFmStation_Rep::done(int r)
{
    stations_->clear();
    if (connectedHere_ && !disconnected_) {
        dm_.DisconnectReportBase();
        disconnected_ = true;
    }
    TFmBase::done(r);
}

void TFmStation_Rep::LoadStations()
{
    if (!dm_.DbReport().isOpen()) {
        stations_->clear();
        return;
    }
    QSqlError err;
    if (!stations_->load(dm_.DbRReportTr(), QStringLiteral("SELECT * FROM STATION"), {}, &err))
        Messages::Show(errorText(err), this);
    // The first row is selected so Enter picks something without first moving the cursor.
    if (stations_->rowCount() > 0)
        DBGStation->setCurrentIndex(stations_->index(0, 0));
}

bool TFmStation_Rep::PickCurrent()
{
    const QModelIndex cur = DBGStation->currentIndex();
    if (!cur.isValid())
        return false;
    picked_ = {stations_->value(cur.row(), "KOD_REPORT").toInt(), stations_->text(cur.row(), "NAME").trimmed(),
               stations_->text(cur.row(), "B_NAME").trimmed()};
    accept();
    return true;
}

bool TFmStation_Rep::formKeyPress(QWidget* target, QKeyEvent* e)
{
    // Enter counts whether it reaches the grid itself or a widget inside it.
    if ((target == DBGStation || DBGStation->isAncestorOf(target))
        && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // The key is consumed even when there is no current row and nothing is picked.
        PickCurrent();
        return true;
    }
    return false;
}

TFmStation_Rep::TPicked TFmStation_Rep::PickReportStation(TDmSt& dm, QWidget* parent)
{
    // The form lives on the stack, so exec returns only after done has run and disconnected;
    // Picked is read before the form is destroyed.
    TFmStation_Rep fm(dm, parent);
    fm.setWindowState(fm.windowState() | Qt::WindowMaximized);
    fm.exec();
    return fm.Picked();
}
