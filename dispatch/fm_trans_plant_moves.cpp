// The transfer window's moves, undo and keys.
#include "dispatch/fm_trans_plant.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <map>

#include "app/dmst.h"
#include "app/messages.h"
#include "app/seats.h"
#include "dispatch/trans_plant_rows.h"
#include "dispatch/transplant_db.h"
#include "ui/common/entry_fields.h"
#include "ui/common/pickers.h"
#include "ui/common/table_model.h"

using transplant::currentRowOf;
using transplant::isOn;

// Callers treat a negative result as "no current ticket" and stop without a message.
int TFmTransPlant::currentTicketRow() const { return currentRowOf(DBGTicket, tickets_); }

// Runs the checks shared by every move: tickets are loaded, a target sheet is chosen, it differs
// from the source, and the target row shows free seats. The first check that fails shows its
// message and returns false. `many` only picks the wording used by the bulk and typed-seat paths;
// the checks themselves are the same.
bool TFmTransPlant::checkRun(bool many)
{
    if (tickets_->rowCount() == 0) {
        Messages::Show(many ? QStringLiteral(" Отстутствует информфция о билетах ")
                            : QStringLiteral("Отсутствует информация о билетах "),
                       this);
        return false;
    }
    if (target_ == 0) {
        Messages::Show(many ? QStringLiteral(" Отсутствует информация о ведомости для пересадки ")
                            : QStringLiteral("Отсутствует информация о ведомости для пересадки "),
                       this);
        return false;
    }
    if (target_ == source_) {
        Messages::Show(QStringLiteral(" Совпадение ведомостей "), this);
        return false;
    }
    // Uses Free_Seat of the current target row, so a full sheet is refused before any seat picture
    // is built.
    if (TargetFree() == 0) {
        Messages::Show(many ? QStringLiteral(" Отсутствуют места ") : QStringLiteral("Отсутствуют свободные места"),
                       this);
        return false;
    }
    return true;
}

// Moves one ticket row to the target sheet. It builds the target's seat picture, checks or chooses
// the seat, and checks that the target trip stops at the ticket's destination. It then runs
// MoveTicket as its own transaction. For example, seat 0 with free seats {5, 7} moves the ticket
// to seat 5.
bool TFmTransPlant::moveOne(int row, int seat)
{
    TSeatPicture pic(dm_);
    if (!pic.BuildTransferPicture(target_)) {
        Messages::Show(QStringLiteral(" Ошибка при переносе информации "), this);
        return false;
    }
    // A typed seat is checked against the picture built just now, not against whatever the seat
    // view showed earlier.
    if (seat > 0 && !pic.IsFreeInPicture(seat)) {
        Messages::Show(QStringLiteral(" Данное место не доступно для пересадки "), this);
        return false;
    }
    // Zero or a negative seat means "first free seat of the picture".
    if (seat <= 0) {
        if (pic.FreeSeats().empty()) {
            Messages::Show(QStringLiteral("Отсутствуют свободные места"), this);
            return false;
        }
        seat = pic.FreeSeats().front();
    }
    // RTO_ST is the ticket's destination station; a target trip that does not stop there cannot
    // take the passenger.
    const int dest = tickets_->value(row, QStringLiteral("RTO_ST")).toInt();
    if (!dm_.HasStop(targetTrip(), dest)) {
        Messages::Show(QStringLiteral(" Данная станция отсутствует в рейсе "), this);
        return false;
    }
    const transplant::Result r =
        transplant::MoveTicket(dm_.DbFastTrans(), tickets_->value(row, QStringLiteral("RTICKET")).toInt(), source_,
                               tickets_->value(row, QStringLiteral("RSEAT")).toInt(), target_, seat);
    // After Gone or SeatTaken the lists are reloaded (with no "Готово") so the grids show the
    // current state. Other failures leave the lists as they were.
    if (r.outcome != transplant::Outcome::Done) {
        Messages::Show(r.message, this);
        if (r.outcome == transplant::Outcome::Gone || r.outcome == transplant::Outcome::SeatTaken)
            afterMoves(0);
        return false;
    }
    afterMoves(1);
    return true;
}

