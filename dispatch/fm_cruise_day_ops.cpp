// What the keys of the day list do: opening and creating trip sheets, the
// dispatch pane, blocking, transit reception, closing for departure, the
// stops pane, the picker.
#include "dispatch/fm_cruise_day.h"
#include "util/clock.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>

#include <cmath>

#include "app/dmst.h"
#include "db/procedures.h"
#include "dispatch/cruise_day_models.h"
#include "reports/trip_sheet_report.h"
#include "ui/common/dialogs.h"
#include "app/messages.h"
#include "ui/common/grid_export.h"

namespace {

using Col = TTripSheet::Col;

const QString kRo = QStringLiteral("РО");
const QString kRs = QStringLiteral("РС");
const QString kBl = QStringLiteral("БЛ");

} // namespace

// ------------------------------------------------------------- trip sheets

bool TFmCruise_Day::OpenTripSheet(int trip, const QDate& date)
{
    QSqlError err;
    if (sheet_.read(dm_.DBTrans(), trip, date, &err))
        return true;
    if (err.isValid()) {
        Messages::Show(errorText(err), this);
        return false;
    }
    // The first dispatcher action on the trip for the date makes its sheet.
    const int key = dm_.EnsureTripSheet(trip, date, &err);
    // A key of 0 means no sheet was made. The database error is shown if there is one, otherwise
    // the fixed text.
    if (key == 0) {
        Messages::Show(err.isValid() ? errorText(err) : QStringLiteral(" Рейс не имеет ведомости на эту дату "), this);
        return false;
    }
    if (!sheet_.read(dm_.DBTrans(), trip, date, &err)) {
        if (err.isValid())
            Messages::Show(errorText(err), this);
        return false;
    }
    // The day list shows only ChosenDate(), so the visible row's CruiseWork is set only for a
    // sheet of that date.
    if (date == ChosenDate())
        EditTripRow(trip, [key](TDayRow& r) { r.CruiseWork = key; });
    return true;
}

bool TFmCruise_Day::SaveSheet()
{
    // Callers use false to stop before changing the list, printing or logging.
    return SaveSheetAndTell(dm_, sheet_, this) == TSheetSaved::Saved;
}

void TFmCruise_Day::WriteLog(const QString& text)
{
    WriteSheetLogAndTell(dm_, sheet_.id(), text, this);
}

// ------------------------------------------------------------- the pane

void TFmCruise_Day::OpenDispatchPane()
{
    const TDayRow* r = currentRow();
    // Rows whose InfTransit is the "*****" marker get no pane.
    if (!r || r->InfTransit == QLatin1String("*****"))
        return;
    // The row is copied before OpenTripSheet, which can edit the day list through EditTripRow.
    // Later steps then never read through the list pointer.
    const TDayRow row = *r;
    if (!OpenTripSheet(row.Cruise, ChosenDate()))
        return;
    // A sheet without a model or carrier takes the trip's.
    bool fill = false;
    if (sheet_.isNull(Col::MarkBus) && sheet_.TripMarkBus != 0) {
        sheet_.set(Col::MarkBus, sheet_.TripMarkBus);
        fill = true;
    }
    if (sheet_.isNull(Col::Carrier) && sheet_.TripCarrier != 0) {
        sheet_.set(Col::Carrier, sheet_.TripCarrier);
        fill = true;
    }
    // The sheet is saved only when a default was filled in. A failed save leaves the pane closed.
    if (fill && !SaveSheet())
        return;
    // The stops and transit panes and the list panel are hidden before the dispatch pane opens
    // over them.
    GbCruise_Time->hide();
    GbTransit->hide();
    PnList->hide();
    pane_->Open(row);
}

// ------------------------------------------------------------- blocking

