#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <vector>

class TDmSt;

// Which seats of a trip sheet this station may give out to a passenger bound
// for one destination. Built step by step by the seat-reservation screen:
//   ResetSeatSets(); LoadStopReservations(trip, destination);
//   LoadAllowedSeats(trip); ExcludeSeats(first, last, count, length);
//   AddExcluded(...) per ticket of the sheet; AddReservedBefore(); BuildFreeAfter();
// then IsSeatUnavailable / SeatLabel per seat. The sets are plain lists of
// any length: a sheet may have any number of seats.
class TSeatSets {
public:
    struct Excluded {
        int seat = 0;
        int code = 0;      // reservation kind of the ticket holding it; 0 for seats excluded by rule
        int blocked = 0;   // 1 for a blocked seat
    };

    explicit TSeatSets(TDmSt& dm);

    void ResetSeatSets();
    // ORD of the trip's stop at the station; 0 when it has none.
    int StopOrder(int trip, int station) const;
    // Seats held at the stops before the destination (not sold to it) and
    // from the destination on (free up to it).
    bool LoadStopReservations(int trip, int destination);
    // The seats this station sells (CRUISE_SEAT); none listed: every seat.
    void LoadAllowedSeats(int trip);
    // Seat 3 on a trip longer than DISTANCE_SEAT km; the seats below the
    // first and above the last sellable seat.
    void ExcludeSeats(int firstSeat, int lastSeat, int seatCount, double tripLength);
    void AddExcluded(int seat, int code, int blocked);
    void AddReservedBefore();
    void BuildFreeAfter();

    bool IsSeatUnavailable(int seat, int freeExtraSeats) const;
    // "#" not sold here, the number when free, "  " taken, "*" reserved.
    QString SeatLabel(int seat) const;

    const std::vector<int>& AllowedSeats() const { return allowed_; }
    const std::vector<Excluded>& ExcludedSeats() const { return excluded_; }
    const std::vector<int>& FreeAfterSeats() const { return freeAfter_; }
    const std::vector<int>& ReservedBefore() const { return reservedBefore_; }
    const std::vector<int>& ReservedAfter() const { return reservedAfter_; }

private:
    bool isAllowed(int seat) const;
    const Excluded* findExcluded(int seat) const;

    TDmSt& dm_;
    std::vector<int> allowed_;
    std::vector<Excluded> excluded_;
    std::vector<int> freeAfter_;
    std::vector<int> reservedBefore_;
    std::vector<int> reservedAfter_;
};

// The occupied and free seats of one trip sheet, and the re-seating of
// passengers whose seats lie above a reduced seat count. The lists are sized
// by the sheet: any number of seats.
class TSeatPicture {
public:
    struct Busy {
        int seat = 0;
        int prevTicket = 0;  // reservation kind of the ticket; 0 for a sale or a seat busy by rule
        int blocked = 0;     // 1 when the ticket's BLK is set
    };
    struct Reservation {
        int seat = 0;
        int prevTicket = 0;
        int rank = 0;        // 10 standing, 9 released an hour before departure, 1 other kinds
        int ticket = 0;
    };

    explicit TSeatPicture(TDmSt& dm);

    // Seats 1..seatCount (0: the sheet's own count).
    bool BuildSeatPicture(int sheet, int seatCount);
    // Re-seats the passengers above seat n: onto the highest free seats
    // (receiptsOnly) as blocked seats, else onto reservations, which are used
    // up. Commits, reports "Заблокировано n мест " (or rolls back and reports
    // " Ошибка при блокировке мест "); returns the tickets left unmoved.
    int MoveSeatsAbove(int sheet, int n, bool receiptsOnly);
    // The seats of the passengers above seat n whom MoveSeatsAbove would leave
    // where they are, for want of a free seat or a reservation below n+1;
    // ascending, empty when every one of them can be re-seated. Reads only.
    std::vector<int> SeatsThatCannotMove(int sheet, int n, bool receiptsOnly, QSqlError* error = nullptr);
    // A blocked-seat ticket on `seat` for the passenger of `formerSeat`; in
    // the caller's Transaction.
    bool BlockSeat(int sheet, int seat, int formerSeat, QSqlError* error = nullptr);
    // The picture for a passenger transfer: every live ticket is busy, no
    // reservation list.
    bool BuildTransferPicture(int sheet);

    // The number when free, "  " busy by rule or sold, "*" reserved.
    QString PictureLabel(int seat) const;
    bool IsFreeInPicture(int seat) const;

    int Limit() const { return limit_; }
    const std::vector<Busy>& BusySeats() const { return busy_; }
    const std::vector<Reservation>& Reservations() const { return reservations_; }
    const std::vector<int>& FreeSeats() const { return free_; }

private:
    void clear();
    void busyRange(int from, int to);
    void fillFree();
    bool build(const QSqlDatabase& db, int sheet, int seatCount, QSqlError* error);

    TDmSt& dm_;
    int limit_ = 0;
    std::vector<Busy> busy_;
    std::vector<Reservation> reservations_;
    std::vector<int> free_;
};