// Reloads the source, destination and target lists after moves, since their counts changed. Each
// grid gets its old row index back when that index is still inside the new row count. `moved` only
// decides whether "Готово" is shown.
void TFmTransPlant::afterMoves(int moved)
{
    const int sourceRow = currentRowOf(DBGSource, sources_);
    const int targetRow = currentRowOf(DBGTarget, targets_);
    const int destRow = currentRowOf(DBGDest, dests_);
    // Both lists again (their counts changed), keeping the rows chosen.
    const QString targetNumber = EdTarget->text();
    LoadSources();
    if (sourceRow >= 0 && sourceRow < sources_->rowCount())
        DBGSource->setCurrentIndex(sources_->index(sourceRow, 0));
    if (destRow >= 0 && destRow < dests_->rowCount())
        DBGDest->setCurrentIndex(dests_->index(destRow, 0));
    EdTarget->setText(targetNumber);
    LoadTargets();
    if (targetRow >= 0 && targetRow < targets_->rowCount())
        DBGTarget->setCurrentIndex(targets_->index(targetRow, 0));
    DBGTicket->setFocus(Qt::OtherFocusReason);
    if (moved > 0)
        Messages::Show(QStringLiteral(" Готово "), this);
}

// F2 gives seat 0; a positive seat skips the confirmation and goes straight to moveOne.
void TFmTransPlant::MoveCurrent(int seat)
{
    if (tickets_->rowCount() == 0) {
        Messages::Show(QStringLiteral("Отсутствует информация о билетах "), this);
        return;
    }
    if (!checkRun(false))
        return;
    const int row = currentTicketRow();
    if (row < 0)
        return;
    // Only the automatic seat choice asks for confirmation, and a "no" answer leaves everything
    // unchanged.
    if (seat == 0 && !Messages::Ask(QStringLiteral(" Производить пересадку "), false, this))
        return;
    moveOne(row, seat);
}

// Opens the seat page with the second view chosen and fills it through ShowSeats, so free seats
// are visible while one is typed. It then enables the seat field. Enter there runs MoveToTypedSeat
// and Escape backs out (see formKeyPress).
void TFmTransPlant::StartTypedSeat()
{
    if (!checkRun(true))
        return;
    PcPages->setCurrentIndex(1);
    CbView->setCurrentIndex(1);
    ShowSeats();
    EdSeat->setEnabled(true);
    EdSeat->clear();
    EdSeat->setFocus(Qt::OtherFocusReason);
}

void TFmTransPlant::MoveToTypedSeat()
{
    // The text is trimmed, so an entry of spaces counts as empty.
    const QString text = EdSeat->text().trimmed();
    if (text.isEmpty()) {
        Messages::Show(QStringLiteral(" Не указано место "), this);
        return;
    }
    const int row = currentTicketRow();
    // A non-numeric entry converts to 0, which moveOne takes as the first free seat. On failure
    // the field stays enabled for another try; on success it is closed and focus returns to the
    // tickets.
    if (row >= 0 && moveOne(row, text.toInt())) {
        EdSeat->setEnabled(false);
        PcPages->setCurrentIndex(0);
        DBGTicket->setFocus(Qt::OtherFocusReason);
    }
}

// Marks are kept by the ticket's seat (RSEAT), not by row, so they are matched by seat number
// whatever row the ticket has after a reload. Pressing F6 again on a marked seat removes it.
void TFmTransPlant::ToggleMark()
{
    const int row = currentTicketRow();
    if (row < 0)
        return;
    const int seat = tickets_->value(row, QStringLiteral("RSEAT")).toInt();
    const auto it = std::find(marked_.begin(), marked_.end(), seat);
    if (it == marked_.end())
        marked_.push_back(seat);
    else
        marked_.erase(it);
    // The row is repainted so its mark state shows, and the cursor steps down so repeated F6 marks
    // a run of rows.
    emit tickets_->dataChanged(tickets_->index(row, 0), tickets_->index(row, tickets_->columnCount() - 1));
    if (row + 1 < tickets_->rowCount())
        DBGTicket->setCurrentIndex(tickets_->index(row + 1, 0));
}