void TFmCruise_Day::ToggleBlock()
{
    const TDayRow* r = currentRow();
    if (!r)
        return;
    const int trip = r->Cruise;
    if (!OpenTripSheet(trip, ChosenDate()))
        return;
    const QString status = sheet_.text(Col::Status);
    // Sheets in status kRs or kRo are left unchanged, and no message is shown.
    if (status == kRs || status == kRo)
        return;
    if (!Messages::Ask(QStringLiteral(" Изменить статус ведомости "), true, this))
        return;
    // Any other status becomes kBl. From kBl the status clears only when Col::Closed holds a
    // value. With Closed null, kBl is written again and the message reads as blocked.
    QString next = kBl;
    if (status == kBl)
        next = sheet_.isNull(Col::Closed) ? kBl : QString();
    sheet_.set(Col::Status, next);
    if (!SaveSheet())
        return;
    const bool blocked = next == kBl;
    Messages::Show(blocked ? QStringLiteral(" Заблокировано ") : QStringLiteral(" Разблокировано "), this);
    WriteLog(blocked ? QStringLiteral("Заблокировано ") : QStringLiteral("Разблокировано "));
    // The list is reread and the cursor returned to the same trip.
    ReloadAndLocate(trip);
}

// ------------------------------------------------------------- transit

void TFmCruise_Day::StartTransitReception()
{
    const TDayRow* r = currentRow();
    if (!r)
        return;
    if (!r->isTransit()) {
        Messages::Show(QStringLiteral("Данный рейс не является транзитным "), this);
        return;
    }
    const TDayRow row = *r;
    if (!OpenTripSheet(row.Cruise, ChosenDate()))
        return;
    // The trip and its seat count are stored here, when reception starts. AcceptTransit adds to
    // this stored count, not to the sheet's current value.
    transitTrip_ = row.Cruise;
    transitSeats_ = sheet_.integer(Col::Seat);
    LTransitNomer->setText(row.Nomer);
    LTransitRoute->setText(row.NameRoute);
    EdTransit->clear();
    GbCruise_Time->hide();
    GbTransit->show();
    EdTransit->setFocus(Qt::OtherFocusReason);
}

