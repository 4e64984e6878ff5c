/*
 * Works out which seats of a trip sheet can be given out, and re-seats passengers when a sheet's
 * seat count is cut. TSeatSets builds its lists step by step for one destination: allowed seats,
 * seats excluded by rule or by tickets, and reservations before and after the destination's stop.
 * It then labels each seat from those lists. TSeatPicture reads a sheet's tickets into busy seats,
 * ranked reservations and the free seats left up to a limit. MoveSeatsAbove plans and writes the
 * passengers' moves from that picture inside one bounded transaction.
 */
#include "app/seats.h"

#include "app/dmst.h"
#include "db/lock_wait.h"
#include "db/procedures.h"
#include "db/sql.h"
#include "app/messages.h"

#include <QLoggingCategory>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSeats, "dispatcher.seats")

namespace {

// Seat 3 (beside the driver) is not given out on trips longer than the
// settings' DISTANCE_SEAT km; an unset limit sets no such rule.
bool seatThreeBarred(const TDmSt& dm, double tripLength)
{
    const SettingsRecord& s = dm.QSetting();
    // With a limit of 300, a 350 km trip bars seat 3, while a trip of exactly 300 km leaves it
    // open.
    return !s.isNull(Setting::DISTANCE_SEAT) && s.integer(Setting::DISTANCE_SEAT) < tripLength;
}

template <typename C>
bool contains(const C& c, int seat)
{
    return std::find(c.begin(), c.end(), seat) != c.end();
}

} // namespace

// --- seat sets ----------------------------------------------------------------

TSeatSets::TSeatSets(TDmSt& dm) : dm_(dm) {}

void TSeatSets::ResetSeatSets()
{
    // All five lists are cleared because every build step only appends; without this, a second
    // build would mix in the previous trip's seats.
    allowed_.clear();
    excluded_.clear();
    freeAfter_.clear();
    reservedBefore_.clear();
    reservedAfter_.clear();
}

int TSeatSets::StopOrder(int trip, int station) const
{
    // Returns 0 when the trip has no stop at the station; LoadStopReservations then asks for stops
    // up to order -1.
    return scalar(dm_.DbReadTrans(),
                  QStringLiteral("SELECT ORD FROM STAY\nWHERE (CRUISE = %1) AND (STATION = %2)").arg(trip).arg(station),
                  {}, 0)
        .toInt();
}

bool TSeatSets::LoadStopReservations(int trip, int destination)
{
    const int k = StopOrder(trip, destination);
    // For a destination at order 4, reservations before cover stops up to 3 and reservations after
    // cover stops from 4 on. Both calls always run, and the result is true only if both succeed.
    const bool before = proc::CruiseTimeBronSeat(dm_.DbReadTrans(), trip, k - 1, &reservedBefore_);
    const bool after = proc::CruiseTimeBronSeatAfter(dm_.DbReadTrans(), trip, k, &reservedAfter_);
    return before && after;
}

void TSeatSets::LoadAllowedSeats(int trip)
{
    QSqlQuery q(dm_.DbReadTrans());
    // A failed query leaves allowed_ unchanged; if it is still empty, every seat counts as
    // allowed.
    if (!exec(q, QStringLiteral("SELECT IN_SEAT,OUT_SEAT FROM CRUISE_SEAT\nWHERE CRUISE = %1").arg(trip)))
        return;
    while (q.next()) {
        // A row without IN_SEAT is skipped, and one with only IN_SEAT adds that seat. IN_SEAT 5
        // with OUT_SEAT 8 adds 5, 6, 7 and 8, while an OUT_SEAT below IN_SEAT adds nothing.
        if (q.value(0).isNull())
            continue;
        const int in = q.value(0).toInt();
        if (q.value(1).isNull()) {
            allowed_.push_back(in);
            continue;
        }
        for (int seat = in, out = q.value(1).toInt(); seat <= out; ++seat)
            allowed_.push_back(seat);
    }
}

void TSeatSets::ExcludeSeats(int firstSeat, int lastSeat, int seatCount, double tripLength)
{
    // Seats excluded by rule carry code 0, so SeatLabel shows them as taken, not reserved.
    if (seatThreeBarred(dm_, tripLength))
        AddExcluded(3, 0, 0);
    // With firstSeat 4 and lastSeat 40 on a 45-seat sheet, seats 1 to 3 and 41 to 45 are excluded.
    // A bound of 0 leaves that side open.
    if (firstSeat > 1)
        for (int seat = 1; seat < firstSeat; ++seat)
            AddExcluded(seat, 0, 0);
    if (lastSeat > 0)
        for (int seat = lastSeat + 1; seat <= seatCount; ++seat)
            AddExcluded(seat, 0, 0);
}

