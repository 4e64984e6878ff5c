#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// One wrapper per stored procedure the program calls: the inputs bound, the
// outputs handed back as values. Each runs on the connection (and so in the
// transaction) it is given; a failure leaves the database client's error in
// *error when one is asked for. Procedures that feed a list open the caller's
// query on their rows, so that the list is still read in one statement.
namespace proc {

// RET_INF_VIEW: whether `trip` runs on `date` (RRET: 0 no, otherwise how).
std::optional<int> RetInfView(const QSqlDatabase& db, int trip, const QDate& date, QSqlError* error = nullptr);

// DT_IN_SEASON: -1 the trip is not seasonal, 0 `date` is outside its season,
// 1 inside.
std::optional<int> DtInSeason(const QSqlDatabase& db, int trip, const QDate& date, QSqlError* error = nullptr);

// CLEAR_INF: the schedule's stale dated rows removed; how many rows went.
std::optional<int> ClearInf(const QSqlDatabase& db, QSqlError* error = nullptr);

// INS_CRUISE_WORK: a new trip sheet; its key (RCRUISE_WORK).
struct TNewSheet {
    int trip = 0;
    QDate date;
    QVariant busModel;   // MARK_BUS of the trip, may be null
    int seats = 0;
    QVariant carrier;    // may be null
};
std::optional<int> InsCruiseWork(const QSqlDatabase& db, const TNewSheet& sheet, QSqlError* error = nullptr);

// CREATE_CRUISE_WORKS: makes the missing sheets of `trip` (of every trip when
// `trip` is 0) for `days` days from `first`, with their standing
// reservations, and removes the sheets without tickets of the days a trip
// does not run on. One call in the caller's transaction.
struct TSheetsMade {
    int made = 0;
    int removed = 0;
};
std::optional<TSheetsMade> CreateCruiseWorks(const QSqlDatabase& db, int trip, const QDate& first, int days,
                                             QSqlError* error = nullptr);

// INS_TICKET_PREV: a reservation of one seat; the ticket's key (RTICKET).
struct TSeatReservation {
    int sheet = 0;
    int seat = 0;
    int code = 0;        // IKOD
    int kind = 0;        // IVID
    int toStation = 0;
    int dispatcher = 0;  // IDISP
};
std::optional<int> InsTicketPrev(const QSqlDatabase& db, const TSeatReservation& r, QSqlError* error = nullptr);

// INS_TICKET_BLK: blocks `seat` of a sheet (`formerSeat` the seat it replaces, or 0).
bool InsTicketBlk(const QSqlDatabase& db, int sheet, int seat, int dispatcher, int formerSeat,
                  QSqlError* error = nullptr);

// RET_INF_SEAT: the sheet's sold and reserved counts; `save` writes them into the sheet.
struct TSeatCount {
    int sold = 0;       // RSEL
    int reserved = 0;   // RBRON
};
std::optional<TSeatCount> RetInfSeat(const QSqlDatabase& db, int sheet, bool save, QSqlError* error = nullptr);

// TAKE_PROC: the station's fee and commission (per cent) for a trip kind.
struct TStationFee {
    double take = 0;        // RST_TAKE
    double commission = 0;  // RKOMISSION
    double baggage = 0;     // RBAGGAGE
};
TStationFee TakeProc(const QSqlDatabase& db, const QString& tripKind, int station, QSqlError* error = nullptr);

// TAKE_PROC_CRUISE_DAT: the advance-sale price of a trip on a date at a station.
std::optional<double> TakeProcCruiseDat(const QSqlDatabase& db, int trip, int station, const QDate& date,
                                        QSqlError* error = nullptr);

// RET_TARIF and RET_TARIF_DISTANCE: the fare between two stations of a trip
// on a date, by the fare table or by distance; 0 when there is none.
double RetTarif(const QSqlDatabase& db, const QDate& date, int trip, int fromStation, int toStation);
double RetTarifDistance(const QSqlDatabase& db, const QDate& date, int trip, int toStation, int fromStation);

// RET_TARIF_LEN: the fare per kilometre of a trip on a date.
double RetTarifLen(const QSqlDatabase& db, int trip, const QDate& date);

// TAKE_DISTANCE: the distance charged for `distance` km on a trip and date.
double TakeDistance(const QSqlDatabase& db, double distance, int trip, const QDate& date);

// CRUISE_TIME_BRON_SEAT / _AFTER: the seats a trip's standing reservations
// hold up to (before) or from (after) the stop of order `order`, ascending.
bool CruiseTimeBronSeat(const QSqlDatabase& db, int trip, int order, std::vector<int>* seats);
bool CruiseTimeBronSeatAfter(const QSqlDatabase& db, int trip, int order, std::vector<int>* seats);

// CRUISE_TIME: the stops of a trip on a date seen from a boarding station, by RORD.
bool OpenCruiseTime(QSqlQuery& q, int trip, const QDate& date, int boarding, QSqlError* error = nullptr);

// INF_CRUISE_DAT: the trips of a date by departure time; either the trips of
// one number, or every trip whose last stop is not `ownStation`.
bool OpenInfCruiseDat(QSqlQuery& q, const QDate& date, const QString& number, int ownStation,
                      QSqlError* error = nullptr);

// INF_SEL_TICKET: the tickets a cashier sold between two dates (RTICKET, RDAT_OUT).
bool OpenInfSelTicket(QSqlQuery& q, const QDate& from, const QDate& to, int cashier, QSqlError* error = nullptr);

}  // namespace proc
