#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

// Moving sold tickets from one trip sheet to another, and undoing such
// moves. Each move and each undo is one short transaction of its own on the
// given connection: the ticket, its row in TRANSPLAN and the stored seat
// counts of both sheets change together or not at all, so a passenger is
// never lost or doubled, whatever another workstation does meanwhile.
//
// Seats: the ticket's seat holds (SEAT_HOLD, written by the trigger on
// TICKET) follow the one UPDATE of the ticket; a seat another workstation
// holds refuses the move whole. A transaction takes one new seat only, and
// the stored counts of the two sheets are written last, lower sheet key
// first, so two workstations never wait on each other in a cycle; the wait
// is bounded all the same (TLockWait).
namespace transplant {

enum class Outcome {
    Done,      // committed
    Gone,      // the ticket is no longer where the caller saw it (moved, returned, undone elsewhere)
    SeatTaken, // the new seat is held by another ticket
    Busy,      // waited too long for another workstation
    Failed     // any other database error
};

struct Result {
    Outcome outcome = Outcome::Failed;
    QString message;   // what the dispatcher reads when not Done
    int transplan = 0; // the TRANSPLAN row written by a move
};

// Moves `ticket`, which the caller saw on sheet `source`, seat `oldSeat`, to
// sheet `target`, seat `newSeat`; records the move and stores both sheets'
// seat counts.
Result MoveTicket(const QSqlDatabase& db, int ticket, int source, int oldSeat, int target, int newSeat);

// Undoes move `transplan`: the ticket goes back to the sheet and seat the
// move row recorded, provided it still sits where the move put it and its old
// seat is free; the move row is deleted and both sheets' counts stored.
// L_CRUISE_WORK of the ticket becomes NULL ("not moved"), or the source of an
// earlier move onto the sheet it returns to that is still on record.
Result UndoMove(const QSqlDatabase& db, int transplan);

// A ticket of the source sheet as the screen lists it.
struct Ticket {
    int ticket = 0;
    int seat = 0;
    int destination = 0;
    bool movedBefore = false;   // RL_CRUISE_WORK neither NULL nor 0
};

struct Planned {
    int ticket = 0;
    int oldSeat = 0;
    int newSeat = 0;
};

struct Plan {
    std::vector<Planned> moves;
    std::vector<int> skippedNoStop;   // seats of tickets whose destination the target does not serve
    std::vector<int> skippedMoved;    // seats of marked tickets moved before (F7 only)
};

// Which ticket goes to which free seat in a run (F4 all, F7 marked): tickets
// in the order given (seat order), free seats in list order, until the seats
// run out. With `marked` non-empty only tickets on those seats are taken, and
// only those never moved before.
Plan PlanMoves(const std::vector<Ticket>& tickets, const std::vector<int>& freeSeats,
               const std::function<bool(int destination)>& targetServes, const std::vector<int>* marked);

// The seat grid of the seat view: 20 seats a row, seat s in row (s-1)/20,
// column (s-1)%20; rows as many as the seat count needs.
int SeatRows(int seatCount);
inline int SeatRow(int seat) { return (seat - 1) / 20; }
inline int SeatColumn(int seat) { return (seat - 1) % 20; }

} // namespace transplant
