#pragma once

#include "reports/report_data.h"

#include <QString>

class SettingsRecord;

// The functions and records that station documents share.
namespace rpt {

// The amount in words as station documents print it: hryvnias in the wording
// `kind` selects (1 Russian, 2 Ukrainian) when the currency code is 1,
// otherwise roubles, `kind` being ignored.
QString StationAmountInWords(double amount, int kind, int currencyCode);

// Registers ROUND_2(v), RETSTRSUM(v, kind) (by the settings' VAL_KOD, as
// above) and RETSTRSUM_RUS(v) (roubles).
void AddStationFunctions(ReportData& data, const SettingsRecord& settings);

// The settings record as a report record: every field but the passwords,
// plus NStation, this station's name.
DataTable SettingsTable(const SettingsRecord& settings);

} // namespace rpt
