// The dispatch pane's work: opening a sheet, choices from the lists, the
// plate lookup, registration, failures, the copy buffer, the return to sale.
#include "dispatch/cruise_day_pane.h"
#include "util/clock.h"

#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTime>

#include "app/dmst.h"
#include "app/seats.h"
#include "dispatch/cruise_day_models.h"
#include "ui/common/pick_list.h"
#include "ui/common/pickers.h"
#include "app/messages.h"
#include "util/keyboard.h"

namespace {

using Col = TTripSheet::Col;

// Status codes: a day row with kRo opens the return-to-sale box, and PickReason stages kRs as the
// failure status.
const QString kRo = QStringLiteral("РО");
const QString kRs = QStringLiteral("РС");

// A null count shows as an empty field, not "0".
QString seatText(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toInt()); }

} // namespace

// ------------------------------------------------------------------- opening

void TCruiseDispatchPane::LoadPickLists()
{
    // Fills both pick lists unfiltered; an empty text in fragment mode matches every row.
    FilterBusModels(QString(), true);
    FilterCarriers(QString(), true);
}

// Takes the trip, departure and status from the day row, but the seat baseline from the sheet.
// seats_ and modelName_ are the baselines that later seat and model changes are checked and logged
// against. dropFailure discards a failure left pending from another trip.
void TCruiseDispatchPane::Open(const TDayRow& row)
{
    TTripSheet& sheet = host_.Sheet();
    trip_ = row.Cruise;
    departure_ = row.TimeDep;
    rowStatus_ = row.Status;
    seats_ = sheet.integer(Col::Seat);
    dropFailure();
    modelName_ = sheet.NameMarkBus;
    LNote->clear();
    hideLists();
    LRoll->hide();
    EdRoll->hide();
    EdRoll->clear();
    ShowSheet();
    show();
    if (rowStatus_ == kRo) {
        GbRetSale->show();
        BtRetYes->setFocus(Qt::OtherFocusReason);
    } else {
        GbRetSale->hide();
        EdMark_Bus->setFocus(Qt::OtherFocusReason);
    }
}

// leaving_ is true only while these steps run, including the focus changes that hide() sets off.
void TCruiseDispatchPane::Leave()
{
    leaving_ = true;
    dropFailure();
    hideLists();
    GbRetSale->hide();
    hide();
    leaving_ = false;
}

void TCruiseDispatchPane::ShowSheet()
{
    const TTripSheet& s = host_.Sheet();
    // When the sheet has no departure time, the title falls back to the time from the day row.
    LTitle->setText(QStringLiteral("Рейс %1   %2   Дата %3   Ведомость %4   Отправление %5")
                        .arg(s.Nomer, s.NameRoute, host_.ChosenDate().toString(QStringLiteral("dd.MM.yyyy")),
                             dm_.SheetNumber(s.id()),
                             TimeText(s.isNull(Col::TimeDep) ? QVariant(departure_) : s.value(Col::TimeDep))));
    EdMark_Bus->setText(s.NameMarkBus);
    DBESeat->setText(seatText(s.value(Col::Seat)));
    DBEDop_Seat->setText(seatText(s.value(Col::DopSeat)));
    EdCarrier->setText(s.NameCarrier);
    DBENomer_Bus->setText(s.text(Col::NomerBus));
    DBEFio_Driver->setText(s.text(Col::FioDriver));
    DBEBul->setText(s.text(Col::Bul));
}

bool TCruiseDispatchPane::isTransit() const { return host_.Sheet().text(Col::Transit) == QLatin1String("T"); }

// The fields are refreshed whether or not saving worked, so they always show what the sheet now
// holds.
bool TCruiseDispatchPane::save()
{
    const bool ok = host_.SaveSheet();
    ShowSheet();
    return ok;
}

