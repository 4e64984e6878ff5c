// The seat reservation screen's trip sheet and seats, reserving and
// releasing.
#include "tickets/fm_bron_seat.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableWidget>
#include <QThread>

#include <cstdint>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/reservations.h"
#include "app/settings.h"
#include "db/lock_wait.h"
#include "db/procedures.h"
#include "db/sql.h"
#include "ui/common/entry_fields.h"
#include "util/utils.h"

namespace {

// Tells a lost race for a seat apart from other database failures by the error text, matching
// either the Russian phrase or the code E_SEAT_TAKEN. Reserve uses this to offer another seat
// instead of reporting a generic error.
bool isSeatTaken(const QSqlError& e)
{
    return e.text().contains(QStringLiteral("уже занято")) || e.text().contains(QStringLiteral("E_SEAT_TAKEN"));
}

} // namespace

// --- the trip sheet and its seats ---------------------------------------------------

void TFmBron_Seat::OpenTripSheet()
{
    // With no current row in the trip list, nothing changes.
    const TBronTripRow* row = currentTrip();
    if (!row)
        return;
    // The trip row is copied so that its seat range, distance and FreeDopSeat stay valid after the
    // trip list is reloaded or cleared.
    tripRow_ = *row;
    const QDate date = DtSelTicket->date();
    QSqlError err;
    // Gets or creates the sheet for this trip and date. A result of 0 means failure; if err holds
    // nothing, the generic "no sheet" text is shown.
    const int sheet = dm_.EnsureTripSheet(tripRow_.Cruise, date, &err);
    if (sheet == 0) {
        Messages::Show(err.isValid() ? errorText(err) : QStringLiteral("Отсутствует информация о ведомости "), this);
        return;
    }
    // sheet_ and trip_ change only after success, so a failed open leaves the previous sheet in
    // place.
    sheet_ = sheet;
    trip_ = tripRow_.Cruise;
    {
        QSqlQuery q(dm_.DBTrans());
        ::exec(q, QStringLiteral("SELECT SEAT, TRANSIT FROM CRUISE_WORK\nWHERE (CRUISE_WORK = %1)").arg(sqlKey(sheet_)));
        // The capacity is 0 when CRUISE_WORK has no row. A TRANSIT value of "T" marks a transit
        // sheet, whose proposed seat is then shown negated.
        sheetSeats_ = q.next() ? q.value(0).toInt() : 0;
        sheetTransit_ = TrimmedText(q.value(1)) == QLatin1String("T");
    }
    // In kind 1 the destination comes from the chosen trip itself. resetting_ is held true only
    // while the code writes the station text, so that change counts as programmatic rather than
    // typed.
    if (kind_ == 1) {
        resetting_ = true;
        EdFStation->setText(tripRow_.NStay);
        resetting_ = false;
        destination_ = tripRow_.St;
    }
    LNStay->setText(tripRow_.NStay);
    // Reserving (operation 1) proposes a seat and waits in EdPlace. Otherwise only the seat sets
    // are built and focus goes to the name field.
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
    ReleaseExpiredReservations(dm_, Now());
    // The sets and free_ are emptied before the sheet check, so with no sheet both stay empty.
    sets_->ResetSeatSets();
    free_.clear();
    if (sheet_ == 0)
        return;
    // Stop reservations and the trip's allowed seats are loaded first. Then the trip row's
    // InSeat..OutSeat range, seat count and distance are applied.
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
    // One row per seat held on a leg from departure_ to destination_ by a ticket that was not
    // returned. It carries the largest reservation kind (0 when none) and 1 if any holding ticket
    // is blocked.
    while (q.next())
        sets_->AddExcluded(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt());
    sets_->AddReservedBefore();
    sets_->BuildFreeAfter();
    // free_ covers seats 1..sheetSeats_ that are still usable, given FreeDopSeat. For example, 40
    // seats with seats 3 and 7 held leaves 38 entries.
    for (int s = 1; s <= sheetSeats_; ++s)
        if (!sets_->IsSeatUnavailable(s, tripRow_.FreeDopSeat))
            free_.push_back(s);
}