void TFmCruise_Day::AcceptTransit()
{
    const QString text = EdTransit->text().trimmed();
    // Nothing happens on empty input or when no sheet is open in sheet_.
    if (text.isEmpty() || !sheet_.isOpen())
        return;
    // Accepting again replaces the earlier sum. With 20 seats stored and "5" entered, the sheet
    // gets 25, and a second accept of "5" still gives 25. Text that is not a number counts as 0,
    // so the stored count is written back.
    sheet_.set(Col::Seat, transitSeats_ + text.toInt());
    sheet_.set(Col::Carrier, dm_.TripCarrier(transitTrip_));
    if (!SaveSheet())
        return;
    EditTripRow(transitTrip_, [](TDayRow& r) { r.InfTransit = QStringLiteral("ТРАНЗИТ"); });
    GbTransit->hide();
    DBGCruise->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------- departure

bool TFmCruise_Day::hasPrintableTickets(int sheet)
{
    // True when at least one printed ticket matches the sheet filter built from the settings
    // record.
    return CountPrintedTickets(dm_, TSheetTicketFilter::Of(dm_.QSetting(), sheet)) > 0;
}

void TFmCruise_Day::print(CruiseDayPrint::Doc doc, int id, bool preview)
{
    CruiseDayPrint::Print(dm_, {doc, id, preview}, this);
}

void TFmCruise_Day::CloseForDeparture()
{
    const TDayRow* r = currentRow();
    if (!r) {
        Messages::Show(QStringLiteral("Отсутствует информация о рейсах "), this);
        return;
    }
    const int trip = r->Cruise;
    const QDate date = ChosenDate();
    if (!OpenTripSheet(trip, date))
        return;
    // The sheet id is taken now because later steps refer to it after sheet_ has been edited.
    const int sheet = sheet_.id();
    // A cash desk selling from the sheet holds it.
    {
        // Any cash desk row with a positive key that points at this sheet blocks closing. Its name
        // is shown, and nothing is changed.
        QSqlQuery q(dm_.DBTrans());
        q.setForwardOnly(true);
        if (::exec(q, QStringLiteral("SELECT CHECKOUT,NAME FROM CHECKOUT\n"
                                               "WHERE (CHECKOUT > 0) AND (CRUISE_WORK = %1)")
                                    .arg(sheet))
            && q.next()) {
            // The desk name is read before q.clear() releases the result.
            const QString desk = TrimmedText(q.value(1));
            q.clear();
            Messages::Show(QStringLiteral(" КТО_ТО ДЕРЖИТ ВЕДОМОСТЬ. ") + desk, this);
            return;
        }
    }
    // Bus number, driver, waybill and a nonzero carrier are all required. The message line names
    // the gap, and it is cleared once all four are present.
    if (sheet_.text(Col::NomerBus).isEmpty() || sheet_.text(Col::FioDriver).isEmpty()
        || sheet_.text(Col::Bul).isEmpty() || sheet_.integer(Col::Carrier) == 0) {
        setMessage(QStringLiteral("НЕТ ВСЕХ ДАННЫХ ДЛЯ ЗАКРЫТИЯ "));
        return;
    }
    setMessage(QString());
    if (sheet_.text(Col::Status) == kRo) {
        Messages::Show(QStringLiteral(" Ведомость уже закрыта "), this);
        return;
    }
    // Closed for sale with the actual departure.
    const QTime now = ClockNow();
    sheet_.set(Col::Closed, QStringLiteral("T"));
    sheet_.set(Col::TimeDepFact, now);
    if (!SaveSheet())
        return;
    EditTripRow(trip, [now](TDayRow& row) {
        row.TimeFact = now;
        row.Closed = QStringLiteral("T");
    });
    // The trip sheet.
    const bool preview = ChPreview->isChecked();
    // With printable tickets the sheet is printed without asking. Otherwise the user is asked,
    // with the default answer being no.
    if (hasPrintableTickets(sheet) || Messages::Ask(QStringLiteral("Печатать ведомость "), false, this))
        print(CruiseDayPrint::Doc::TripSheet, sheet, preview);
    // An open extra-baggage sheet of the trip.
    const int baggage = scalar(dm_.DBTrans(),
                                            QStringLiteral("SELECT CRUISE_WORK_BG FROM CRUISE_WORK_BG\n"
                                                           "WHERE (NOMER = CAST(? AS VARCHAR(15))) AND (DAT = ?)"
                                                           " AND (DAT_CLOSE IS NULL)"),
                                            {sheet_.Nomer, date})
                            .toInt();
    if (baggage > 0) {
        // Declining this print returns at once. Closed stays "T", the status stays unchanged, and
        // the final question is not asked.
        if (!Messages::Ask(QStringLiteral("Имеется ведомость доп багажа. Печатать "), false, this))
            return;
        print(CruiseDayPrint::Doc::Baggage, baggage, preview);
    }
    // Confirming sets status kRo, updates the list row and closes the baggage sheet. Declining
    // clears Closed to "F" but keeps TimeDepFact.
    if (Messages::Ask(QStringLiteral("Успешное завершение "), true, this)) {
        sheet_.set(Col::Closed, QStringLiteral("T"));
        sheet_.set(Col::Status, kRo);
        if (!SaveSheet())
            return;
        EditTripRow(trip, [](TDayRow& row) {
            row.Status = QStringLiteral("РО");
            row.Closed = QStringLiteral("T");
        });
        if (baggage > 0) {
            QSqlError err;
            // The baggage sheet is closed in its own transaction on the write connection. Without
            // a commit nothing is stored. The message shows the commit error when the statement
            // itself succeeded. The log line is still written after such an error.
            Transaction tx(dm_.DbWrTrans());
            QSqlQuery q(dm_.DbWrTrans());
            const bool ok = ::exec(q,
                                             QStringLiteral("UPDATE CRUISE_WORK_BG\nSET DAT_CLOSE = CURRENT_TIMESTAMP\n"
                                                            "WHERE (CRUISE_WORK_BG = %1)")
                                                 .arg(baggage),
                                             {}, &err);
            q.clear();
            if (!ok || !tx.commit())
                Messages::Show(errorText(ok ? tx.lastError() : err), this);
        }
        WriteLog(QStringLiteral(" Рейс отправлен "));
    } else {
        sheet_.set(Col::Closed, QStringLiteral("F"));
        if (SaveSheet())
            EditTripRow(trip, [](TDayRow& row) { row.Closed = QStringLiteral("F"); });
    }
}

// ------------------------------------------------------------- list keys

void TFmCruise_Day::ShowLoad()
{
    const TDayRow* r = currentRow();
    if (!r)
        return;
    const TSheetSales s = dm_.SheetSales(r->Cruise, ChosenDate());
    // The sum is padded to width 15 with two decimals, so 1234.5 prints as "1234.50"
    // right-aligned.
    Messages::Show(QStringLiteral(" К-во прданных мест %1 на сумму %2").arg(s.count).arg(s.sum, 15, 'f', 2), this);
}

void TFmCruise_Day::ReturnToSale()
{
    const TDayRow* r = currentRow();
    if (!r)
        return;
    const int trip = r->Cruise;
    QSqlError err;
    {
        // Clears CLOSED in CRUISE_WORK directly, for the trip on the chosen date. sheet_ is
        // neither read nor saved here.
        Transaction tx(dm_.DbFastTrans());
        QSqlQuery q(dm_.DbFastTrans());
        const bool ok = ::exec(q,
                                         QStringLiteral("UPDATE CRUISE_WORK\nSET CLOSED = 'F'\n"
                                                        "WHERE (CRUISE = %1) AND (DAT = ?)")
                                             .arg(trip),
                                         {ChosenDate()}, &err);
        q.clear();
        if (!ok || !tx.commit()) {
            Messages::Show(errorText(ok ? tx.lastError() : err), this);
            return;
        }
    }
    EditTripRow(trip, [](TDayRow& row) { row.Closed = QStringLiteral("F"); });
    Messages::Show(QStringLiteral(" Готово "), this);
}

void TFmCruise_Day::SearchTime()
{
    // The time prompt starts at the current time. The list moves only when the prompt is accepted.
    QTime t = ClockNow();
    if (AskTime(t, this))
        GoToTime(t);
}

void TFmCruise_Day::SortList()
{
    if (!Messages::Ask(QStringLiteral("Производить сортировку "), false, this))
        return;
    // Only the loaded list is reordered, by departure. The cursor goes to the first row.
    dayList_->sortByDeparture();
    SetCurrentRow(0);
    Messages::Show(QStringLiteral(" Готово "), this);
}

void TFmCruise_Day::ExportGrid() { ExportGridToSpreadsheet(*DBGCruise, dm_.Config().pdfDir); }

// ------------------------------------------------------------- stops pane

void TFmCruise_Day::ShowStops()
{
    const TDayRow* r = currentRow();
    if (!r)
        return;
    // These fields hold the trip state that loadStops and TakeBoardingStop reuse. boarding_ starts
    // at the station from the settings record.
    stopsTrip_ = r->Cruise;
    stopsVid_ = r->Vid;
    stopsMode_ = dm_.SheetCalcTarif(r->Cruise, ChosenDate());
    boarding_ = dm_.QSetting().integer(Setting::STATION);
    LStation->setText(QStringLiteral("Станция отправления: ") + dm_.QSetting().text(Setting::NStation));
    GbCruise_Time->setTitle(r->NameRoute + QLatin1Char(' ') + r->Nomer + QLatin1Char(' ')
                            + r->TimeDep.toString(QStringLiteral("HH:mm")));
    GbTransit->hide();
    GbCruise_Time->show();
    loadStops();
    DBGCruise->scrollTo(DBGCruise->currentIndex());
    DBGCruise_Time->setFocus(Qt::OtherFocusReason);
    // On this station's stop, where the fares start.
    int at = 0;
    // When several stops match, the last one wins. With no match, row 0 is selected.
    for (int i = 0; i < stops_->rowCount(); ++i) {
        if (stops_->rows().at(i).St == boarding_)
            at = i;
    }
    if (stops_->rowCount() > 0)
        DBGCruise_Time->selectRow(at);
}

void TFmCruise_Day::loadStops()
{
    const QDate date = ChosenDate();
    QVector<TStopRow> rows;
    {
        QSqlQuery q(dm_.DBTrans());
        q.setForwardOnly(true);
        QSqlError err;
        // On a read error the message is shown and the stops already loaded stay in the model.
        if (!proc::OpenCruiseTime(q, stopsTrip_, date, boarding_, &err)) {
            Messages::Show(errorText(err), this);
            return;
        }
        while (q.next()) {
            TStopRow s;
            s.St = q.value(QStringLiteral("RST")).toInt();
            s.Name = TrimmedText(q.value(QStringLiteral("RNAME")));
            s.Ord = q.value(QStringLiteral("RORD")).toInt();
            s.InTime = q.value(QStringLiteral("RIN_TIME")).toTime();
            s.ParkingTime = q.value(QStringLiteral("RPARKING_TIME")).toTime();
            s.OutTime = q.value(QStringLiteral("ROUT_TIME")).toTime();
            rows << s;
        }
    }
    // The boarding station's fees for the trip kind are the same for every stop.
    const proc::TStationFee fee = proc::TakeProc(dm_.DBTrans(), stopsVid_, boarding_);
    const double stTake = fee.take;
    const double komission = fee.commission;
    for (TStopRow& s : rows) {
        // stopsMode_ from SheetCalcTarif is passed on as a flag, true when it is 1 or more.
        s.Tarif = dm_.TripFare(stopsTrip_, boarding_, date, s.St, stopsMode_ >= 1, stopsVid_);
        // base is the fare with the station take removed, and the commission is a percent of base
        // added to the fare. With a fare of 110, a take of 10 and a commission of 5: base = 110 /
        // 1.1 = 100, so AddKomis = 110 + 5 = 115.
        const double base = s.Tarif / (stTake / 100 + 1);
        s.AddKomis = s.Tarif + komission / 100 * base;
    }
    stops_->setRows(std::move(rows));
}

void TFmCruise_Day::TakeBoardingStop()
{
    const QModelIndex i = DBGCruise_Time->currentIndex();
    if (!i.isValid() || i.row() >= stops_->rowCount())
        return;
    // The stop is copied because loadStops replaces the rows it came from.
    const TStopRow s = stops_->rows().at(i.row());
    boarding_ = s.St;
    LStation->setText(QStringLiteral("Станция отправления: ") + s.Name);
    loadStops();
    if (stops_->rowCount() > 0)
        DBGCruise_Time->selectRow(std::min(i.row(), stops_->rowCount() - 1));
}

// ------------------------------------------------------------- the picker

double TFmCruise_Day::sumCarrierShare(int sheet)
{
    const double sum = PrintedTicketsTakings(dm_, TSheetTicketFilter::Of(dm_.QSetting(), sheet));
    // Currency arithmetic: four decimals.
    return std::round(sum * 0.9 * 10000.0) / 10000.0;
}

void TFmCruise_Day::Pick()
{
    const TDayRow* r = currentRow();
    if (!r)
        return;
    // picked_ is reset first, so a trip with no sheet still closes the picker with an empty pick.
    // A local sheet is used, so sheet_ is not touched.
    picked_ = TPicked{};
    TTripSheet s;
    QSqlError err;
    if (s.read(dm_.DBTrans(), r->Cruise, ChosenDate(), &err)) {
        picked_.sheet = s.id();
        picked_.description = QStringLiteral("Вед. ") + dm_.SheetNumber(s.id()) + QStringLiteral(" Водитель ")
                              + s.text(Col::FioDriver);
        picked_.carrier = s.integer(Col::Carrier);
        picked_.share = sumCarrierShare(s.id());
    } else if (err.isValid()) {
        Messages::Show(errorText(err), this);
        return;
    }
    accept();
}

TFmCruise_Day::TPicked TFmCruise_Day::PickTripSheet(TDmSt& dm, QWidget* parent)
{
    TFmCruise_Day fm(dm, parent, Mode::Picker);
    fm.exec();
    // Picked() is returned whether the dialog was accepted or cancelled.
    return fm.Picked();
}