// Takes what was typed in a field into the sheet (not yet saved).
void TCruiseDispatchPane::applyField(QWidget* w)
{
    TTripSheet& s = host_.Sheet();
    // Empty text is stored as null. Text that is not a number becomes 0 through toInt, so "abc"
    // gives 0.
    const auto number = [](const QLineEdit* e) {
        const QString t = e->text().trimmed();
        return t.isEmpty() ? QVariant() : QVariant(t.toInt());
    };
    // Only these five editors map to columns; any other widget is ignored.
    if (w == DBESeat)
        s.set(Col::Seat, number(DBESeat));
    else if (w == DBEDop_Seat)
        s.set(Col::DopSeat, number(DBEDop_Seat));
    else if (w == DBENomer_Bus)
        s.set(Col::NomerBus, DBENomer_Bus->text().trimmed());
    else if (w == DBEFio_Driver)
        s.set(Col::FioDriver, DBEFio_Driver->text().trimmed());
    else if (w == DBEBul)
        s.set(Col::Bul, DBEBul->text().trimmed());
}

void TCruiseDispatchPane::fieldEntered(QWidget* w)
{
    // Entering the model field refreshes the name baseline that ChooseModel compares against.
    if (w == EdMark_Bus)
        modelName_ = host_.Sheet().NameMarkBus.trimmed();
    else if ((w == DBENomer_Bus || w == DBEFio_Driver) && !isLog())
        SwitchToRussianLayout();
    else if (w == DBESeat && isLog()) {
        // In log mode the seat baseline is refreshed on entry, so a later change is measured from
        // the count shown now.
        seats_ = host_.Sheet().integer(Col::Seat);
        DBESeat->selectAll();
    }
    else if (w == EdRoll) {
        // The return-to-sale code field is prefilled with this sheet's number and selected.
        EdRoll->setText(dm_.SheetNumber(host_.Sheet().id()));
        EdRoll->selectAll();
    } else if (w == DBESeat || w == DBEDop_Seat) {
        // A number typed on entry replaces the one shown.
        static_cast<QLineEdit*>(w)->selectAll();
    }
}

void TCruiseDispatchPane::fieldLeft(QWidget* w)
{
    // Nothing is applied or saved while no sheet is open (id 0).
    if (!host_.Sheet().isOpen())
        return;
    if (w == DBESeat)
        seatsLeft();
    else if (w == DBENomer_Bus)
        plateLeft();
    else if (w == DBEFio_Driver || w == DBEBul || w == DBEDop_Seat) {
        // Each of these fields is saved on leaving it; seats and plate go through their own
        // checks.
        applyField(w);
        save();
    }
}

// A typed seat count is a number, and it never leaves a passenger without a
// seat: a lower count is taken only when every passenger above it can be
// re-seated below it. Otherwise the remembered count comes back into the
// field, which keeps the focus.
bool TCruiseDispatchPane::seatsAcceptable()
{
    bool isNumber = false;
    const int n = DBESeat->text().trimmed().toInt(&isNumber);
    QString refusal;
    // Refusal example: seats_ is 45 and 40 is typed. The seats that cannot move are asked for, and
    // if 43 and 44 come back, the message names "43, 44". A query error refuses too. A count equal
    // to or above seats_ needs no check.
    if (!isNumber || n < 0) {
        refusal = QStringLiteral(" Не верно указана информация ");
    } else if (n < seats_) {
        QSqlError err;
        const std::vector<int> stuck = TSeatPicture(dm_).SeatsThatCannotMove(host_.Sheet().id(), n, true, &err);
        if (err.isValid()) {
            refusal = errorText(err);
        } else if (!stuck.empty()) {
            QStringList seats;
            for (int seat : stuck)
                seats << QString::number(seat);
            refusal = QStringLiteral(" Нельзя уменьшить к-во мест до %1: пассажиров с мест %2 некуда пересадить ")
                          .arg(n)
                          .arg(seats.join(QStringLiteral(", ")));
        }
    }
    if (refusal.isEmpty())
        return true;
    Messages::Show(refusal, this);
    // The count remembered on entering the pane: a bus model chosen since may
    // have stored its own count already.
    DBESeat->setText(QString::number(seats_));
    DBESeat->setFocus(Qt::OtherFocusReason);
    DBESeat->selectAll();
    return false;
}

