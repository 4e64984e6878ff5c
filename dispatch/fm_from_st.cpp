/*
 * Runs a lookup of trips to this station from a departure station on a given date, followed by one
 * chosen trip's stops. The station is picked, never typed; F6 instead switches to a group mode
 * that uses a fixed name and no station key. Enter on the date loads the trips through RET_FROM_ST
 * into the upper grid. Enter on a trip opens its stop times in a group box that stays hidden until
 * then and is hidden again when leaving the grid or returning to the station field.
 */
#include "dispatch/fm_from_st.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dmst.h"
#include "app/messages.h"
#include "db/procedures.h"
#include "db/sql.h"
#include "ui/common/entry_fields.h"
#include "ui/common/grid.h"
#include "ui/common/pickers.h"
#include "ui/common/table_model.h"
#include "util/keyboard.h"

namespace {

using Col = TTableModel::Column;
using Fmt = TTableModel::Format;

// True only for a single character in U+0410..U+044F, the basic Cyrillic capitals and small
// letters А through я. Ё and ё fall outside that range.
bool isCyrillicLetter(const QString& text)
{
    if (text.size() != 1)
        return false;
    const ushort u = text.at(0).unicode();
    return u >= 0x0410 && u <= 0x044F;
}

} // namespace

// Esc does not close the form, because the stops grid uses Esc to go back to the trips.
TFmFromSt::TFmFromSt(TDmSt& dm, QWidget* parent) : TFmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("FmFromSt"));
    setWindowTitle(QStringLiteral("Доехать к нам от станции"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setEscCancels(false);
    build();
    GbCruise_Time->hide();
    EdSt->setFocus(Qt::OtherFocusReason);
}

TFmFromSt::~TFmFromSt() = default;

// Index 1 of the mode combo is group mode and index 0 is station mode. ToggleMode relies on this
// order.
bool TFmFromSt::GroupMode() const { return CbMode->currentIndex() == 1; }

void TFmFromSt::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    auto* bar = new QHBoxLayout;
    outer->addLayout(bar);
    CbMode = new QComboBox(this);
    CbMode->setObjectName(QStringLiteral("CbMode"));
    CbMode->addItems({QStringLiteral("Станция"), QStringLiteral("Группа")});
    CbMode->setFocusPolicy(Qt::NoFocus);   // changed by F6
    bar->addWidget(CbMode);
    EdSt = new QLineEdit(this);
    EdSt->setObjectName(QStringLiteral("EdSt"));
    EdSt->setStatusTip(QStringLiteral("F2-Выбор F10-Выход Enter-Дата"));
    EdSt->setReadOnly(true);   // a station is only ever chosen through the picker
    bar->addWidget(EdSt, 1);
    LF6 = new QLabel(QStringLiteral("F6"), this);
    LF6->setObjectName(QStringLiteral("LF6"));
    {
        QPalette p = LF6->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        LF6->setPalette(p);
    }
    bar->addWidget(LF6);
    DtDate = new TDateField(QDate::currentDate(), this);
    DtDate->setObjectName(QStringLiteral("DtDate"));
    DtDate->setStatusTip(QStringLiteral("Укажите дату и нажмите Enter F9-Станция отправления F10-Выход"));
    bar->addWidget(DtDate);

    trips_ = new TTableModel({Col{QStringLiteral("Номер рейса"), QStringLiteral("RNOMER")},
                              Col{QStringLiteral("Маршрут"), QStringLiteral("RNROUTE")},
                              Col{QStringLiteral("Перевозчик"), QStringLiteral("RNCARRIER")},
                              Col{QStringLiteral("Время отправления"), QStringLiteral("RTIME_DEP"), Fmt::Time},
                              Col{QStringLiteral("Время прибытия"), QStringLiteral("RTIME_ARR"), Fmt::Time}},
                             this);
    // The upper grid shows the trips returned by RET_FROM_ST. Its model also keeps unshown fields
    // such as RCRUISE, which OpenStops reads.
    DBGFrom_St = MakeGrid(this, "DBGFrom_St", QStringLiteral("Enter-Остановки F9-Станция отправления F10-Выход"),
                          trips_);
    outer->addWidget(DBGFrom_St, 1);

    GbCruise_Time = new QGroupBox(QStringLiteral("Остановочные пункты"), this);
    GbCruise_Time->setObjectName(QStringLiteral("GbCruise_Time"));
    auto* box = new QVBoxLayout(GbCruise_Time);
    stops_ = new TTableModel({Col{QStringLiteral("Станция"), QStringLiteral("RNAME")},
                              Col{QStringLiteral("Прибытие"), QStringLiteral("RIN_TIME"), Fmt::Time},
                              Col{QStringLiteral("Стоянка"), QStringLiteral("RPARKING_TIME"), Fmt::Time},
                              Col{QStringLiteral("Отправление"), QStringLiteral("ROUT_TIME"), Fmt::Time}},
                             this);
    DBGCruise_Time = MakeGrid(GbCruise_Time, "DBGCruise_Time",
                              QStringLiteral("F9-Станция отправления F10-Выход Esc-Маршруты"), stops_);
    box->addWidget(DBGCruise_Time);
    outer->addWidget(GbCruise_Time, 1);

    LHint = new QLabel(this);
    LHint->setObjectName(QStringLiteral("LHint"));
    outer->addWidget(LHint);
    setHintLabel(LHint);
}