void TFmTransPlant::MoveAll() { moveMany(false); }

void TFmTransPlant::MoveMarked() { moveMany(true); }

// Moves every ticket row, or only the marked seats, in one run after a single confirmation. If the
// target has no free seat it returns silently. PlanMoves pairs tickets with the free seats and
// lists skipped ones by seat. Each planned move is then its own MoveTicket transaction.
void TFmTransPlant::moveMany(bool onlyMarked)
{
    if (!checkRun(true))
        return;
    TSeatPicture pic(dm_);
    if (!pic.BuildTransferPicture(target_) || pic.FreeSeats().empty())
        return;
    if (!Messages::Ask(QStringLiteral(" Производить пересадку "), false, this))
        return;
    std::vector<transplant::Ticket> list;
    for (int r = 0; r < tickets_->rowCount(); ++r)
        list.push_back({tickets_->value(r, QStringLiteral("RTICKET")).toInt(),
                        tickets_->value(r, QStringLiteral("RSEAT")).toInt(),
                        tickets_->value(r, QStringLiteral("RTO_ST")).toInt(),
                        tickets_->value(r, QStringLiteral("RL_CRUISE_WORK")).toInt() != 0});
    const int trip = targetTrip();
    // Caches HasStop per station, so 10 tickets going to 3 stations cost 3 lookups instead of 10.
    std::map<int, bool> serves;
    const auto hasStop = [&](int st) {
        auto it = serves.find(st);
        if (it == serves.end())
            it = serves.emplace(st, dm_.HasStop(trip, st)).first;
        return it->second;
    };
    // PlanMoves gets a pointer to a local copy of the marks, or nullptr to plan every ticket.
    const std::vector<int> marked = marked_;
    const transplant::Plan plan = transplant::PlanMoves(list, pic.FreeSeats(), hasStop, onlyMarked ? &marked : nullptr);
    // Each skipped ticket says why.
    for (int seat : plan.skippedMoved)
        Messages::Show(QStringLiteral("Билет с места %1 уже пересажен ").arg(seat), this);
    for (int seat : plan.skippedNoStop)
        Messages::Show(QStringLiteral("Станция отсутствует в указанном рейсе (место %1) ").arg(seat), this);
    int moved = 0;
    // Busy or Failed stops the run; other failures are reported and the loop goes on. Moves
    // already done stay done, and the count drives the final "Готово".
    for (const transplant::Planned& m : plan.moves) {
        const transplant::Result r =
            transplant::MoveTicket(dm_.DbFastTrans(), m.ticket, source_, m.oldSeat, target_, m.newSeat);
        if (r.outcome == transplant::Outcome::Done)
            ++moved;
        else
            Messages::Show(r.message, this);
        if (r.outcome == transplant::Outcome::Busy || r.outcome == transplant::Outcome::Failed)
            break;
    }
    afterMoves(moved);
}

// Undoes the move records at the given rows of the moves grid, each through UndoMove by its
// RTRANSPLAN key in its own transaction. With moves present but no rows given, the question is
// still asked and the lists are reloaded with nothing undone.
void TFmTransPlant::undo(const std::vector<int>& rows)
{
    if (moves_->rowCount() == 0) {
        Messages::Show(QStringLiteral("Отсутствует информация "), this);
        return;
    }
    if (!Messages::Ask(QStringLiteral("Отменить пересадку "), false, this))
        return;
    int done = 0;
    for (int r : rows) {
        const transplant::Result res =
            transplant::UndoMove(dm_.DbFastTrans(), moves_->value(r, QStringLiteral("RTRANSPLAN")).toInt());
        if (res.outcome == transplant::Outcome::Done)
            ++done;
        else
            Messages::Show(res.message, this);
        if (res.outcome == transplant::Outcome::Busy || res.outcome == transplant::Outcome::Failed)
            break;
    }
    const int sourceRow = currentRowOf(DBGSource, sources_);
    const int destRow = currentRowOf(DBGDest, dests_);
    LoadSources();
    if (sourceRow >= 0 && sourceRow < sources_->rowCount())
        DBGSource->setCurrentIndex(sources_->index(sourceRow, 0));
    if (destRow >= 0 && destRow < dests_->rowCount())
        DBGDest->setCurrentIndex(dests_->index(destRow, 0));
    // The target list is reloaded only when a target sheet is chosen; otherwise it is left
    // untouched.
    if (target_ != 0) {
        const int targetRow = currentRowOf(DBGTarget, targets_);
        LoadTargets();
        if (targetRow >= 0 && targetRow < targets_->rowCount())
            DBGTarget->setCurrentIndex(targets_->index(targetRow, 0));
    }
    DBGTrans->setFocus(Qt::OtherFocusReason);
    if (done > 0)
        Messages::Show(QStringLiteral(" Готово "), this);
}