void TCruiseDispatchPane::seatsLeft()
{
    // The order matters: check, apply, save, and only then log and move passengers, so seats move
    // only after the lower count is stored.
    if (!seatsAcceptable())
        return;
    applyField(DBESeat);
    if (!save())
        return;
    const int now = host_.Sheet().integer(Col::Seat);
    // An unchanged count writes no log line and moves nobody.
    if (now == seats_)
        return;
    const int before = seats_;
    host_.WriteLog(QStringLiteral("Изменение к-во мест с %1 на %2").arg(before).arg(now));
    seats_ = now;
    // Example: 45 lowered to 40 logs "с 45 на 40", then moves the passengers seated above 40.
    if (now < before)
        TSeatPicture(dm_).MoveSeatsAbove(host_.Sheet().id(), now, true);
}

void TCruiseDispatchPane::plateLeft()
{
    applyField(DBENomer_Bus);
    save();
    const QString plate = host_.Sheet().text(Col::NomerBus);
    const QString checklist = dm_.QSetting().text(Setting::INF_NOMER);
    // The plate is checked as a substring of the whole setting text, and only outside log mode
    // once it has been saved. An empty or blank setting skips the check.
    if (!isLog() && !plate.isEmpty() && !checklist.trimmed().isEmpty() && checklist.contains(plate))
        Messages::Show(QStringLiteral(" Данный номер в проверочном списке "), window());
}

// ---------------------------------------------------------------- pick lists

void TCruiseDispatchPane::FilterBusModels(const QString& text, bool fragment)
{
    // Spec: table, key column, shown columns, extra columns. SEAT is the first extra value, which
    // ChooseModel takes as the seat count. Fragment matches anywhere in the text; Prefix matches
    // only at the start.
    LoadPickList(dm_.DBTrans(), {QStringLiteral("MARK_BUS"), QStringLiteral("MARK_BUS"), {QStringLiteral("NAME")},
                                 {QStringLiteral("SEAT")}},
                 text, fragment ? TPickSearch::Fragment : TPickSearch::Prefix, models_);
    // The first row is preselected only while the grid is on screen.
    if (DBGMark_Bus->isVisible() && models_->rowCount() > 0)
        DBGMark_Bus->selectRow(0);
}

void TCruiseDispatchPane::FilterCarriers(const QString& text, bool fragment)
{
    LoadPickList(dm_.DBTrans(), {QStringLiteral("CARRIER"), QStringLiteral("CARRIER"), {QStringLiteral("NAME")}},
                 text, fragment ? TPickSearch::Fragment : TPickSearch::Prefix, carriers_);
    if (DBGCarrier->isVisible() && carriers_->rowCount() > 0)
        DBGCarrier->selectRow(0);
}

// Lists buses registered for the route's register number. Columns 0–3 become cells (plate, model
// name, carrier, reports code), and column 4 becomes the key, the bus model.
void TCruiseDispatchPane::FilterRouteBuses(bool byCarrier, const QString& digits)
{
    const TTripSheet& s = host_.Sheet();
    basByCarrier_ = byCarrier;
    LBasInf->setText(byCarrier ? QStringLiteral("По перевозчику") : QStringLiteral("По рейсу"));
    QString sql = QStringLiteral("SELECT RNOMER, RNMARK_BUS, RNCARRIER, RCARRIER_REP, RMARK_BUS FROM INF_ROUTE_BUS\n"
                                 "WHERE (RNOMER_MNST = %1)")
                      .arg(s.NomerMnst);
    // The carrier filter applies only when the sheet has a carrier and a positive reports code;
    // otherwise the route's whole list is shown.
    if (byCarrier && s.integer(Col::Carrier) != 0 && s.CarrierRep > 0)
        sql += QStringLiteral(" AND (RCARRIER_REP = %1)").arg(s.CarrierRep);
    const QString d = digits.trimmed();
    QSqlQuery q(dm_.DBTrans());
    q.setForwardOnly(true);
    bool ok = false;
    if (d.isEmpty()) {
        ok = exec(q, sql + QStringLiteral("\nORDER BY RNOMER"));
    } else {
        // The digits are bound, not formatted in, and wrapped as "%12%" for "12", so any plate
        // containing them matches.
        ok = exec(q, sql + QStringLiteral(" AND (RNOMER LIKE CAST(? AS VARCHAR(20)))\nORDER BY RNOMER"),
                              {QLatin1Char('%') + d + QLatin1Char('%')});
    }
    QVector<TPickModel::Row> rows;
    // A failed query leaves the list empty.
    if (ok) {
        while (q.next()) {
            TPickModel::Row r;
            r.key = q.value(4).toInt();
            r.cells << TrimmedText(q.value(0)) << TrimmedText(q.value(1)) << TrimmedText(q.value(2))
                    << q.value(3);
            rows << r;
        }
    }
    buses_->setRows(std::move(rows));
    if (buses_->rowCount() > 0)
        DBGBas->selectRow(0);
}