void TSeatSets::AddExcluded(int seat, int code, int blocked)
{
    // There is no duplicate check here: a seat may be listed twice, and findExcluded returns its
    // first entry.
    excluded_.push_back({seat, code, blocked});
}

void TSeatSets::AddReservedBefore()
{
    // A seat held before the destination is excluded only if it is not already listed, so an
    // existing entry keeps its code.
    for (int seat : reservedBefore_)
        if (!findExcluded(seat))
            AddExcluded(seat, 0, 0);
}

void TSeatSets::BuildFreeAfter()
{
    // The check uses the excluded list as it stands, so this must run after every AddExcluded call
    // and after AddReservedBefore.
    for (int seat : reservedAfter_)
        if (!findExcluded(seat))
            freeAfter_.push_back(seat);
}

bool TSeatSets::isAllowed(int seat) const
{
    // An empty allowed list means the station sells every seat.
    return allowed_.empty() || contains(allowed_, seat);
}

const TSeatSets::Excluded* TSeatSets::findExcluded(int seat) const
{
    const auto it = std::find_if(excluded_.begin(), excluded_.end(), [seat](const Excluded& e) { return e.seat == seat; });
    return it == excluded_.end() ? nullptr : &*it;
}

bool TSeatSets::IsSeatUnavailable(int seat, int freeExtraSeats) const
{
    // Seat 0 is available while freeExtraSeats is above zero, whatever the lists hold; otherwise
    // it is judged like any other seat.
    if (seat == 0 && freeExtraSeats > 0)
        return false;
    return !isAllowed(seat) || findExcluded(seat) != nullptr;
}

QString TSeatSets::SeatLabel(int seat) const
{
    if (!isAllowed(seat))
        return QStringLiteral("#");
    const Excluded* e = findExcluded(seat);
    // A free-after seat shows its number even when excluded, so it reads as free up to the
    // destination.
    if (contains(freeAfter_, seat) || !e)
        return QString::number(seat);
    // An excluded seat with code below 1, such as one excluded by rule, shows as taken; code 1 or
    // more shows as reserved.
    return e->code < 1 ? QStringLiteral("  ") : QStringLiteral("*");
}

// --- seat picture ---------------------------------------------------------------

TSeatPicture::TSeatPicture(TDmSt& dm) : dm_(dm) {}

void TSeatPicture::clear()
{
    // The limit is reset with the lists, so a build that fails on its first query leaves an empty
    // picture with no free seats.
    limit_ = 0;
    busy_.clear();
    reservations_.clear();
    free_.clear();
}

void TSeatPicture::busyRange(int from, int to)
{
    // Seats busy by rule get prevTicket 0, so PictureLabel shows them as taken. When from is above
    // to, nothing is added.
    for (int seat = from; seat <= to; ++seat)
        busy_.push_back({seat, 0, 0});
}

void TSeatPicture::fillFree()
{
    // Each busy seat within 1..limit_ is marked once, so out-of-range and repeated entries do no
    // harm. The rest are collected in ascending order, which IsFreeInPicture's binary search
    // relies on. A negative limit gives an empty list.
    std::vector<char> taken(std::max(limit_, 0) + 1, 0);
    for (const Busy& b : busy_)
        if (b.seat >= 1 && b.seat <= limit_)
            taken[b.seat] = 1;
    for (int seat = 1; seat <= limit_; ++seat)
        if (!taken[seat])
            free_.push_back(seat);
}

bool TSeatPicture::BuildSeatPicture(int sheet, int seatCount)
{
    // Reads through the read connection, and any SQL error is dropped.
    return build(dm_.DbReadTrans(), sheet, seatCount, nullptr);
}