// Returns 0 when no seat can be offered. The CONTR_SEAT limit applies only to dates after today
// and only when the setting is set and positive. For example, with a limit of 10 and 10 seats sold
// for tomorrow, the result is 0. The sets are rebuilt in that case too, so the map and the check
// see current data.
int TFmBron_Seat::ProposeSeat()
{
    const SettingsRecord& st = dm_.QSetting();
    const int limit = st.integer(Setting::CONTR_SEAT);
    if (!st.isNull(Setting::CONTR_SEAT) && limit > 0 && DtSelTicket->date() > Now().date()
        && dm_.CountSoldSeats(sheet_) >= limit) {
        BuildSeatSets();
        return 0;
    }
    BuildSeatSets();
    // A seat from the free-after set is preferred. Otherwise the first usable seat up to the trip
    // row's own capacity (tripRow_.Seat) is taken.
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
    // An open seat map is redrawn so that it matches the new proposal.
    if (GbSalon->isVisible())
        ShowSeatMap();
}

int TFmBron_Seat::typedSeat() const
{
    // "-5", a transit sheet's proposal, is seat 5.
    bool ok = false;
    const int v = EdPlace->text().trimmed().toInt(&ok);
    // Input that is not a number yields -1, which CheckSeat rejects. " -5 " yields 5.
    return ok ? (v < 0 ? -v : v) : -1;
}

bool TFmBron_Seat::CheckSeat()
{
    if (EdPlace->text().trimmed().isEmpty()) {
        Messages::Show(QStringLiteral("Не указано место "), this);
        return false;
    }
    const int seat = typedSeat();
    // Values above the sheet's capacity or above 0xFFFF are rejected here; 0 passes on to the next
    // check.
    if (seat < 0 || seat > sheetSeats_ || seat > 0xFFFF) {
        Messages::Show(QStringLiteral(" Указанное место отсутствует "), this);
        return false;
    }
    BuildSeatSets();
    // The sets are rebuilt just before this test, so a seat sold meanwhile at another workstation
    // is reported as sold. Seat 0 is reported the same way.
    if (seat == 0 || sets_->IsSeatUnavailable(seat, tripRow_.FreeDopSeat)) {
        Messages::Show(QStringLiteral(" Данное место продано "), this);
        return false;
    }
    EdPrev_FIO->setFocus();
    return true;
}

QString TFmBron_Seat::SeatMapText(int seat) const
{
    // The map has 20 seats to a row: seat 21 is row 1, column 0, and seat 40 is row 1, column 19.
    // Seats before 1, seats past the drawn rows and missing cells give an empty string.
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
    // A capacity of 0 only produces a warning; the grid is still drawn, with blank cells.
    if (sheetSeats_ == 0)
        Messages::Show(QStringLiteral(" Отсутствует информация о к-ве мест "), this);
    // Every seat of the sheet, however many: 20 to a row.
    const int rows = std::max(4, (sheetSeats_ + 19) / 20);
    SgSalon->clearContents();
    SgSalon->setRowCount(rows);
    // Every cell is refilled with blanks first, so cells beyond the capacity stay empty.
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
        // The seat set's label decides the colour: "#" means the seat is not for this station, "*"
        // means reserved, a blank label means taken, and any other label means free.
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
    // A code is required in both operations. Operation 1 then asks for the release rule in Ed[0].
    // Operation 2 lists the code's reservations on the current sheet, or on every sheet when
    // sheet_ is 0.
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
    // The sheet counts as closed only when CLOSED reads "T" after trimming. The flag is read
    // through the read transaction.
    return TrimmedText(scalar(dm_.DbReadTrans(),
                              QStringLiteral("SELECT CLOSED FROM CRUISE_WORK WHERE CRUISE_WORK = %1").arg(sqlKey(sheet_))))
        == QLatin1String("T");
}