void TFmTransPlant::UndoCurrent()
{
    const int r = currentRowOf(DBGTrans, moves_);
    // No current move row gives an empty list.
    undo(r >= 0 ? std::vector<int>{r} : std::vector<int>{});
}

void TFmTransPlant::UndoAll()
{
    std::vector<int> rows;
    for (int r = 0; r < moves_->rowCount(); ++r)
        rows.push_back(r);
    undo(rows);
}

// Handles the window's keys by the widget that has them and returns true when a key is consumed.
// Any modifier except the keypad one passes the key on, so numpad Enter works but Shift+F2 does
// not.
bool TFmTransPlant::formKeyPress(QWidget* target, QKeyEvent* e)
{
    if (e->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (target == DtDate) {
        if (key == Qt::Key_F2 && dests_->rowCount() > 0) {
            DBGDest->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == EdNomer) {
        if (enter) {
            LoadSources();
            return true;
        }
        if (key == Qt::Key_F2) {
            // A picked trip only fills the number; Enter is still needed to load its sheets.
            const TPick p = Pick(TBook::Trip, dm_, this);
            if (p.key != 0)
                EdNomer->setText(dm_.TripNumber(p.key).trimmed());
            return true;
        }
        if (key == Qt::Key_F9) {
            DtDate->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    if (target == EdTarget && enter) {
        LoadTargets();
        return true;
    }
    if (target == EdSeat) {
        if (enter) {
            MoveToTypedSeat();
            return true;
        }
        if (key == Qt::Key_Escape) {
            EdSeat->setEnabled(false);
            PcPages->setCurrentIndex(0);
            DBGTicket->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
    // Enter on the search list takes the chosen row.
    if (isOn(DBGSearch, target) && enter) {
        ChooseSearchRow();
        return true;
    }
    if (isOn(DBGDest, target)) {
        switch (key) {
        case Qt::Key_F5: Search(); return true;
        case Qt::Key_F6:
            PcPages->setCurrentIndex(0);
            EdTarget->setFocus(Qt::OtherFocusReason);
            return true;
        case Qt::Key_F9: DtDate->setFocus(Qt::OtherFocusReason); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: DBGTicket->setFocus(Qt::OtherFocusReason); return true;
        default: return false;
        }
    }
    if (isOn(DBGTicket, target)) {
        switch (key) {
        case Qt::Key_F2: MoveCurrent(0); return true;
        case Qt::Key_F3: StartTypedSeat(); return true;
        case Qt::Key_F4: MoveAll(); return true;
        case Qt::Key_F5: DBGDest->setFocus(Qt::OtherFocusReason); return true;
        case Qt::Key_F6: ToggleMark(); return true;
        case Qt::Key_F7: MoveMarked(); return true;
        default: return false;
        }
    }
    // On the moves grid only F2 and F4 act; other keys fall through to the checks below.
    if (isOn(DBGTrans, target)) {
        if (key == Qt::Key_F2) {
            UndoCurrent();
            return true;
        }
        if (key == Qt::Key_F4) {
            UndoAll();
            return true;
        }
    }
    if (isOn(DBGSource, target) && enter) {
        DBGDest->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}