bool TSeatPicture::build(const QSqlDatabase& db, int sheet, int seatCount, QSqlError* error)
{
    clear();
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("SELECT CRUISE,SEAT FROM CRUISE_WORK\nWHERE CRUISE_WORK = %1").arg(sheet), {}, error)
        || !q.next())
        return false;
    const int trip = q.value(0).toInt();
    // A seatCount of 0 falls back to the sheet's own SEAT count. Any other value, such as
    // MoveSeatsAbove's n, caps the picture at that seat.
    limit_ = seatCount != 0 ? seatCount : q.value(1).toInt();
    q.clear();

    // The seat 3 rule here uses the trip's length from 0 to its last station.
    if (seatThreeBarred(dm_, dm_.TripLength(trip, 0, dm_.LastStation(trip))))
        busy_.push_back({3, 0, 0});

    const TSeatRange range = dm_.TripSeatRange(trip);
    // Seats below the trip's first sellable seat and above its last one, up to the limit, are
    // busy. A bound of 0 leaves that side open.
    if (range.first > 0)
        busyRange(1, range.first - 1);
    if (range.last > 0)
        busyRange(range.last + 1, limit_);

    // Released reservations hold negative seats, which pass SEAT <> 0 and enter busy_, but
    // fillFree ignores them because they lie outside 1..limit_.
    if (!exec(q, QStringLiteral("SELECT SEAT,PREV_TICKET,BLK,TICKET FROM TICKET\n"
                                "WHERE (CRUISE_WORK = %1)"
                                " AND ((RET_TICKET = 0) OR (RET_TICKET IS NULL))"
                                " AND (SEAT <> 0)"
                                " AND (SEAT <= %2)\n"
                                "ORDER BY SEAT")
                     .arg(sheet)
                     .arg(limit_),
              {}, error))
        return false;
    while (q.next()) {
        const int seat = q.value(0).toInt();
        const int prev = q.value(1).toInt();
        const QString blk = q.value(2).toString();
        // A BLK that is empty or 'F' means not blocked. Any other value, such as the 'T' written
        // by MoveSeatsAbove, blocks the seat and keeps it off the reservation list.
        const bool blocked = !blk.isEmpty() && blk != QLatin1String("F");
        busy_.push_back({seat, prev, blocked ? 1 : 0});
        if (prev > 0 && !blocked) {
            // Kind 5 gets rank 10, kind 1 gets rank 9, and all other kinds get 1. The stable sort
            // keeps seat order within a rank, so taking from the back uses kind 5 first, then kind
            // 1, then the rest, each group from its highest seat down.
            const int rank = prev == 1 ? 9 : prev == 5 ? 10 : 1;
            reservations_.push_back({seat, prev, rank, q.value(3).toInt()});
        }
    }
    std::stable_sort(reservations_.begin(), reservations_.end(),
                     [](const Reservation& a, const Reservation& b) { return a.rank < b.rank; });
    fillFree();
    return true;
}

bool TSeatPicture::BlockSeat(int sheet, int seat, int formerSeat, QSqlError* error)
{
    // Writes on the short-write connection, so it joins whatever transaction the caller has open
    // there.
    return proc::InsTicketBlk(dm_.DbFastTrans(), sheet, seat, dm_.StaffId, formerSeat, error);
}

namespace {

// The tickets MoveSeatsAbove re-seats: live, not blocked, on a seat above n,
// not moved before.
QString movableAbove(int sheet, int n, bool receiptsOnly)
{
    // Returned tickets, blocked tickets and tickets with DOP_SEAT already set are left out, so a
    // ticket moved once is not picked again. receiptsOnly further keeps only tickets with a
    // positive CHECK_INF.
    QString filter = QStringLiteral("WHERE ((RET_TICKET = 0) OR (RET_TICKET IS NULL)) AND ((BLK IS NULL) OR (BLK = 'F'))"
                                    " AND (SEAT IS NOT NULL) AND (CRUISE_WORK = %1)"
                                    " AND (SEAT > %2)"
                                    " AND ((DOP_SEAT = 0) OR (DOP_SEAT IS NULL))")
                         .arg(sheet)
                         .arg(n);
    if (receiptsOnly)
        filter += QStringLiteral(" AND ((CHECK_INF > 0) AND (CHECK_INF IS NOT NULL))");
    return filter;
}

}  // namespace

std::vector<int> TSeatPicture::SeatsThatCannotMove(int sheet, int n, bool receiptsOnly, QSqlError* error)
{
    const QSqlDatabase db = dm_.DbReadTrans();
    std::vector<int> seats;
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("SELECT SEAT FROM TICKET\n") + movableAbove(sheet, n, receiptsOnly)
                     + QStringLiteral("\nORDER BY SEAT"),
              {}, error))
        return seats;
    while (q.next())
        seats.push_back(q.value(0).toInt());
    q.clear();
    // With no movable ticket, the empty list is returned. If the picture cannot be built, every
    // seat above n is returned.
    if (seats.empty() || !build(db, sheet, n, error))
        return seats;
    // The moves take a free seat first (receipts only), then a reservation,
    // in the order of the seats: the last ones find no room.
    const size_t room = (receiptsOnly ? free_.size() : 0) + reservations_.size();
    seats.erase(seats.begin(), seats.begin() + std::min(room, seats.size()));
    return seats;
}