void TCruiseDispatchPane::openModelList(const QString& search)
{
    hideLists();
    GbMark_Bus->show();
    EdFindMark_Bus->setText(search);
    // An empty search lists everything in fragment mode, while typed text is matched as a prefix.
    // The cursor goes to the end so typing continues the search.
    FilterBusModels(search, search.isEmpty());
    EdFindMark_Bus->setFocus(Qt::OtherFocusReason);
    EdFindMark_Bus->setCursorPosition(EdFindMark_Bus->text().size());
}

void TCruiseDispatchPane::openCarrierList(const QString& search)
{
    hideLists();
    GbCarrier->show();
    EdFindCarrier->setText(search);
    FilterCarriers(search, search.isEmpty());
    EdFindCarrier->setFocus(Qt::OtherFocusReason);
    EdFindCarrier->setCursorPosition(EdFindCarrier->text().size());
}

void TCruiseDispatchPane::openRouteBuses(BasOrigin origin)
{
    hideLists();
    basOrigin_ = origin;
    GbBas->show();
    EdBas->clear();
    FilterRouteBuses(origin == BasOrigin::Carrier, QString());
    EdBas->setFocus(Qt::OtherFocusReason);
}

void TCruiseDispatchPane::closeList(QWidget* list)
{
    list->hide();
    // Focus goes back to the field each list serves; the buses list returns to whichever field
    // opened it, as recorded in basOrigin_.
    if (list == GbMark_Bus)
        EdMark_Bus->setFocus(Qt::OtherFocusReason);
    else if (list == GbCarrier)
        EdCarrier->setFocus(Qt::OtherFocusReason);
    else if (list == GbBas)
        (basOrigin_ == BasOrigin::Carrier ? EdCarrier : DBENomer_Bus)->setFocus(Qt::OtherFocusReason);
    else if (list == GbReason)
        EdMark_Bus->setFocus(Qt::OtherFocusReason);
}

int TCruiseDispatchPane::currentPickRow(QTableView* grid) const
{
    if (grid->model()->rowCount() == 0)
        return -1;
    const QModelIndex i = grid->currentIndex();
    // With rows but no current index, the first row is taken. An empty grid gives -1.
    return i.isValid() ? i.row() : 0;
}

// ------------------------------------------------------------------- choices

void TCruiseDispatchPane::ChooseModel()
{
    const int r = currentPickRow(DBGMark_Bus);
    if (r < 0)
        return;
    const TPickModel::Row& row = models_->row(r);
    TTripSheet& s = host_.Sheet();
    s.set(Col::MarkBus, row.key);
    // The log takes the model's seats for a transit trip too.
    if (isLog() || !isTransit())
        s.set(Col::Seat, row.extra.value(0));
    // Choosing a model reopens the trip: it is marked not closed and any status and reason are
    // cleared.
    s.set(Col::Closed, QStringLiteral("F"));
    s.set(Col::Status, QVariant());
    s.set(Col::StatusReason, QVariant());
    if (!save())
        return;
    // The name is read after save(), which reads the sheet again, so it is the new model's name.
    // The change is logged only when it is non-empty and differs from the baseline.
    const QString name = s.NameMarkBus.trimmed();
    if (!name.isEmpty() && name != modelName_)
        host_.WriteLog(QStringLiteral("Замена марки машины c %1 на %2").arg(modelName_, name));
    modelName_ = name;
    GbMark_Bus->hide();
    (isLog() ? EdCarrier : DBESeat)->setFocus(Qt::OtherFocusReason);
}

void TCruiseDispatchPane::ChooseCarrier()
{
    const int r = currentPickRow(DBGCarrier);
    if (r < 0)
        return;
    host_.Sheet().set(Col::Carrier, carriers_->row(r).key);
    save();
    GbCarrier->hide();
    EdCarrier->setFocus(Qt::OtherFocusReason);
}

