#pragma once

#include "app/config.h"
#include "app/settings.h"
#include "db/connection.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QTime>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

// The dispatch clipboard of one trip sheet: filled by "copy" on a sheet and
// pasted onto another; emptied at start-up.
struct TBufCruiseWork {
    int MarkBus = 0;      // bus model key
    int Seat = 0;
    int DopSeat = 0;      // extra seats
    int Carrier = 0;
    QString NomerBus;     // plate
    QString FioDriver;
    QString Bul;          // waybill
};

// Results of the shared data-module operations.
struct TSeatCounts {        // RET_INF_SEAT of a trip sheet
    int sold = 0;           // RSEL
    int reserved = 0;       // RBRON
};
struct TSheetSales {        // tickets sold on a trip sheet and their fares
    int count = 0;
    double sum = 0.0;
};
struct TStationTimes {      // scheduled times of a trip; invalid when the stop has none
    QTime departure;        // from this station
    QTime arrival;          // at the last stop
};
struct TSeatRange {         // CRUISE.IN_SEAT .. OUT_SEAT, 0 for none
    int first = 0;
    int last = 0;
};
struct TSheetTitle {
    int routeNumber = 0;    // ROUTE.NOMER_MNST
    QString text;           // trip number + "/" + route name
};
struct TBusModel {
    int model = 0;          // MARK_BUS key
    QString name;
    int seats = 0;
};
struct TBusInfo {
    QString number;         // registration plate
    int model = 0;
    QString modelName;
};
struct TStaffInfo {
    QString number;         // personnel number
    QString name;
};
struct TExtraBaggage {      // extra-baggage items (TICKET_DOP, KOD 1) of a ticket
    int places = 0;
    double sum = 0.0;
};
struct TCashierSales {
    int sameDay = 0;        // sold on the day for trips of that day
    int advance = 0;        // sold on the day for other days
};

// The one owner of the database connections, the settings record and the
// workstation state. Screens take it by reference; nothing reaches it through
// a global.
//
// Connections and their transaction roles (each role is its own attachment;
// see db/connection.h for the transaction options):
//   DbStation: DBTrans (screen reads, settings), DbWrTrans (grid posts,
//              settings posts), DbFastTrans (short writes: shared write
//              statements and writing procedures), DbReadTrans (shared reads
//              and RET_INF_VIEW)
//   DbCousin:  DbCousinTr (reads), DbCousinR (writes)
//   DbReport:  DbReportTr (reads), DbWReportTr (grid posts), DbFReportTr
//              (short writes), DbRReportTr (reference-book reads)
class TDmSt : public QObject {
    Q_OBJECT
public:
    explicit TDmSt(QObject* parent = nullptr);
    explicit TDmSt(WorkstationConfig config, QObject* parent = nullptr);
    ~TDmSt() override;

    // --- workstation state -------------------------------------------------
    int StaffId = 0;
    QString StaffName;
    int CheckoutNo = 0;
    QString ReportBasePath;
    QString StationBasePath;
    QString ReportBaseSetting;
    int ReportCode = 0;
    TBufCruiseWork BufCruiseWork;

    // --- start-up and shutdown --------------------------------------------
    enum class Startup {
        Ready,       // the database is open and the program may go on to the login
        Failed,      // start-up stopped (unreadable configuration, no database)
        Terminated,  // the cash desk of this workstation is unknown: the program ends
    };
    // Runs the start-up sequence in `workDir` (which holds station.ini):
    // DataModuleOpen, then DataModuleReady when it is Ready.
    Startup DataModuleCreate(const QString& workDir);
    // The start-up in two halves, for the program, which lets its engine
    // warm-up go in between. DataModuleOpen: station.ini, the station database,
    // the settings record, the cash desk and the lines of station.ini;
    // everything that can stop the start-up. DataModuleReady: the readiness
    // message, the creation date of trips without one, the empty dispatch
    // buffer; nothing the login needs.
    Startup DataModuleOpen(const QString& workDir);
    void DataModuleReady();
    void DataModuleDestroy();

