/*
 * Renders the trip-list documents from rows already on the screen. Each public Render function
 * puts its own table and text fields into a report data set. The shared render step then adds the
 * settings record, the station functions and the printing time, loads the named template and
 * renders it. The printing clock is a function-local static: PrintingTime reads it and
 * SetPrintingClock swaps it.
 */
#include "dispatch/cruise_list_print.h"

#include "app/settings.h"
#include "reports/report_data.h"
#include "reports/report_functions.h"
#include "reports/report_template.h"

namespace cruiselist {

namespace {

std::function<QDateTime()>& printingClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// The caller's table and texts must already be in `data`, because this only appends the common
// parts. It returns false with `error` filled when the template fails to load or render.
bool render(const char* name, rpt::ReportData& data, const SettingsRecord& settings, const QDateTime& when,
            rpt::RenderedReport* out, QString* error)
{
    data.setRecord(QStringLiteral("setting"), rpt::SettingsTable(settings));
    rpt::AddStationFunctions(data, settings);
    // MNow is formatted from `when` down to the minute, with two-digit fields and a four-digit
    // year.
    data.setText(QStringLiteral("MNow"), when.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    rpt::Template t;
    if (!rpt::LoadTemplate(QString::fromLatin1(name), &t, error))
        return false;
    return rpt::Render(t, data, out, error);
}

} // namespace

QDateTime PrintingTime()
{
    const auto& clock = printingClock();
    // An empty clock means the system's current local time.
    return clock ? clock() : QDateTime::currentDateTime();
}

std::function<QDateTime()> SetPrintingClock(std::function<QDateTime()> clock)
{
    // The old clock is copied out before the slot is overwritten, so the caller gets it back
    // unchanged.
    auto previous = printingClock();
    printingClock() = std::move(clock);
    return previous;
}

bool RenderTripList(const SettingsRecord& settings, const DataTable& trips, const QDateTime& when,
                    rpt::RenderedReport* out, QString* error)
{
    rpt::ReportData data;
    data.setTable(QStringLiteral("trips"), trips);
    return render(kTripListTemplate, data, settings, when, out, error);
}

bool RenderSearch(const SettingsRecord& settings, const DataTable& found, const QString& destination,
                  const QDateTime& when, rpt::RenderedReport* out, QString* error)
{
    rpt::ReportData data;
    data.setTable(QStringLiteral("found"), found);
    data.setText(QStringLiteral("MSt"), destination);
    return render(kSearchTemplate, data, settings, when, out, error);
}

bool RenderStops(const SettingsRecord& settings, const DataTable& stops, const QString& nomer, const QString& route,
                 const QDateTime& when, rpt::RenderedReport* out, QString* error)
{
    rpt::ReportData data;
    data.setTable(QStringLiteral("stops"), stops);
    data.setText(QStringLiteral("MNomer"), nomer);
    data.setText(QStringLiteral("MRoute"), route);
    return render(kStopsTemplate, data, settings, when, out, error);
}

} // namespace cruiselist
