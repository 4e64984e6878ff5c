/*
 * Supplies the station-specific pieces of report data: StationAmountInWords picks the
 * amount-in-words routine by currency code, AddStationFunctions registers ROUND_2, RETSTRSUM and
 * RETSTRSUM_RUS as report functions, and SettingsTable copies the settings record into a one-row
 * table without the listed password fields.
 */
#include "reports/report_functions.h"

#include "app/settings.h"
#include "reports/report_expr.h"
#include "util/amount_words.h"
#include "util/utils.h"

#include <QSqlField>
#include <QSqlRecord>

namespace rpt {

QString StationAmountInWords(double amount, int kind, int currencyCode)
{
    // Only code 1 passes `kind` on to the Uah wording; every other code ignores it.
    if (currencyCode == 1)
        return AmountInWordsUah(amount, kind);
    return AmountInWordsRub(amount);
}

void AddStationFunctions(ReportData& data, const SettingsRecord& settings)
{
    // Read once here and captured by value, so RETSTRSUM keeps this code even if the settings
    // change after registration.
    const int currency = settings.integer(Setting::VAL_KOD, 1);
    data.setFunction(QStringLiteral("ROUND_2"), [](const QVariantList& a) -> QVariant {
        // With no argument, a.value(0) is a null variant, which ToNumber turns into 0, so
        // ROUND_2() gives Round2(0).
        return ::Round2(ToNumber(a.value(0)));
    });
    data.setFunction(QStringLiteral("RETSTRSUM"), [currency](const QVariantList& a) -> QVariant {
        // The second argument is truncated toward zero, so 2.7 selects kind 2; with a single
        // argument kAmountRussian is used.
        const int kind = a.size() > 1 ? static_cast<int>(ToNumber(a.at(1))) : kAmountRussian;
        return StationAmountInWords(ToNumber(a.value(0)), kind, currency);
    });
    data.setFunction(QStringLiteral("RETSTRSUM_RUS"), [](const QVariantList& a) -> QVariant {
        return AmountInWordsRub(ToNumber(a.value(0)));
    });
}

DataTable SettingsTable(const SettingsRecord& settings)
{
    // Fields matching these names in any letter case are left out of the table.
    static const QStringList secrets = {QStringLiteral("S_PWORD"), QStringLiteral("IPASSWORD"),
                                        QStringLiteral("PWD_1C"), QStringLiteral("FP_PASSWORD")};
    DataTable t;
    const int row = t.addRow();
    const QSqlRecord& rec = settings.record();
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        if (secrets.contains(name, Qt::CaseInsensitive))
            continue;
        t.set(row, name, rec.value(i));
    }
    // Set after the copied fields, from settings.text rather than the raw record.
    t.set(row, QStringLiteral("NStation"), settings.text(Setting::NStation));
    return t;
}

} // namespace rpt