int TSeatPicture::MoveSeatsAbove(int sheet, int n, bool receiptsOnly)
{
    QString filter = QStringLiteral("WHERE ((RET_TICKET = 0) OR (RET_TICKET IS NULL)) AND ((BLK IS NULL) OR (BLK = 'F'))"
                                    " AND (SEAT IS NOT NULL) AND (CRUISE_WORK = %1)"
                                    " AND (SEAT > %2)"
                                    " AND ((DOP_SEAT = 0) OR (DOP_SEAT IS NULL))")
                         .arg(sheet)
                         .arg(n);
    if (receiptsOnly)
        filter += QStringLiteral(" AND ((CHECK_INF > 0) AND (CHECK_INF IS NOT NULL))");

    const QSqlDatabase db = dm_.DbFastTrans();
    QSqlError err;
    int count = 0;
    int moved = 0;
    bool ok = false;
    bool expired = false;
    {
        // The counts, the picture and the moves in one snapshot, waiting for
        // other workstations no longer than the bound.
        Transaction tx(db);
        TLockWait bound(db);
        QSqlQuery q(db);
        // ok chains every step. Once a step fails, the later ones are skipped and the transaction
        // is never committed.
        ok = tx.active() && exec(q, QStringLiteral("SELECT COUNT(*) FROM TICKET\n") + filter, {}, &err) && q.next();
        if (ok)
            count = q.value(0).toInt();
        q.clear();
        // With nothing above n, returns 0 without writing anything or showing a message.
        if (ok && count == 0)
            return 0;
        ok = ok && build(db, sheet, n, &err);
        // With no free seat and no reservation, every ticket stays where it is, so the full count
        // is returned with no message.
        if (ok && free_.empty() && reservations_.empty())
            return count;

        struct Passenger {
            int seat, ticket;
        };
        std::vector<Passenger> passengers;
        ok = ok && exec(q, QStringLiteral("SELECT SEAT,TICKET FROM TICKET\n") + filter + QStringLiteral("\nORDER BY SEAT"),
                        {}, &err);
        while (ok && q.next())
            passengers.push_back({q.value(0).toInt(), q.value(1).toInt()});
        q.clear();

        // The plan first, as it always was: passengers in seat order take the
        // highest free seats (receipts only), then the reservations of the
        // highest rank. Then the writes, in the global order of seat writes
        // (db/README.md): the new blocked seats by seat, then the rows of
        // TICKET by the seat they hold.
        struct Step {
            int seat;      // the seat whose TICKET row is written
            int ticket;
            bool block;    // the row becomes a blocked seat
            int dopSeat;   // DOP_SEAT written
        };
        std::vector<std::pair<int, int>> blocks;  // free seat taken, former seat
        std::vector<Step> updates;
        std::vector<int> freeLeft = free_;             // ascending: the highest is at the back
        std::vector<Reservation> reserved = reservations_;  // by rank: the highest is at the back
        // While receiptsOnly holds and free seats remain, a passenger takes the highest free seat;
        // otherwise the passenger takes the back reservation. With neither left, the passenger is
        // not counted as moved.
        for (const Passenger& p : passengers) {
            if (!freeLeft.empty() && receiptsOnly) {
                // The ticket records where its passenger went, as a ticket
                // moved onto a reservation does, so it is not moved twice.
                const int seat = freeLeft.back();
                freeLeft.pop_back();
                blocks.push_back({seat, p.seat});
                updates.push_back({p.seat, p.ticket, false, seat});
            } else if (!reserved.empty()) {
                const Reservation r = reserved.back();
                reserved.pop_back();
                // A passenger on 42 taking a reservation on 7 works like this: the ticket on 7
                // gets BLK 'T' and DOP_SEAT 42, and the ticket on 42 gets DOP_SEAT 7.
                updates.push_back({r.seat, r.ticket, true, p.seat});
                updates.push_back({p.seat, p.ticket, false, r.seat});
            } else {
                continue;
            }
            ++moved;
        }
        std::sort(blocks.begin(), blocks.end());
        std::stable_sort(updates.begin(), updates.end(), [](const Step& a, const Step& b) { return a.seat < b.seat; });
        for (const auto& [seat, former] : blocks)
            if (ok)
                ok = BlockSeat(sheet, seat, former, &err);
        for (const Step& u : updates) {
            // Once ok is false, the remaining steps write nothing, but the loop still runs to its
            // end.
            TStatement step(db);
            if (ok)
                ok = exec(step,
                          u.block ? QStringLiteral("UPDATE TICKET\nSET BLK = 'T',DOP_SEAT = ?\nWHERE TICKET = ?")
                                  : QStringLiteral("UPDATE TICKET\nSET DOP_SEAT = ?\nWHERE TICKET = ?"),
                          {u.dopSeat, u.ticket}, &err);
        }
        // The bound is checked before commit, so an expired wait discards all the writes and shows
        // the lock-wait message.
        expired = bound.expired();
        ok = ok && !expired;
        if (ok && !tx.commit()) {
            ok = false;
            err = tx.lastError();
        }
    }
    if (!ok) {
        // Nothing of the run stays: every passenger is still above n.
        qCWarning(lcSeats).noquote() << "seats of sheet" << sheet << "not moved:" << err.text();
        Messages::Show(expired ? TLockWait::Message() : QStringLiteral(" Ошибка при блокировке мест "));
        return count;
    }
    Messages::Show(QStringLiteral("Заблокировано %1 мест ").arg(moved));
    // Returns the tickets still above n: a count of 6 with 4 moved leaves 2.
    return count - moved;
}

