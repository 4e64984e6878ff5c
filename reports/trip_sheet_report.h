#pragma once

#include "app/trip_sheet_data.h"
#include "reports/report_engine.h"

class TDmSt;

// The trip sheet's printed documents prepared from their templates: the trip
// sheet (two copies), the trip sheet for e-mail and the baggage annex.

// Template names.
inline const char* const kTripSheetTemplate = "trip_sheet";
inline const char* const kTripSheetMailTemplate = "trip_sheet_mail";
inline const char* const kBaggageAnnexTemplate = "baggage_annex";

// Prepares a document from its template: the records, tables, the
// dispatcher's name in MCashier/MCashier1 and the report functions.
bool RenderTripSheet(TDmSt& dm, const char* templateName, const TripSheetHeader& sheet,
                     const SheetTickets& tickets, rpt::RenderedReport* out, QString* error);
bool RenderBaggageAnnex(TDmSt& dm, const BaggageSheet& sheet, rpt::RenderedReport* out, QString* error);