void TCruiseDispatchPane::ChooseCarrierFromBook()
{
    // The carriers' reference book, searched from what was typed.
    const TPick picked = Pick(TBook::Carrier, dm_, this, EdFindCarrier->text().trimmed());
    // A key of 0 means nothing was picked.
    if (picked.key == 0)
        return;
    host_.Sheet().set(Col::Carrier, picked.key);
    save();
    GbCarrier->hide();
    EdCarrier->setFocus(Qt::OtherFocusReason);
}

void TCruiseDispatchPane::ChooseRouteBus()
{
    const int r = currentPickRow(DBGBas);
    if (r < 0)
        return;
    const TPickModel::Row& row = buses_->row(r);
    TTripSheet& s = host_.Sheet();
    s.set(Col::NomerBus, row.cells.value(0).toString());
    const QString vid = s.Vid;
    // The plate is always taken. Only МЖД and ПРГ trips also take the model and, unless transit,
    // its seat count; ВНР takes the model only, and any other kind only the plate.
    if (vid == QStringLiteral("МЖД") || vid == QStringLiteral("ПРГ")) {
        s.set(Col::MarkBus, row.key);
        if (!isTransit())
            s.set(Col::Seat, dm_.BusModelSeats(row.key));
    } else if (vid == QStringLiteral("ВНР")) {
        s.set(Col::MarkBus, row.key);
    }
    save();
    GbBas->hide();
    DBEFio_Driver->setFocus(Qt::OtherFocusReason);
}

bool TCruiseDispatchPane::PlateLookup()
{
    applyField(DBENomer_Bus);
    const QString plate = host_.Sheet().text(Col::NomerBus);
    if (plate.isEmpty())
        return false;
    const TBusModel bus = dm_.BusByNumber(plate);
    // An unknown plate asks whether to go on. A known plate whose model differs from the sheet
    // replaces the model and saves; a matching model saves nothing here.
    if (bus.model == 0) {
        if (!Messages::Ask(QStringLiteral("Автобус с указанным номером отсутствует. Продолжить "), false, window()))
            return false;
    } else if (bus.model != host_.Sheet().integer(Col::MarkBus)) {
        host_.Sheet().set(Col::MarkBus, bus.model);
        save();
    }
    DBEFio_Driver->setFocus(Qt::OtherFocusReason);
    return true;
}

void TCruiseDispatchPane::RegisterBus(bool fromCarrier)
{
    if (!fromCarrier)
        applyField(DBEBul);
    TTripSheet& s = host_.Sheet();
    // Log mode stamps the registration time only and leaves departure, arrival and the closed flag
    // as they are.
    if (isLog()) {
        // The log only stamps the time the bus was registered.
        s.set(Col::TimeObr, ClockNow());
        if (save())
            host_.ShowDayList();
        return;
    }
    const TStationTimes times = dm_.StationTimes(trip_);
    const QTime now = ClockNow();
    // Registration reopens the trip and stamps the current time. Departure and arrival come from
    // the station timetable, or become null when it has none.
    s.set(Col::Closed, QStringLiteral("F"));
    s.set(Col::TimeObr, now);
    s.set(Col::TimeDep, times.departure.isValid() ? QVariant(times.departure) : QVariant());
    s.set(Col::TimeArr, times.arrival.isValid() ? QVariant(times.arrival) : QVariant());
    if (!save())
        return;
    const int seats = s.integer(Col::Seat);
    // The day row gets the same `now` that was stored. The seat count is copied only for a
    // registration from the carrier field.
    host_.EditTripRow(trip_, [&](TDayRow& r) {
        r.TimeObr = now;
        if (fromCarrier)
            r.Seat = seats;
    });
    host_.ShowDayList();
}

// ------------------------------------------------------------------- failure

void TCruiseDispatchPane::StartFailure()
{
    TTripSheet& s = host_.Sheet();
    // A failure starts by clearing the model and seats and saving, before any reason is chosen.
    s.set(Col::MarkBus, QVariant());
    s.set(Col::Seat, QVariant());
    save();
    hideLists();
    GbReason->show();
    EdReasons.first()->setFocus(Qt::OtherFocusReason);
}

