#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include "db/data_table.h"

class SettingsRecord;
class TDmSt;

// The data of the trip sheet's printed documents: the sheet with its
// calculated fields, its printed tickets and their groupings, and the
// extra-baggage sheet.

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
    DataTable toRecord() const;
};

// Reads a trip sheet with its calculated fields. False when the sheet does
// not exist (empty *error) or a query fails (*error is the database's message).
bool LoadTripSheetHeader(TDmSt& dm, int cruiseWork, TripSheetHeader* out, QString* error);

// The tickets of a trip sheet as printed, with their groupings.
struct SheetTickets {
    // Every TICKET column and Price_Pr, Price_Bg, DopSumma, DopKol,
    // NameTo_St, NameFrom_St, Document; in seat order.
    DataTable tickets;
    DataTable destinations;  // TO_ST, KOL, INF (1 sold, 2 reserved), NStation, Inf_Inf
    DataTable boarding;      // FROM_ST, KOL, NStation
    DataTable transfers;     // RCHECK_INF, RSEAT, RNOMER_OLD, RSEAT_OLD
};

// The condition that picks a sheet's printed tickets: not returned (or
// returned with status 1), not a reservation unless of kind 3 or 7, with a
// receipt under fiscal mode (reservations of kind 3 and 7 excepted), seated,
// and not a seat held for a moved passenger.
struct TSheetTicketFilter {
    int sheet = 0;
    bool receiptsOnly = false;   // fiscal mode (CHECK_INF = "T")

    static TSheetTicketFilter Of(const SettingsRecord& settings, int sheet);
    // The WHERE line over TICKET; its one "?" takes `sheet`.
    QString where() const;
};

// How many printed tickets the sheet has, and their fares, baggage and extra
// baggage together.
int CountPrintedTickets(TDmSt& dm, const TSheetTicketFilter& filter);
double PrintedTicketsTakings(TDmSt& dm, const TSheetTicketFilter& filter);

// Runs the four queries of a sheet's printed tickets.
bool LoadSheetTickets(TDmSt& dm, int cruiseWork, SheetTickets* out, QString* error);

// An extra-baggage sheet and its baggage tickets.
struct BaggageSheet {
    DataTable sheet;    // CRUISE_WORK_BG columns and NameRoute, NameCarrier
    DataTable tickets;  // TICKET_DOP columns and NameStTo
};
bool LoadBaggageSheet(TDmSt& dm, int cruiseWorkBg, BaggageSheet* out, QString* error);
