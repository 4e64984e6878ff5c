#pragma once

#include <QDateTime>
#include <QSqlError>
#include <QString>

class QObject;
class TDmSt;

// Seat reservations (TICKET rows with PREV_TICKET above 0) and their release.
// A released reservation keeps its row: its SEAT becomes -500 - seat, and a
// REPORT_ER row of KOD 1 ("Место N") records who released it.

enum class TReleaseResult {
    Released,
    AlreadyReleased,   // another workstation (or its rule) released it first
    Failed,            // rolled back; *error says why
};

// Releases one reservation (the dispatcher's F2): seat out of range, the log
// row with this workstation's staff key and cash desk, the sheet's counts
// stored again; one transaction, committed or rolled back whole.
TReleaseResult ReleaseReservation(TDmSt& dm, int ticket, QSqlError* error = nullptr);

// Releases every reservation whose release rule has come due at `now`
// (procedure RELEASE_EXPIRED_PREV: rule 1 one hour before departure, 2
// fifteen minutes before, 4 one day before, 6 at the midnight that starts the
// departure day, 3 never), exactly as ReleaseReservation does. One
// transaction; two workstations running it at once never release a seat
// twice (the later one is refused and rolls back). How many were released,
// -1 on failure (nothing changed). Does nothing (returns 0) while another
// short write of this workstation is open.
int ReleaseExpiredReservations(TDmSt& dm, const QDateTime& now, QSqlError* error = nullptr);

// Runs ReleaseExpiredReservations on the workstation clock every
// `intervalMs` while `owner` lives; failures are only logged.
void StartReservationExpiry(TDmSt& dm, QObject* owner, int intervalMs = 60000);