// Either direction clears the picked station key. Entering group mode fills in the fixed name and
// moves on to the date. Leaving it empties the field, so a station has to be picked again.
void TFmFromSt::ToggleMode()
{
    departure_ = 0;
    if (GroupMode()) {
        CbMode->setCurrentIndex(0);
        EdSt->clear();
        return;
    }
    CbMode->setCurrentIndex(1);
    EdSt->setText(QStringLiteral("Москва"));
    DtDate->setFocus(Qt::OtherFocusReason);
}

// Does nothing in group mode. A non-empty initial seeds the picker's search, and a station chosen
// that way moves focus on to the date. Cancelling the picker keeps the earlier station.
void TFmFromSt::PickDeparture(const QString& initial)
{
    if (GroupMode())
        return;
    const TPick p = Pick(TBook::Station, dm_, this, initial);
    if (p.key == 0)
        return;
    departure_ = p.key;
    EdSt->setText(p.text);
    if (!initial.isEmpty())
        DtDate->setFocus(Qt::OtherFocusReason);
}

// The departure key, the date and this station's setting are written straight into the call text.
// In group mode the departure key is 0.
void TFmFromSt::LoadReturnTrips()
{
    const int station = dm_.QSetting().integer(Setting::STATION);
    const QString sql = QStringLiteral("SELECT * FROM RET_FROM_ST(%1,'%2',%3)")
                            .arg(departure_)
                            .arg(sqlDate(DtDate->date()))
                            .arg(station);
    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    QSqlError err;
    if (!::exec(q, sql, {}, &err)) {
        Messages::Show(errorText(err), this);
        return;
    }
    trips_->setRows(DataTable::fromQuery(q));
    if (trips_->rowCount() > 0)
        DBGFrom_St->selectRow(0);
}

// Needs a valid current trip row. The stops are read for that trip's RCRUISE on the chosen date,
// from the same departure key.
void TFmFromSt::OpenStops()
{
    const QModelIndex i = DBGFrom_St->currentIndex();
    if (!i.isValid() || i.row() >= trips_->rowCount())
        return;
    const int trip = trips_->value(i.row(), QStringLiteral("RCRUISE")).toInt();
    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    QSqlError err;
    if (!proc::OpenCruiseTime(q, trip, DtDate->date(), departure_, &err)) {
        Messages::Show(errorText(err), this);
        return;
    }
    stops_->setRows(DataTable::fromQuery(q));
    GbCruise_Time->show();
    if (stops_->rowCount() > 0)
        DBGCruise_Time->selectRow(0);
    DBGCruise_Time->setFocus(Qt::OtherFocusReason);
}

void TFmFromSt::inputEntered(QWidget* input)
{
    TFmBase::inputEntered(input);
    // Returning to the station field hides any open stops and switches the keyboard to the Russian
    // layout, ready for the letter that starts a search.
    if (input == EdSt) {
        GbCruise_Time->hide();
        SwitchToRussianLayout();
    }
}

bool TFmFromSt::formKeyPress(QWidget* target, QKeyEvent* e)
{
    const int key = e->key();
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (target == EdSt) {
        if (enter) {
            DtDate->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F2) {
            PickDeparture(QString());
            return true;
        }
        if (key == Qt::Key_F6) {
            ToggleMode();
            return true;
        }
        // For example, typing "М" with or without Shift opens the station picker with "М" already
        // in its search.
        if (!GroupMode() && (mods == Qt::NoModifier || mods == Qt::ShiftModifier) && isCyrillicLetter(e->text())) {
            PickDeparture(e->text());
            return true;
        }
        return !e->text().isEmpty() && e->text().at(0).isPrint();   // never typed
    }
    if (target == DtDate) {
        if (enter) {
            LoadReturnTrips();
            DBGFrom_St->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F9) {
            EdSt->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == DBGFrom_St) {
        if (enter) {
            OpenStops();
            return true;
        }
        if (key == Qt::Key_F9) {
            EdSt->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == DBGCruise_Time) {
        if (key == Qt::Key_Escape) {
            GbCruise_Time->hide();
            DBGFrom_St->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_F9) {
            GbCruise_Time->hide();
            EdSt->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    return false;
}
