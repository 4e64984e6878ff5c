#pragma once

#include <functional>

class QWidget;
class TDmSt;

// The documents the current schedule prints, and the one place it prints
// them through. Tests put in a printer that records the requests.
namespace CruiseDayPrint {

enum class Doc {
    TripSheet,   // closing for departure (preview when the screen's check box says so)
    Baggage,     // the extra-baggage annex of closing; `id` is the baggage sheet
    Reprint,     // Ctrl+F6 on a departed sheet
    Mail,        // Shift+F6 on a departed sheet
};

struct Request {
    Doc doc = Doc::TripSheet;
    int id = 0;          // the trip sheet, or the baggage sheet
    bool preview = false;
};

using Printer = std::function<void(TDmSt& dm, const Request& r, QWidget* parent)>;

void Print(TDmSt& dm, const Request& r, QWidget* parent);

// Replaces the printer; returns the previous one. An empty one restores the default.
Printer SetPrinter(Printer p);

} // namespace CruiseDayPrint
