/*
 * Reads the dispatcher log and the failures, each with one statement, then derives every summary
 * from the rows already read. LoadLog turns money columns into exact text. KindTotals and TotalOf
 * parse that text back into kopecks to add it, so each total equals the sum of what is printed.
 * RenderLog and RenderFailures pass the tables to the report engine, with detail callbacks that
 * filter the same rows for each heading.
 */
#include "dispatch/diary_data.h"

#include <QMap>
#include <QSqlQuery>


#include "db/sql.h"
#include "reports/report_functions.h"
#include "reports/report_template.h"
#include "util/money.h"

namespace diary {

namespace {

// kLogMoney and kKindMoney are parallel: the log column at index i is summed into the summary
// column at the same index.
const QStringList kLogMoney = {QStringLiteral("RPRICE"), QStringLiteral("RST_TAKE"), QStringLiteral("RKOMISSION"),
                               QStringLiteral("RSUM_BAG")};
const QStringList kKindMoney = {QStringLiteral("PRICE"), QStringLiteral("ST_TAKE"), QStringLiteral("KOMISSION"),
                                QStringLiteral("SUM_BAG")};
// The order matches Sums::counts: both statuses, the first status, the second status, baggage,
// then KOL.
const QStringList kKindCounts = {QStringLiteral("RIt"), QStringLiteral("Ro"), QStringLiteral("Rs"),
                                 QStringLiteral("BAG"), QStringLiteral("KOL")};

// Copies the rows of `from` that `keep` accepts.
template <class Keep>
DataTable filtered(const DataTable& from, Keep keep)
{
    // The copy keeps the source's field list, so the column indexes in the copy loop line up.
    DataTable out(from.fields());
    for (int r = 0; r < from.size(); ++r) {
        if (!keep(r))
            continue;
        const int n = out.addRow();
        for (int c = 0; c < from.fields().size(); ++c)
            out.set(n, c, from.value(r, c));
    }
    return out;
}

// Trimming makes blank-padded codes and names compare equal to their bare text.
QString trimmed(const QVariant& v) { return v.toString().trimmed(); }

bool renderFrom(const char* templateName, const rpt::ReportData& data, rpt::RenderedReport* out, QString* error)
{
    rpt::Template t;
    if (!rpt::LoadTemplate(QString::fromLatin1(templateName), &t, error))
        return false;
    return rpt::Render(t, data, out, error);
}

void addCommon(rpt::ReportData& data, const SettingsRecord& settings)
{
    data.setRecord(QStringLiteral("setting"), rpt::SettingsTable(settings));
    rpt::AddStationFunctions(data, settings);
}

} // namespace

qint64 Cents(const QVariant& v) { return MoneyCents(v); }

QString MoneyText(qint64 cents) { return ::MoneyText(cents); }

// Codes are trimmed first. Any code not listed gives an empty name, so NameVid stays blank for it.
QString LogKindName(const QString& vid)
{
    const QString k = vid.trimmed();
    if (k == QStringLiteral("МЖР"))
        return QStringLiteral("Междугородные (выходящие за пределы ДКЭ)");
    if (k == QStringLiteral("ВНР"))
        return QStringLiteral("Внутриреспубликанский");
    if (k == QStringLiteral("МЖД"))
        return QStringLiteral("Международный");
    if (k == QStringLiteral("ПРГ"))
        return QStringLiteral("Пригородный");
    return QString();
}

// This uses the same codes as LogKindName but returns the failures report's headings.
QString FailureKindName(const QString& vid)
{
    const QString k = vid.trimmed();
    if (k == QStringLiteral("МЖР"))
        return QStringLiteral("Межреспубликанские маршруты");
    if (k == QStringLiteral("ВНР"))
        return QStringLiteral("Внутриреспубликанские маршруты");
    if (k == QStringLiteral("МЖД"))
        return QStringLiteral("Международные маршруты");
    if (k == QStringLiteral("ПРГ"))
        return QStringLiteral("Пригородные маршруты");
    return QString();
}

QString DateText(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

bool LoadLog(const QSqlDatabase& db, const TLogFilter& f, DataTable* rows, QSqlError* error)
{
    // ownStation is written into the text as a number. The dates and the optional filters are
    // bound in the order their placeholders appear.
    QString sql = QStringLiteral("SELECT * FROM INF_CRUISE_WORK(CAST(? AS DATE),CAST(? AS DATE))\n"
                                 "WHERE (RLAST <> %1)")
                      .arg(f.ownStation);
    QVariantList binds{f.from, f.to};
    const QString nomer = f.nomer.trimmed();
    if (!nomer.isEmpty()) {
        // Compared as typed (a longer text is simply no trip number).
        sql += QStringLiteral(" AND (RNOMER = CAST(? AS VARCHAR(100)))");
        binds << nomer;
    }
    const QString route = f.route.trimmed();
    if (!route.isEmpty()) {
        sql += QStringLiteral(" AND (LOWER(RNROUTE) LIKE CAST(? AS VARCHAR(200)))");
        // The fragment is lowered and wrapped in wildcards. For example, " Kazan" becomes
        // "%kazan%" and matches anywhere in the lowered route name.
        binds << QLatin1Char('%') + route.toLower() + QLatin1Char('%');
    }
    sql += QStringLiteral("\nORDER BY RDAT,RTIME_DEP");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // With HighPrecision, NUMERIC values arrive as text, so Cents converts them without
    // floating-point rounding.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!exec(q, sql, binds, error)) {
        *rows = DataTable();
        return false;
    }
    *rows = DataTable::fromQuery(q);
    // Each money column is rewritten in place as exact text. KindTotals later parses it again with
    // Cents.
    for (int r = 0; r < rows->size(); ++r)
        for (const QString& m : kLogMoney)
            rows->set(r, m, MoneyText(Cents(rows->value(r, m))));
    return true;
}

DataTable RowsOfKind(const DataTable& rows, const QString& kind, bool anyKind)
{
    // With anyKind false, a row is kept only when its trimmed RVID equals the trimmed `kind`.
    if (anyKind)
        return rows;
    return filtered(rows, [&](int r) { return trimmed(rows.value(r, QStringLiteral("RVID"))) == kind.trimmed(); });
}

DataTable KindTotals(const DataTable& rows)
{
    struct Sums {
        qint64 money[4] = {0, 0, 0, 0};
        qint64 counts[5] = {0, 0, 0, 0, 0};
    };
    // The QMap keeps kinds in key order, so the summary lines come out sorted by code.
    QMap<QString, Sums> kinds;   // ordered by kind, as GROUP BY RVID gives them
    for (int r = 0; r < rows.size(); ++r) {
        // operator[] creates a zeroed Sums the first time a kind appears.
        Sums& s = kinds[trimmed(rows.value(r, QStringLiteral("RVID")))];
        for (int i = 0; i < 4; ++i)
            s.money[i] += Cents(rows.value(r, kLogMoney[i]));
        const QString status = trimmed(rows.value(r, QStringLiteral("RSTATUS")));
        // For example, three rows with the statuses "РО", "РС" and anything else give counts[0]=2,
        // counts[1]=1 and counts[2]=1.
        const bool ro = status == QStringLiteral("РО"), rs = status == QStringLiteral("РС");
        s.counts[0] += (ro || rs) ? 1 : 0;
        s.counts[1] += ro ? 1 : 0;
        s.counts[2] += rs ? 1 : 0;
        // RBAG and RKOL are added as integers; a value that does not convert counts as 0.
        s.counts[3] += rows.value(r, QStringLiteral("RBAG")).toLongLong();
        s.counts[4] += rows.value(r, QStringLiteral("RKOL")).toLongLong();
    }
    // The columns are RVID, NameVid, COUNT, then the money columns and the count columns in the
    // order of their lists. COUNT is never filled here.
    DataTable out(QStringList{QStringLiteral("RVID"), QStringLiteral("NameVid"), QStringLiteral("COUNT")} + kKindMoney
                  + kKindCounts);
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
        const int n = out.addRow();
        out.set(n, QStringLiteral("RVID"), it.key());
        out.set(n, QStringLiteral("NameVid"), LogKindName(it.key()));
        for (int i = 0; i < 4; ++i)
            out.set(n, kKindMoney[i], MoneyText(it->money[i]));
        for (int i = 0; i < 5; ++i)
            out.set(n, kKindCounts[i], it->counts[i]);
    }
    return out;
}

