/*
 * Each print request goes to the installed printer when one is set, or else to a switch that picks
 * a trip-sheet print routine by document kind. The installed printer is one function-local static
 * that Print and SetPrinter share.
 */
#include "dispatch/cruise_day_print.h"

#include "dispatch/trip_sheet_print.h"

namespace CruiseDayPrint {

namespace {

void defaultPrinter(TDmSt& dm, const Request& r, QWidget* parent)
{
    const TripSheetOutput output = r.preview ? TripSheetOutput::Preview : TripSheetOutput::Direct;
    switch (r.doc) {
    case Doc::TripSheet: PrintTripSheet(dm, r.id, output, parent); break;
    case Doc::Baggage: PrintBaggageAnnex(dm, r.id, output, parent); break;
    // Reprint and Mail pass no output mode, so r.preview has no effect on them.
    case Doc::Reprint: RePrintTripSheet(dm, r.id, parent); break;
    case Doc::Mail: PreviewAndMailTripSheet(dm, r.id, parent); break;
    }
}

Printer& current()
{
    static Printer p;
    return p;
}

} // namespace

void Print(TDmSt& dm, const Request& r, QWidget* parent)
{
    if (current())
        current()(dm, r, parent);
    else
        defaultPrinter(dm, r, parent);
}

Printer SetPrinter(Printer p)
{
    // The returned printer is taken from the slot before `p` replaces it, so an empty `p` makes
    // the next Print call fall back to defaultPrinter.
    Printer previous = std::move(current());
    current() = std::move(p);
    return previous;
}

} // namespace CruiseDayPrint
