#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "db/data_table.h"
#include "reports/report_engine.h"

class SettingsRecord;

// The data of the dispatcher's log print and of the failures report: the
// trip sheets of a period (INF_CRUISE_WORK) and the failed ones
// (INF_FAILURE), each read by one statement; the per-kind summary, the
// carriers and the kinds are derived from the rows read, so that every
// total is the sum of the rows it stands for and no list runs a statement
// per row. Money stays exact: kopecks as integers, written with two decimals.
namespace diary {

// Money: a NUMERIC value (decimal text or number) as kopecks, and back.
qint64 Cents(const QVariant& v);
QString MoneyText(qint64 cents);

// Kind names: of the log's summary and of the failures report.
QString LogKindName(const QString& vid);
QString FailureKindName(const QString& vid);

// What the log lists: the sheets of from .. to, not ending at this station,
// of the trip number (exact, blanks trimmed) and of the route-name fragment
// (anywhere, letter case ignored) when these are given. Values are bound.
struct TLogFilter {
    QDate from, to;
    QString nomer;
    QString route;
    int ownStation = 0;
};

// The log's rows ordered by date and departure: every column of
// INF_CRUISE_WORK, money columns as exact text. One statement.
bool LoadLog(const QSqlDatabase& db, const TLogFilter& f, DataTable* rows, QSqlError* error = nullptr);
// The rows of one kind (an empty kind gives every row).
DataTable RowsOfKind(const DataTable& rows, const QString& kind, bool anyKind);
// One row per kind of `rows` (ordered by kind): RVID, NameVid, RIt, Ro, Rs,
// PRICE, ST_TAKE, KOMISSION, SUM_BAG (exact text), BAG, KOL.
DataTable KindTotals(const DataTable& rows);
// The document's total line of the summary: the same columns over all kinds.
DataTable TotalOf(const DataTable& kinds);

// Every failure of from .. to with its carrier's registry code (KOD_CARRIER),
// ordered by date and departure. One statement.
bool LoadFailures(const QSqlDatabase& db, const QDate& from, const QDate& to, DataTable* rows,
                  QSqlError* error = nullptr);
// The failures of a carrier (0: all) and kind (anyKind: all).
DataTable FailuresOf(const DataTable& all, int carrier, const QString& kind, bool anyKind);
// The carriers of the failures (ordered by name): RCARRIER, RNCARRIER,
// Kod_Carrier, FullName.
DataTable FailureCarriers(const DataTable& all);
// The kinds of the failures: RVID, NameVid.
DataTable FailureKinds(const DataTable& all);

// Template names.
inline const char* const kLogTemplate = "diary";
inline const char* const kLogKindsTemplate = "diary_kinds";
inline const char* const kLogTotalsTemplate = "diary_totals";
inline const char* const kFailuresTemplate = "failures";
inline const char* const kFailuresCarriersTemplate = "failures_carriers";
inline const char* const kFailuresKindsTemplate = "failures_kinds";

// The dates put into the documents' MDat fields.
QString DateText(const QDate& d);

// The documents. `rows` are the log's rows as printed; `kinds` the summary.
bool RenderLog(const SettingsRecord& settings, const char* templateName, const DataTable& rows,
               const DataTable& kinds, const QDate& from, const QDate& to, rpt::RenderedReport* out,
               QString* error);
// `shown`: the failures of the chosen carrier; `all`: every failure of the period.
bool RenderFailures(const SettingsRecord& settings, const char* templateName, const DataTable& all,
                    const DataTable& shown, int carrier, const QDate& from, const QDate& to,
                    rpt::RenderedReport* out, QString* error);

} // namespace diary