DataTable TotalOf(const DataTable& kinds)
{
    // The total is one row. For example, PRICE of "10.50" and "2.25" on two kinds gives 1050 + 225
    // = 1275 kopecks, written through MoneyText.
    DataTable out(kKindMoney + kKindCounts);
    const int n = out.addRow();
    for (const QString& m : kKindMoney) {
        qint64 s = 0;
        for (int r = 0; r < kinds.size(); ++r)
            s += Cents(kinds.value(r, m));
        out.set(n, m, MoneyText(s));
    }
    for (const QString& c : kKindCounts) {
        qint64 s = 0;
        for (int r = 0; r < kinds.size(); ++r)
            s += kinds.value(r, c).toLongLong();
        out.set(n, c, s);
    }
    return out;
}

bool LoadFailures(const QSqlDatabase& db, const QDate& from, const QDate& to, DataTable* rows, QSqlError* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The LEFT JOIN keeps failures whose carrier has no CARRIER row; their KOD_CARRIER is then
    // null.
    if (!exec(q,
              QStringLiteral("SELECT F.*, K.KOD AS KOD_CARRIER FROM INF_FAILURE(CAST(? AS DATE),CAST(? AS DATE)) F\n"
                             "LEFT JOIN CARRIER K ON K.CARRIER = F.RCARRIER\n"
                             "ORDER BY F.RDAT,F.RTIME_DEP,F.RCRUISE_WORK"),
              QVariantList{from, to}, error)) {
        *rows = DataTable();
        return false;
    }
    *rows = DataTable::fromQuery(q);
    return true;
}