void TCruiseDispatchPane::PickReason(int index)
{
    // An index outside the reason list is ignored. Picking only stages the failure; ConfirmFailure
    // writes it.
    if (index < 0 || index >= reasons().size())
        return;
    pendingStatus_ = kRs;
    pendingCode_ = reasons()[index].code;
    LPendingFailure->setText(QStringLiteral("Срыв рейса: ") + reasons()[index].line.trimmed()
                             + QStringLiteral(". Enter в поле перевозчика - записать срыв"));
    LPendingFailure->show();
    GbReason->hide();
    EdCarrier->setFocus(Qt::OtherFocusReason);
}

void TCruiseDispatchPane::dropFailure()
{
    pendingStatus_.clear();
    pendingCode_.clear();
    LPendingFailure->clear();
    LPendingFailure->hide();
}

void TCruiseDispatchPane::ConfirmFailure()
{
    // Without a staged reason nothing happens. The code is copied because dropFailure clears
    // pendingCode_ before the log line is written. If the save fails, the failure stays staged for
    // another try.
    if (pendingCode_.isEmpty())
        return;
    TTripSheet& s = host_.Sheet();
    const QString code = pendingCode_;
    s.set(Col::Status, pendingStatus_);
    s.set(Col::StatusReason, code);
    s.set(Col::Closed, QStringLiteral("T"));
    if (!save())
        return;
    dropFailure();
    host_.WriteLog(QStringLiteral("Рейс сорван Статус ") + code);
    host_.FailureConfirmed(trip_);
}

void TCruiseDispatchPane::ConfirmExtraSeats()
{
    applyField(DBEDop_Seat);
    host_.Sheet().set(Col::Closed, QStringLiteral("F"));
    if (save())
        host_.ShowDayList();
}

// --------------------------------------------------------------- copy buffer

void TCruiseDispatchPane::CopyToBuffer()
{
    // The field with focus is applied first, so text that has not been saved yet reaches the
    // buffer.
    if (QWidget* f = focusWidget(); f && fields().contains(f))
        applyField(f);
    if (!save())
        return;
    const TTripSheet& s = host_.Sheet();
    // The buffer lives on dm_ and outlives this sheet, so it can be loaded into another one.
    TBufCruiseWork& b = dm_.BufCruiseWork;
    b.MarkBus = s.integer(Col::MarkBus);
    b.Seat = s.integer(Col::Seat);
    b.DopSeat = s.integer(Col::DopSeat);
    b.Carrier = s.integer(Col::Carrier);
    b.NomerBus = s.text(Col::NomerBus);
    b.FioDriver = s.text(Col::FioDriver);
    b.Bul = s.text(Col::Bul);
    LNote->setText(QStringLiteral("Сохранено"));
}

void TCruiseDispatchPane::LoadFromBuffer()
{
    TTripSheet& s = host_.Sheet();
    const TBufCruiseWork& b = dm_.BufCruiseWork;
    s.set(Col::MarkBus, b.MarkBus);
    // A transit trip keeps its own seat and extra-seat counts; every other buffered value is
    // loaded.
    if (!isTransit()) {
        s.set(Col::Seat, b.Seat);
        s.set(Col::DopSeat, b.DopSeat);
    }
    s.set(Col::Carrier, b.Carrier);
    s.set(Col::NomerBus, b.NomerBus);
    s.set(Col::FioDriver, b.FioDriver);
    s.set(Col::Bul, b.Bul);
    if (!save())
        return;
    DBEBul->setFocus(Qt::OtherFocusReason);
    LNote->setText(QStringLiteral("Загружено"));
}

