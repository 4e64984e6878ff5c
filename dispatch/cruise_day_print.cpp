#include "dispatch/cruise_day_print.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCruiseDayPrint, "dispatcher.cruiseday.print")

namespace CruiseDayPrint {

namespace {

// The trip-sheet documents are not built yet: the request is only logged.
void defaultPrinter(TDmSt&, const Request& r, QWidget*)
{
    qCWarning(lcCruiseDayPrint) << "printing is not available yet: document" << int(r.doc) << "of" << r.id;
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
    Printer previous = std::move(current());
    current() = std::move(p);
    return previous;
}

} // namespace CruiseDayPrint