DataTable FailuresOf(const DataTable& all, int carrier, const QString& kind, bool anyKind)
{
    // A carrier of zero or less passes every row. The kind test is skipped when anyKind is set.
    return filtered(all, [&](int r) {
        return (carrier <= 0 || all.value(r, QStringLiteral("RCARRIER")).toInt() == carrier)
               && (anyKind || trimmed(all.value(r, QStringLiteral("RVID"))) == kind.trimmed());
    });
}

DataTable FailureCarriers(const DataTable& all)
{
    struct Carrier {
        int key;
        QString name, code;
    };
    // A carrier is identified by its key together with its trimmed name, so one key under two
    // names gives two entries. The search is linear over the carriers found so far.
    QVector<Carrier> seen;
    for (int r = 0; r < all.size(); ++r) {
        const int key = all.value(r, QStringLiteral("RCARRIER")).toInt();
        const QString name = trimmed(all.value(r, QStringLiteral("RNCARRIER")));
        bool known = false;
        for (const Carrier& c : seen)
            known = known || (c.key == key && c.name == name);
        if (!known)
            seen.push_back({key, name, trimmed(all.value(r, QStringLiteral("KOD_CARRIER")))});
    }
    // The stable sort keeps first-seen order among carriers with equal names.
    std::stable_sort(seen.begin(), seen.end(), [](const Carrier& a, const Carrier& b) { return a.name < b.name; });
    DataTable out(QStringList{QStringLiteral("RCARRIER"), QStringLiteral("RNCARRIER"), QStringLiteral("Kod_Carrier"),
                              QStringLiteral("FullName")});
    for (const Carrier& c : seen) {
        const int n = out.addRow();
        out.set(n, 0, c.key);
        out.set(n, 1, c.name);
        out.set(n, 2, c.code);
        // FullName is the name alone when the registry code is empty; otherwise the code follows
        // it in parentheses.
        out.set(n, 3, c.code.isEmpty() ? c.name : c.name + QStringLiteral(" (ЕГРЮЛ : ") + c.code + QLatin1Char(')'));
    }
    return out;
}