void TCruiseDispatchPane::ViewBuffer()
{
    const TBufCruiseWork& b = dm_.BufCruiseWork;
    const QString none = QStringLiteral("Отсутствует");
    QDialog dlg(window());
    dlg.setObjectName(QStringLiteral("FmBufCruiseWork"));
    dlg.setWindowTitle(QStringLiteral("Информация для ведомости"));
    auto* lay = new QFormLayout(&dlg);
    const auto line = [&](const QString& title, const QString& value, const char* name) {
        auto* v = new QLabel(value, &dlg);
        v->setObjectName(QString::fromLatin1(name));
        QFont f = v->font();
        f.setBold(true);
        v->setFont(f);
        lay->addRow(title, v);
    };
    // The model and carrier are shown by name only when set, otherwise as "Отсутствует". The
    // labels are children of the dialog and go with it.
    line(QStringLiteral("Марка автобуса"), b.MarkBus > 0 ? dm_.BusModelName(b.MarkBus) : none, "LBufMark_Bus");
    line(QStringLiteral("Кол мест"), QString::number(b.Seat), "LBufSeat");
    line(QStringLiteral("Кол доп мест"), QString::number(b.DopSeat), "LBufDop_Seat");
    line(QStringLiteral("Перевозчик"), b.Carrier > 0 ? dm_.CarrierName(b.Carrier) : none, "LBufCarrier");
    line(QStringLiteral("Гос номер"), b.NomerBus, "LBufNomer_Bus");
    line(QStringLiteral("ФИО Водителя"), b.FioDriver, "LBufFio_Driver");
    line(QStringLiteral("БУЛ"), b.Bul, "LBufBul");
    auto* close = new QPushButton(QStringLiteral("Закрыть"), &dlg);
    close->setObjectName(QStringLiteral("BtClose"));
    close->setDefault(true);
    lay->addRow(close);
    connect(close, &QPushButton::clicked, &dlg, &QDialog::accept);
    dlg.exec();
}

// ------------------------------------------------------------ back to sale

void TCruiseDispatchPane::ConfirmReturnToSale()
{
    TTripSheet& s = host_.Sheet();
    // The typed code has to equal this sheet's number before anything changes.
    if (EdRoll->text().trimmed() != dm_.SheetNumber(s.id())) {
        Messages::Show(QStringLiteral(" Не верно указан код ведомости "), window());
        return;
    }
    s.set(Col::Status, QVariant());
    s.set(Col::Closed, QStringLiteral("F"));
    if (!save())
        return;
    {
        QSqlError err;
        // The second step is a separate transaction that clears the close date for the trip number
        // and date. The query is cleared before commit so it no longer holds the statement.
        Transaction tx(dm_.DbFastTrans());
        QSqlQuery q(dm_.DbFastTrans());
        if (!exec(q,
                              QStringLiteral("UPDATE CRUISE_WORK_BG\nSET DAT_CLOSE = NULL\n"
                                             "WHERE (NOMER = CAST(? AS VARCHAR(15))) AND (DAT = ?)"),
                              {s.Nomer, host_.ChosenDate()}, &err)) {
            Messages::Show(errorText(err), window());
            return;
        }
        q.clear();
        if (!tx.commit()) {
            Messages::Show(errorText(tx.lastError()), window());
            return;
        }
    }
    host_.WriteLog(QStringLiteral(" Возврат ведомости в продажу "));
    // The trip is copied before the day list is shown and reloaded, so the pane's own trip is the
    // one located.
    const int trip = trip_;
    host_.ShowDayList();
    host_.ReloadAndLocate(trip);
}

TSheetSaved SaveSheetAndTell(TDmSt& dm, TTripSheet& sheet, QWidget* parent)
{
    QSqlError err;
    switch (sheet.save(dm.DbWrTrans(), dm.DBTrans(), &err)) {
    // An unchanged sheet counts as saved. A conflict keeps the edits, since the save has read the
    // sheet again; only a failure reverts them.
    case TTripSheet::Save::Done:
    case TTripSheet::Save::Unchanged:
        return TSheetSaved::Saved;
    case TTripSheet::Save::Conflict:
        Messages::Show(QStringLiteral(" Ведомость изменена на другом рабочем месте. Проверьте данные и повторите "),
                       parent);
        return TSheetSaved::Conflict;
    case TTripSheet::Save::Failed:
        break;
    }
    sheet.revert();
    Messages::Show(errorText(err), parent);
    return TSheetSaved::Failed;
}

void WriteSheetLogAndTell(TDmSt& dm, int sheet, const QString& text, QWidget* parent)
{
    QSqlError err;
    // A log line that fails is reported only. The caller carries on.
    if (!WriteSheetLog(dm, sheet, text, &err))
        Messages::Show(errorText(err), parent);
}
