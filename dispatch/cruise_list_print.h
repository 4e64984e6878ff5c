#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

#include "db/data_table.h"
#include "reports/report_engine.h"

class SettingsRecord;

// The documents of the trip list, prepared from the rows on the screen.
namespace cruiselist {

inline constexpr const char* kTripListTemplate = "cruise_list";
inline constexpr const char* kSearchTemplate = "cruise_search";
inline constexpr const char* kStopsTemplate = "cruise_stops";

// The printing date and time the documents show; a test puts in a fixed one
// and gets the old clock back (an empty one restores the system's).
QDateTime PrintingTime();
std::function<QDateTime()> SetPrintingClock(std::function<QDateTime()> clock);

// The trip list (rows of INF_CRUISE with InfPeriod).
bool RenderTripList(const SettingsRecord& settings, const DataTable& trips, const QDateTime& when,
                    rpt::RenderedReport* out, QString* error);
// The destination search; `destination` is the name the field shows ("MSt").
bool RenderSearch(const SettingsRecord& settings, const DataTable& found, const QString& destination,
                  const QDateTime& when, rpt::RenderedReport* out, QString* error);
// The stops of a trip, with the fare from the boarding station (Cost).
bool RenderStops(const SettingsRecord& settings, const DataTable& stops, const QString& nomer, const QString& route,
                 const QDateTime& when, rpt::RenderedReport* out, QString* error);

} // namespace cruiselist
