/*
 * Puts the named records and tables that a trip-sheet or baggage-annex template reads into one
 * rpt::ReportData, then loads the named template and renders it into *out. Both entry points share
 * addCommon for the settings, staff name and station functions, and renderFrom for loading and
 * rendering. Any failure returns false, and *error holds the message.
 */
#include "reports/trip_sheet_report.h"

#include "app/dmst.h"
#include "reports/report_functions.h"
#include "reports/report_template.h"

namespace {

// Both documents get the same extras: the settings as the "setting" record, the staff name under
// both MCashier and MCashier1, and the station's report functions.
void addCommon(TDmSt& dm, rpt::ReportData& data)
{
    data.setRecord(QStringLiteral("setting"), rpt::SettingsTable(dm.QSetting()));
    data.setText(QStringLiteral("MCashier"), dm.StaffName);
    data.setText(QStringLiteral("MCashier1"), dm.StaffName);
    rpt::AddStationFunctions(data, dm.QSetting());
}

bool renderFrom(const char* templateName, const rpt::ReportData& data, rpt::RenderedReport* out, QString* error)
{
    rpt::Template t;
    // A template that cannot be found or parsed stops here, before any rendering.
    if (!rpt::LoadTemplate(QString::fromLatin1(templateName), &t, error))
        return false;
    return rpt::Render(t, data, out, error);
}

} // namespace

bool RenderTripSheet(TDmSt& dm, const char* templateName, const TripSheetHeader& sheet,
                     const SheetTickets& tickets, rpt::RenderedReport* out, QString* error)
{
    rpt::ReportData data;
    data.setRecord(QStringLiteral("sheet"), sheet.toRecord());
    addCommon(dm, data);
    data.setTable(QStringLiteral("tickets"), tickets.tickets);
    data.setTable(QStringLiteral("destinations"), tickets.destinations);
    data.setTable(QStringLiteral("boarding"), tickets.boarding);
    data.setTable(QStringLiteral("transfers"), tickets.transfers);
    return renderFrom(templateName, data, out, error);
}

bool RenderBaggageAnnex(TDmSt& dm, const BaggageSheet& sheet, rpt::RenderedReport* out, QString* error)
{
    rpt::ReportData data;
    data.setRecord(QStringLiteral("bgsheet"), sheet.sheet);
    addCommon(dm, data);
    data.setTable(QStringLiteral("bgtickets"), sheet.tickets);
    return renderFrom(kBaggageAnnexTemplate, data, out, error);
}