bool TSeatPicture::BuildTransferPicture(int sheet)
{
    clear();
    const QSqlDatabase db = dm_.DbReadTrans();
    QSqlQuery q(db);
    // Has no error out-parameter, so a failed query or a missing sheet only returns false.
    if (!exec(q, QStringLiteral("SELECT CRUISE,SEAT FROM CRUISE_WORK\nWHERE CRUISE_WORK = %1").arg(sheet)) || !q.next())
        return false;
    const int trip = q.value(0).toInt();
    const int sheetSeats = q.value(1).toInt();
    q.clear();

    if (!exec(q, QStringLiteral("SELECT * FROM INF_CRUISE\nWHERE RCRUISE = %1").arg(trip)) || !q.next())
        return false;
    // The seat bounds, and the stretch measured for seat 3's rule, come from the trip's INF_CRUISE
    // row.
    const int tripSeats = q.value(QStringLiteral("RSEAT")).toInt();
    const int inSeat = q.value(QStringLiteral("RIN_SEAT")).toInt();
    const int outSeat = q.value(QStringLiteral("ROUT_SEAT")).toInt();
    const int first = q.value(QStringLiteral("RFIRST")).toInt();
    const int last = q.value(QStringLiteral("RLAST")).toInt();
    q.clear();
    // The sheet's own seat count wins when it is above 0; otherwise the trip's RSEAT is used.
    limit_ = sheetSeats > 0 ? sheetSeats : tripSeats;

    if (seatThreeBarred(dm_, dm_.TripLength(trip, first, last)))
        busy_.push_back({3, 0, 0});
    if (inSeat > 0)
        busyRange(1, inSeat - 1);
    if (outSeat > 0)
        busyRange(outSeat + 1, limit_);

    // Unlike build, this applies no limit, no BLK check and no reservation list: every live ticket
    // on a positive seat is busy, whatever its reservation kind.
    if (!exec(q, QStringLiteral("SELECT SEAT,PREV_TICKET FROM TICKET\n"
                                "WHERE (CRUISE_WORK = %1)"
                                " AND ((RET_TICKET = 0) OR (RET_TICKET IS NULL))\n"
                                "ORDER BY SEAT")
                     .arg(sheet)))
        return false;
    while (q.next()) {
        // Rows without a seat and released reservations hold no seat.
        const int seat = q.value(0).toInt();
        if (seat > 0)
            busy_.push_back({seat, q.value(1).toInt(), 0});
    }
    fillFree();
    return true;
}

QString TSeatPicture::PictureLabel(int seat) const
{
    const auto it = std::find_if(busy_.begin(), busy_.end(), [seat](const Busy& b) { return b.seat == seat; });
    if (it == busy_.end())
        return QString::number(seat);
    // Only the first busy entry for the seat counts. A seat busy by rule or sold shows blank, and
    // a reservation kind of 1 or more shows "*".
    return it->prevTicket < 1 ? QStringLiteral("  ") : QStringLiteral("*");
}

bool TSeatPicture::IsFreeInPicture(int seat) const
{
    // Relies on free_ being ascending, as fillFree builds it. Before any build the list is empty,
    // so every seat reads as not free.
    return std::binary_search(free_.begin(), free_.end(), seat);
}