    // --- connections ---------------------------------------------------------
    FbDatabase& DbStation() { return *station_; }
    FbDatabase& DbCousin() { return *cousin_; }
    FbDatabase& DbReport() { return *report_; }

    QSqlDatabase DBTrans() const;
    QSqlDatabase DbWrTrans() const;
    QSqlDatabase DbFastTrans() const;
    QSqlDatabase DbReadTrans() const;
    QSqlDatabase DbCousinTr() const;
    QSqlDatabase DbCousinR() const;
    QSqlDatabase DbReportTr() const;
    QSqlDatabase DbWReportTr() const;
    QSqlDatabase DbFReportTr() const;
    QSqlDatabase DbRReportTr() const;

    SettingsRecord& QSetting() { return settings_; }
    const SettingsRecord& QSetting() const { return settings_; }
    const WorkstationConfig& Config() const { return config_; }

    // Opens the reports database on ReportBasePath, or on SETTING.BASE_REPORT
    // when that is blank. True when it is open afterwards.
    bool ConnectReportBase(QSqlError* error = nullptr);
    void DisconnectReportBase();

    // Re-points the station connection at another station's database and
    // re-reads the settings record from there. Nothing happens when it is
    // already open on exactly that path.
    bool SwitchStationBase(const QString& path, QSqlError* error = nullptr);
    bool RestoreStationBase(QSqlError* error = nullptr);

    // Opens / closes the connection to another station's database.
    bool OpenCousinBase(const QString& path, QSqlError* error = nullptr);
    void CloseCousinBase();

    void ClearDispatchBuffer();

    // The trip-sheet number as users see it: the key left-padded with "0"
    // to KOL_CHAR characters, never cut.
    QString SheetNumber(qint64 cruiseWork) const;

    // Reports progress of a bulk deletion ("Удаление ... Удалено n / m").
    using Progress = std::function<void(const QString&)>;

    // --- trip sheets (dm_sheets.cpp) ---------------------------------------
    // Writes without a commit of their own run on DbFastTrans inside the
    // caller's Transaction; on a database error they stop, put the error into
    // *error and the caller rolls back.
    //
    // For each of `days` dates from `first`: creates the sheet of a trip (of
    // every trip when `trip` is 0) that runs and has none; removes the sheet
    // of a trip that does not run when it has no tickets at all. One call to
    // the database; a day whose sheet another workstation is making at the
    // same moment is left to it.
    bool CreateSheetsForDays(int trip, int days, const QDate& first, QSqlError* error = nullptr);
    // Creates the sheet of a trip on a date with the trip's standing
    // reservations; the new key, or 0 when the trip gets no sheet (unknown
    // trip, or a trip ending here that is not sold for the return) or on error.
    int CreateTripSheet(int trip, const QDate& date, QSqlError* error = nullptr);
    // Reservation tickets of kind `kind` under `code` on seats first..last
    // (seats below 1 are skipped), bound for the trip's last station.
    bool ReserveSeats(int trip, int sheet, const QString& note, int code, int firstSeat, int lastSeat, int kind,
                      QSqlError* error = nullptr);
    // The sheet of a trip on a date, 0 when there is none.
    int FindTripSheet(int trip, const QDate& date) const;
    // The sheet of a trip on a date, created and committed at once when
    // missing (the first dispatcher action on a trip). A sheet that another
    // workstation created meanwhile is returned as well. 0 when the trip gets
    // no sheet, or on error (then *error is set).
    int EnsureTripSheet(int trip, const QDate& date, QSqlError* error = nullptr);
    // RET_INF_VIEW: 1 when the trip runs on the date.
    int TripRunsOn(int trip, const QDate& date) const;
    // RET_INF_SEAT; with `save` the counts are stored on the sheet (a write:
    // inside the caller's Transaction).
    TSeatCounts SheetSeatCounts(int sheet, bool save, QSqlError* error = nullptr);
    int CountSheetTickets(int sheet) const;
    int CountSoldSeats(int sheet) const;
    int CountSoldNotReserved(int sheet) const;
    TSheetSales SheetSales(int trip, const QDate& date) const;