DataTable FailureKinds(const DataTable& all)
{
    // The QMap is used as an ordered set of trimmed kind codes.
    QMap<QString, bool> kinds;
    for (int r = 0; r < all.size(); ++r)
        kinds.insert(trimmed(all.value(r, QStringLiteral("RVID"))), true);
    DataTable out(QStringList{QStringLiteral("RVID"), QStringLiteral("NameVid")});
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
        const int n = out.addRow();
        out.set(n, 0, it.key());
        out.set(n, 1, FailureKindName(it.key()));
    }
    return out;
}

bool RenderLog(const SettingsRecord& settings, const char* templateName, const DataTable& rows,
               const DataTable& kinds, const QDate& from, const QDate& to, rpt::RenderedReport* out,
               QString* error)
{
    rpt::ReportData data;
    addCommon(data, settings);
    data.setTable(QStringLiteral("trips"), rows);
    data.setTable(QStringLiteral("kinds"), kinds);
    // The total line is recomputed from `kinds` as passed in, so it matches the summary being
    // printed.
    data.setRecord(QStringLiteral("total"), TotalOf(kinds));
    // The trips of each kind under its heading: taken from the rows printed.
    data.setDetail(QStringLiteral("trips"), [rows](const DataTable& master, int row, DataTable* detail, QString*) {
        *detail = RowsOfKind(rows, master.value(row, QStringLiteral("RVID")).toString(), false);
        return true;
    });
    // MDat and MDat1 both carry the start date; MDat2 and MDat3 both carry the end date.
    data.setText(QStringLiteral("MDat"), DateText(from));
    data.setText(QStringLiteral("MDat1"), DateText(from));
    data.setText(QStringLiteral("MDat2"), DateText(to));
    data.setText(QStringLiteral("MDat3"), DateText(to));
    return renderFrom(templateName, data, out, error);
}

bool RenderFailures(const SettingsRecord& settings, const char* templateName, const DataTable& all,
                    const DataTable& shown, int carrier, const QDate& from, const QDate& to,
                    rpt::RenderedReport* out, QString* error)
{
    rpt::ReportData data;
    addCommon(data, settings);
    data.setTable(QStringLiteral("failures"), shown);
    // Carriers and kinds come from `all`, not `shown`, so every carrier and kind of the period
    // gets a heading.
    data.setTable(QStringLiteral("carriers"), FailureCarriers(all));
    data.setTable(QStringLiteral("kinds"), FailureKinds(all));
    data.setDetail(QStringLiteral("cfailures"), [all](const DataTable& master, int row, DataTable* detail, QString*) {
        const int key = master.value(row, QStringLiteral("RCARRIER")).toInt();
        // The master name is not trimmed here; it comes from FailureCarriers, which already
        // trimmed it, so it matches the trimmed row names.
        const QString name = master.value(row, QStringLiteral("RNCARRIER")).toString();
        *detail = filtered(all, [&](int r) {
            return all.value(r, QStringLiteral("RCARRIER")).toInt() == key
                   && trimmed(all.value(r, QStringLiteral("RNCARRIER"))) == name;
        });
        return true;
    });
    // Under each kind heading, the chosen carrier filter still applies; a carrier of zero or less
    // means all carriers.
    data.setDetail(QStringLiteral("failures"), [all, carrier](const DataTable& master, int row, DataTable* detail,
                                                              QString*) {
        *detail = FailuresOf(all, carrier, master.value(row, QStringLiteral("RVID")).toString(), false);
        return true;
    });
    data.setText(QStringLiteral("MDat"), DateText(from));
    // MDat carries the start date and MDat1 the end date.
    data.setText(QStringLiteral("MDat1"), DateText(to));
    return renderFrom(templateName, data, out, error);
}

} // namespace diary
