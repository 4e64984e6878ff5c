#pragma once

#include "reports/report_data.h"
#include "reports/report_engine.h"

#include <QDate>
#include <QString>
#include <QTime>

class SettingsRecord;
class TDmSt;

// The data of the trip sheet's printed documents and their preparation: the
// trip sheet (two copies), the trip sheet for e-mail and the baggage annex.

// A trip sheet with the fields its documents print.
struct TripSheetHeader {
    int cruiseWork = 0;     // CRUISE_WORK
    int cruise = 0;         // CRUISE
    QString roll;           // the sheet number as users see it
    QDate dat;              // DAT
    QString nomer;          // trip number
    QString nameRoute;
    QTime rsTimeDep;        // departure: the sheet's, else the schedule's at this station
    QTime timeDepFact;      // TIME_DEP_FACT
    QString nameCarrier;
    QString kodCarrier;     // the carrier's registry code
    QString nameMarkBus;
    QString nomerBus;       // plate
    QString bul;            // waybill
    QString fioDriver;
    QString transit;        // TRANSIT as stored ("T", "F" or empty)
    int selSeat = 0;        // seats sold with a receipt, returns left out
    double bgProc = 0;      // baggage percent of the settings
    double retPrice = 0;    // the station's percent of the fares

    // The record "sheet" of the templates.
    rpt::DataTable toRecord() const;
};

// The sheet of `cruise` on `date`, 0 when there is none (nothing is created).
int FindTripSheet(TDmSt& dm, int cruise, const QDate& date, QString* error = nullptr);

// Reads a trip sheet with its calculated fields. False when the sheet does
// not exist (empty *error) or a query fails (*error is the database's message).
bool LoadTripSheetHeader(TDmSt& dm, int cruiseWork, TripSheetHeader* out, QString* error);

// The tickets of a trip sheet as printed, with their groupings.
struct SheetTickets {
    // Every TICKET column and Price_Pr, Price_Bg, DopSumma, DopKol,
    // NameTo_St, NameFrom_St, Document; in seat order.
    rpt::DataTable tickets;
    rpt::DataTable destinations;  // TO_ST, KOL, INF (1 sold, 2 reserved), NStation, Inf_Inf
    rpt::DataTable boarding;      // FROM_ST, KOL, NStation
    rpt::DataTable transfers;     // RCHECK_INF, RSEAT, RNOMER_OLD, RSEAT_OLD
};

// The condition that picks a sheet's printed tickets: not returned (or
// returned with status 1), not a reservation unless of kind 3 or 7, with a
// receipt under fiscal mode (reservations of kind 3 and 7 excepted), seated,
// and not a seat held for a moved passenger.
QString SheetTicketFilter(const SettingsRecord& settings, int cruiseWork);

// Runs the four queries of a sheet's printed tickets.
bool LoadSheetTickets(TDmSt& dm, int cruiseWork, SheetTickets* out, QString* error);

// An extra-baggage sheet and its baggage tickets.
struct BaggageSheet {
    rpt::DataTable sheet;    // CRUISE_WORK_BG columns and NameRoute, NameCarrier
    rpt::DataTable tickets;  // TICKET_DOP columns and NameStTo
};
bool LoadBaggageSheet(TDmSt& dm, int cruiseWorkBg, BaggageSheet* out, QString* error);

// Template names.
inline const char* const kTripSheetTemplate = "trip_sheet";
inline const char* const kTripSheetMailTemplate = "trip_sheet_mail";
inline const char* const kBaggageAnnexTemplate = "baggage_annex";

// Prepares a document from its template: the records, tables, the
// dispatcher's name in MCashier/MCashier1 and the report functions.
bool RenderTripSheet(TDmSt& dm, const char* templateName, const TripSheetHeader& sheet,
                     const SheetTickets& tickets, rpt::RenderedReport* out, QString* error);
bool RenderBaggageAnnex(TDmSt& dm, const BaggageSheet& sheet, rpt::RenderedReport* out, QString* error);