    // --- deletions (dm_delete.cpp) -----------------------------------------
    // Switches the sheet deletion guard (trigger CRUISE_WORK_DEL) off for the
    // current transaction of DbFastTrans only: the context variable the
    // trigger reads ends with that transaction, and no other transaction or
    // workstation is affected. Outside a Transaction it has no effect.
    bool SheetGuardOff(QSqlError* error = nullptr);
    // A trip sheet with everything on it; in the caller's Transaction, which
    // it gives the guard off (SheetGuardOff).
    bool DeleteTripSheet(int sheet, QSqlError* error = nullptr);
    // Every sheet of "SELECT CRUISE_WORK FROM CRUISE_WORK" + filter (its "?"
    // bound from `binds`) in one transaction with the guard off in it;
    // commits and reports "Информация удалена ", or rolls back and reports
    // " Ошибка при удалении ведомости ".
    bool DeleteTripSheets(const QString& filter, const QVariantList& binds = {}, const Progress& progress = {});
    // A trip with its stops, times, fares, seats, sheets; in the caller's
    // Transaction, which it gives the guard off (SheetGuardOff).
    bool DeleteTrip(int trip, QSqlError* error = nullptr);
    // Every trip of "SELECT CRUISE,NOMER,CUR_DAT FROM CRUISE" + filter, as
    // DeleteTripSheets ("Ошибка при удалении рейсов ").
    bool DeleteTrips(const QString& filter, const QVariantList& binds = {}, const Progress& progress = {});
    // A station with its distances; commits, or rolls back and reports
    // " Ошибка при удалении ". A station that trips stop at is refused with
    // the number of those trips (its stops are not torn out of the trips).
    bool DeleteStation(int station);

    // --- fares and distances (dm_fares.cpp) --------------------------------
    // The fare between the station and the other station with the station's
    // fee for the trip kind: RTARIF x (RST_TAKE / 100 + 1).
    double TripFare(int trip, int station, const QDate& date, int otherStation, bool byDistance,
                    const QString& tripKind) const;
    double FarePerKm(int trip, const QDate& date) const;
    // The distance on which a per-kilometre fare is charged.
    double TakeDistance(double distance, int trip, const QDate& date) const;
    // The stored length of the leg a-b, in either order; 0 when none.
    double StationDistance(int a, int b) const;
    // Stores the length of the leg a-b (either order) and commits.
    bool SaveDistance(int a, int b, double km, QSqlError* error = nullptr);
    // The length of a trip between two of its stations (0: its first
    // station), the sum of its legs; 0 when from = to.
    double TripLength(int trip, int fromStation, int toStation) const;
    // CALC_TARIF of the sheet of the trip on the date, else 1 when the
    // trip's is 1, else 0.
    int SheetCalcTarif(int trip, const QDate& date) const;
    // Days after the trip's date on which it reaches the station.
    int StopDayOffset(int trip, int station) const;
    TExtraBaggage TicketExtraBaggage(int ticket) const;
    // What the carrier is owed for a sheet: its sold tickets' fares, baggage
    // and extra baggage less the station fee.
    double SheetTakings(int sheet) const;

    // --- carriers in the reports database (dm_carriers.cpp) ----------------
    // Carriers are identified by their reports code. The reports database is
    // connected when needed.
    bool IsCarrierOpen(int carrier);
    // Sets LOCK and commits; reports " Ошибка при изменении статуса
    // перевозчика " on failure.
    bool SetCarrierLock(int carrier, const QString& flag);
    enum class CarrierLock { Taken, Busy, Failed };
    // Takes the pay-out lock in one conditional update: Taken when this
    // workstation set it, Busy when another one holds it (or took it at the
    // same moment), Failed on a database error (reported as SetCarrierLock).
    CarrierLock TakeCarrierLock(int carrier);
    bool IsCarrierInter(int carrier);
    double DayLimitSum(int carrier, const QDate& date);
    double DayDuesSum(int carrier, const QDate& date);

