/*
 * Carries out the ticket moves and undos declared in the header, each as one transaction on the
 * given connection, and also plans a run of moves and sizes the seat grid. MoveTicket and UndoMove
 * follow the same shape. Each opens a Transaction and a TLockWait bound, runs an UPDATE of TICKET
 * that matches only where the caller expects the ticket, writes or deletes the TRANSPLAN row, and
 * stores both sheets' counts through storeCounts. The ok flag, the error and the partial Result
 * then go to finish, which commits or rolls back and settles the outcome. Database errors are
 * sorted by their text through isSeatTaken and isUpdateConflict, and PlanMoves and SeatRows touch
 * no database.
 */
#include "dispatch/transplant_db.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

#include "db/lock_wait.h"
#include "db/procedures.h"
#include "db/sql.h"

Q_LOGGING_CATEGORY(lcTransplant, "dispatcher.transplant")

namespace transplant {
namespace {

// The trigger on TICKET refuses a seat another ticket holds with
// E_SEAT_TAKEN.
bool isSeatTaken(const QSqlError& e)
{
    // Both the driver's database text and Qt's own text are searched, so the marker is found
    // whichever of the two carries it.
    const QString t = e.databaseText() + QLatin1Char(' ') + e.text();
    // Matches either the trigger's exception name or the wording of its message.
    return t.contains(QLatin1String("E_SEAT_TAKEN")) || t.contains(QStringLiteral("уже занято"));
}

// Another transaction changed the row since this one began and committed.
bool isUpdateConflict(const QSqlError& e)
{
    // Uses the same combined text as isSeatTaken and matches the server's wording for a write to a
    // row that a concurrent, committed transaction changed.
    return (e.databaseText() + QLatin1Char(' ') + e.text()).contains(QLatin1String("update conflicts with concurrent update"));
}

// Both sheets' counts, lower key first (the order of every seat write).
bool storeCounts(const QSqlDatabase& db, int a, int b, QSqlError* err)
{
    // Sorting the keys fixes the call order: with a=12 and b=7, RetInfSeat(7) runs before
    // RetInfSeat(12), the same order a concurrent move 7→12 or 12→7 uses.
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    if (!proc::RetInfSeat(db, lo, true, err))
        return false;
    // When both keys are equal only one call is made; the second call's result counts as success
    // whenever it holds a value.
    return lo == hi || proc::RetInfSeat(db, hi, true, err).has_value();
}

// The single exit of every transaction path. It commits only when the caller's steps succeeded and
// the lock bound has not run out. Otherwise it rolls back: an expired bound gives Busy, an update
// conflict on a still-Failed result gives Busy too, an outcome the caller already chose (Gone,
// SeatTaken) is kept, and a plain Failed is logged and given failText. transplan is zeroed on
// every non-committed path, so a rolled-back move id never reaches the caller.
Result finish(Transaction& tx, TLockWait& bound, bool ok, const QSqlError& err, Result r, const QString& failText)
{
    if (ok && !bound.expired() && tx.commit()) {
        r.outcome = Outcome::Done;
        r.message.clear();
        return r;
    }
    // With ok true the step that failed was the commit itself, so its error is read from the
    // transaction; otherwise the error the caller collected is used.
    const QSqlError e = ok ? tx.lastError() : err;
    tx.rollback();
    if (bound.expired()) {
        r.outcome = Outcome::Busy;
        r.message = TLockWait::Message();
    } else if (r.outcome == Outcome::Failed && isUpdateConflict(e)) {
        // The stored counts of a sheet another workstation was writing:
        // nothing of this move stays, it may simply be tried again.
        r.outcome = Outcome::Busy;
        r.message = TLockWait::Message();
    } else if (r.outcome == Outcome::Failed) {
        qCWarning(lcTransplant).noquote() << "transfer failed:" << e.text();
        r.message = failText;
    }
    r.transplan = 0;
    return r;
}

} // namespace

Result MoveTicket(const QSqlDatabase& db, int ticket, int source, int oldSeat, int target, int newSeat)
{
    Result r;
    // The same sheet on both sides returns at once with the default Failed outcome, before any
    // transaction is opened.
    if (source == target) {
        r.message = QStringLiteral(" Совпадение ведомостей ");
        return r;
    }
    Transaction tx(db);
    TLockWait bound(db);
    QSqlError err;
    QSqlQuery q(db);
    // ok is threaded through every step: once it is false, each later exec is skipped by the &&
    // chain, and finish receives the first error.
    bool ok = tx.active();
    // The ticket moves only from where the dispatcher saw it: another
    // workstation may have moved or returned it meanwhile.
    ok = ok && exec(q,
                    QStringLiteral("UPDATE TICKET\n"
                                   "SET L_CRUISE_WORK = CRUISE_WORK,\n"
                                   "CRUISE_WORK = ?,\n"
                                   "SEAT = ?\n"
                                   "WHERE (TICKET = ?) AND (CRUISE_WORK = ?) AND (SEAT = ?)"
                                   " AND ((RET_TICKET = 0) OR (RET_TICKET IS NULL))"),
                    {target, newSeat, ticket, source, oldSeat}, &err);
    // A refusal by the TICKET trigger arrives here as a failed exec; passing ok=false to finish
    // forces the rollback and keeps SeatTaken.
    if (!ok && isSeatTaken(err)) {
        r.outcome = Outcome::SeatTaken;
        r.message = QStringLiteral(" Место %1 уже занято на другом рабочем месте. Билет не пересажен ").arg(newSeat);
        return finish(tx, bound, false, err, r, QString());
    }
    // Zero affected rows means the guarded WHERE found no unreturned ticket on that sheet and
    // seat, and a conflict error means another transaction changed the row; both are reported as
    // Gone.
    if ((!ok && isUpdateConflict(err)) || (ok && q.numRowsAffected() != 1)) {
        r.outcome = Outcome::Gone;
        r.message = QStringLiteral(" Билет с места %1 уже пересажен или возвращен на другом рабочем месте ").arg(oldSeat);
        return finish(tx, bound, false, err, r, QString());
    }
    ok = ok && exec(q,
                    QStringLiteral("INSERT INTO TRANSPLAN(TICKET,OLD_SEAT,NEW_SEAT,CRUISE_WORK,L_CRUISE_WORK)\n"
                                   "VALUES(?,?,?,?,?)\n"
                                   "RETURNING TRANSPLAN"),
                    {ticket, oldSeat, newSeat, target, source}, &err);
    // RETURNING yields the new TRANSPLAN key as a one-row result; if no row comes back, transplan
    // stays 0 while ok stays true.
    if (ok && q.next())
        r.transplan = q.value(0).toInt();
    // The query is cleared before storeCounts runs its own procedure calls on the same connection.
    q.clear();
    ok = ok && storeCounts(db, source, target, &err);
    return finish(tx, bound, ok, err, r, QStringLiteral(" Ошибка при переносе информации "));
}

Result UndoMove(const QSqlDatabase& db, int transplan)
{
    Result r;
    Transaction tx(db);
    TLockWait bound(db);
    QSqlError err;
    QSqlQuery q(db);
    bool ok = tx.active()
              && exec(q,
                      QStringLiteral("SELECT TICKET,OLD_SEAT,NEW_SEAT,CRUISE_WORK,L_CRUISE_WORK FROM TRANSPLAN\n"
                                     "WHERE TRANSPLAN = ?"),
                      {transplan}, &err);
    // A missing TRANSPLAN row means the move was already undone, so nothing is changed and the
    // result is Gone.
    if (ok && !q.next()) {
        r.outcome = Outcome::Gone;
        r.message = QStringLiteral(" Пересадка уже отменена на другом рабочем месте ");
        return finish(tx, bound, false, err, r, QString());
    }
    // When ok is false these values default to 0; they are never used, because every later step is
    // skipped.
    const int ticket = ok ? q.value(0).toInt() : 0;
    const int oldSeat = ok ? q.value(1).toInt() : 0;
    const int newSeat = ok ? q.value(2).toInt() : 0;
    const int target = ok ? q.value(3).toInt() : 0;
    const int source = ok ? q.value(4).toInt() : 0;
    q.clear();
    // Back to the sheet and seat the move row recorded, and only from where
    // the move put the ticket. L_CRUISE_WORK goes back to where an earlier
    // move still on record brought it from, else NULL ("not moved").
    ok = ok && exec(q,
                    QStringLiteral("UPDATE TICKET\n"
                                   "SET CRUISE_WORK = ?,\n"
                                   "L_CRUISE_WORK = (SELECT FIRST 1 P.L_CRUISE_WORK FROM TRANSPLAN P\n"
                                   " WHERE (P.TICKET = ?) AND (P.CRUISE_WORK = ?) AND (P.TRANSPLAN <> ?)\n"
                                   " ORDER BY P.TRANSPLAN DESC),\n"
                                   "SEAT = ?\n"
                                   "WHERE (TICKET = ?) AND (CRUISE_WORK = ?) AND (SEAT = ?)"),
                    {source, ticket, source, transplan, oldSeat, ticket, target, newSeat}, &err);
    if (!ok && isSeatTaken(err)) {
        r.outcome = Outcome::SeatTaken;
        r.message = QStringLiteral(" Место %1 ведомости %2 занято. Пересадка билета не отменена ").arg(oldSeat).arg(source);
        return finish(tx, bound, false, err, r, QString());
    }
    if ((!ok && isUpdateConflict(err)) || (ok && q.numRowsAffected() != 1)) {
        r.outcome = Outcome::Gone;
        r.message = QStringLiteral(" Билет уже не на месте %1 ведомости %2. Пересадка не отменена ").arg(newSeat).arg(target);
        return finish(tx, bound, false, err, r, QString());
    }
    // The move row is deleted only after the ticket was put back, inside the same transaction, so
    // a failed undo leaves the record of the move in place.
    ok = ok && exec(q, QStringLiteral("DELETE FROM TRANSPLAN\nWHERE TRANSPLAN = ?"), {transplan}, &err);
    ok = ok && storeCounts(db, source, target, &err);
    return finish(tx, bound, ok, err, r, QStringLiteral("Ошибка при отмене пересадки "));
}

// Walks the tickets once and hands out free seats in list order, stopping as soon as the free
// seats run out, so later tickets appear in neither the moves nor the skip lists. For example,
// tickets on seats 3, 5 and 8 with free seats {40, 41}, no marked list and every destination
// served give 3→40 and 5→41, and seat 8 is listed nowhere.
Plan PlanMoves(const std::vector<Ticket>& tickets, const std::vector<int>& freeSeats,
               const std::function<bool(int destination)>& targetServes, const std::vector<int>* marked)
{
    Plan plan;
    size_t next = 0;
    for (const Ticket& t : tickets) {
        if (next >= freeSeats.size())
            break;
        // A null marked pointer makes every ticket a candidate; a non-null but empty list takes
        // none, because no seat is found in it.
        if (marked) {
            if (std::find(marked->begin(), marked->end(), t.seat) == marked->end())
                continue;
            // The moved-before check applies only to a marked run.
            if (t.movedBefore) {
                plan.skippedMoved.push_back(t.seat);
                continue;
            }
        }
        // A skipped ticket does not use up a free seat.
        if (!targetServes(t.destination)) {
            plan.skippedNoStop.push_back(t.seat);
            continue;
        }
        plan.moves.push_back({t.ticket, t.seat, freeSeats[next++]});
    }
    return plan;
}

int SeatRows(int seatCount)
{
    // Rounds up to whole rows of 20: 41 seats gives (41+19)/20 = 3 rows, and a count of zero or
    // below gives 0.
    return seatCount <= 0 ? 0 : (seatCount + 19) / 20;
}

} // namespace transplant