bool TFmBron_Seat::Reserve(int rule)
{
    // The preconditions are checked in this order, and the first one that fails shows its message
    // and returns false.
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
    // typedSeat accepts a transit sheet's negated proposal. A code that is not a number becomes 0.
    const int seat = typedSeat();
    const int code = EdKodBron->text().trimmed().toInt();
    const QString fio = EdPrev_FIO->text().trimmed();
    // An expired reservation on this seat gives way first.
    ReleaseExpiredReservations(dm_, Now());

    QSqlError err;
    bool expired = false;
    int ticket = 0;
    {
        // The insert, the name update and the seat counts share one transaction, bounded by a
        // lock-wait timer on the same connection.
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
            // An empty result without an error is turned into a statement error, so the failure is
            // still reported.
            const std::optional<int> t = proc::InsTicketPrev(dm_.DbFastTrans(), r, &err);
            if (t && !err.isValid()) {
                ticket = *t;
                // The name is stored only when one was typed, cut to 50 characters.
                if (!fio.isEmpty())
                    execOn(dm_.DbFastTrans(),
                           QStringLiteral("UPDATE TICKET\nSET PREV_TICKET_FIO = ?\nWHERE TICKET = %1").arg(sqlKey(ticket)),
                           {fio.left(50)}, &err);
                if (!err.isValid())
                    dm_.SheetSeatCounts(sheet_, true, &err);
            } else if (!err.isValid()) {
                err = QSqlError(QString(), QStringLiteral("INS_TICKET_PREV"), QSqlError::StatementError);
            }
            // The expiry is read before committing; the commit happens only when there is no error
            // and the lock wait has not run out.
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
    // lastTicket_ holds the new ticket.
    lastTicket_ = ticket;
    GbVid->hide();
    LResult->setText(QStringLiteral("Место ") + QString::number(seat) + QStringLiteral(" забронировано "));
    LResult->show();
    // repaint draws the result at once, because the pause below blocks the event loop.
    LResult->repaint();
    if (!clockSet())   // tests run without the pause
        QThread::msleep(1500);
    // After a successful reservation the next free seat is proposed straight away.
    proposeIntoPlace();
    EdPlace->setFocus();
    LResult->hide();
    return true;
}

// --- un-reserving --------------------------------------------------------------------

void TFmBron_Seat::loadBronList(int code, int sheet)
{
    // The code and sheet are kept so that ReleaseCurrent reloads the same list.
    bronCode_ = code;
    bronSheet_ = sheet;
    // Expired reservations are released first, so they do not appear in the list.
    ReleaseExpiredReservations(dm_, Now());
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
    // When the list is not empty, its first row becomes current.
    if (!bron_->rows().isEmpty())
        DBGBron->setCurrentIndex(bron_->index(0, 0));
}

void TFmBron_Seat::ReleaseCurrent()
{
    const int r = DBGBron->currentIndex().row();
    // Without a valid current row, nothing happens.
    if (r < 0 || r >= bron_->rows().size())
        return;
    // The row is copied because the list is reloaded below.
    const TBronRow row = bron_->rows().at(r);
    if (row.Seat == 0) {
        Messages::Show(QStringLiteral("Бронь уже снята "), this);
        return;
    }
    if (!Messages::Ask(QStringLiteral(" Снять текущую бронь "), false, this))
        return;
    QSqlError err;
    const TReleaseResult res = ReleaseReservation(dm_, row.Ticket, &err);
    // A reservation that was already released still leads to a reload. A failure returns without
    // one and passes the lock-wait text on unchanged.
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
    // While reserving, a released seat becomes free again, so the sets are rebuilt.
    if (sheet_ != 0 && operation_ == 1)
        BuildSeatSets();
}

void TFmBron_Seat::CloseReservations()
{
    // The list is emptied before the grid is hidden, and focus returns to the code field so
    // another code can be typed.
    bron_->setRows({});
    GbBron->hide();
    EdKodBron->setFocus();
}