    // --- lookups (dm_lookups.cpp); a missing row gives 0 or empty ----------
    QString StationName(int station) const;
    QString StationNameByCode(const QString& code) const;   // KOD = "0" + trimmed code
    QString StationNameByKod(const QString& kod) const;     // KOD as given
    QString StationCode(int station) const;
    int StopStation(int stop) const;
    int FirstStation(int trip) const;
    int LastStation(int trip) const;
    bool HasStop(int trip, int station) const;
    TStationTimes StationTimes(int trip) const;
    QTime FirstStopDeparture(int trip) const;
    QString TripNumber(int trip) const;
    int TripByNumber(const QString& number) const;
    QString TripKind(int trip) const;
    int TripCarrier(int trip) const;
    int TripRoute(int trip) const;
    TSeatRange TripSeatRange(int trip) const;
    QString TripSeasonText(int trip) const;                  // "dd.mm-dd.mm" or empty
    QString RouteName(int route) const;
    QString RouteNameByNumber(int number) const;
    int RouteNumber(int route) const;
    int SheetRouteNumber(int sheet) const;
    TSheetTitle SheetTitle(int sheet) const;
    int SheetCarrierCode(int sheet) const;
    QString CarrierName(int carrier) const;
    QString CarrierNameByCode(int reportCode) const;
    int CarrierReportCode(int carrier) const;
    QString CarrierCode(int carrier) const;
    QString BusModelName(int model) const;
    int BusModelSeats(int model) const;
    TBusModel BusModelNameSeats(int model) const;
    TBusModel BusByNumber(const QString& number) const;
    TBusInfo BusNumberAndModel(int bus) const;
    QString CashDeskName(int desk) const;
    TStaffInfo StaffNumberName(int staff) const;
    int TransferCount(int sheet) const;
    int SeatTicket(int sheet, int seat, int fromStation) const;
    TCashierSales CashierTicketsToday(int cashier, const QDate& date) const;
    // The current value of generator GEN_<name>; 0 for a name that is not
    // a plain identifier.
    qint64 GeneratorValue(const QString& name) const;

    // Texts of the start-up messages.
    static QString MsgNoConfig();
    static QString MsgConfigProblems(const QStringList& problems);
    // The station database could not be opened: what to check first, the
    // database client's own text after it.
    static QString MsgStationNotOpened(const QString& path, const QString& clientText);
    // A value from a file as a message quotes it: at most a few dozen characters.
    static QString Quoted(const QString& text);
    static QString MsgNoCheckout();
    static QString MsgReady();
    static QString MsgBadNumber(int line, const QString& text);

private:
    bool reopenStation(const QString& path, QSqlError* error);
    int createTripSheet(int trip, const QDate& date, QSqlError* error);
    // A standing reservation of seats firstSeat..lastSeat.
    struct TStandingReservation {
        int firstSeat = 0;
        int lastSeat = 0;
        int code = 0;
        QString note;
        int kind = 0;
    };
    // The reservations in one pass over their seats in ascending order; a
    // seat named by several goes to the first.
    bool reserveStanding(int trip, int sheet, const std::vector<TStandingReservation>& standing, QSqlError* error);
    int lastStationOn(const QSqlDatabase& db, int trip, bool* found, QSqlError* error) const;
    int tripRunsOn(const QSqlDatabase& db, int trip, const QDate& date, QSqlError* error) const;

    WorkstationConfig config_;
    QString prefix_;
    std::unique_ptr<FbDatabase> station_;
    std::unique_ptr<FbDatabase> cousin_;
    std::unique_ptr<FbDatabase> report_;
    SettingsRecord settings_;
};

