/*
 * Builds the text that describes how often a trip runs. PeriodNames gives the full code names for
 * a selector. InfPeriod joins a short label for the code with start and end dates, the season in
 * the editor, and for some codes the week days or dates from the period field.
 */
#include "util/cruise_period.h"

#include <QStringList>

#include "util/utils.h"

const QStringList& PeriodNames()
{
    static const QStringList names = {
        QStringLiteral("Ежедневно"),
        QStringLiteral("Через день"),
        QStringLiteral("По указанным дням"),
        QStringLiteral("Кроме указанных дней"),
        QStringLiteral("Через 4 дня"),
        QStringLiteral("Дополнительный"),
        QStringLiteral("По нечетным(кроме 31)"),
        QStringLiteral("По четным"),
        QStringLiteral("Через 4 дня по нечетным(кроме 31)"),
        QStringLiteral("Через 4 дня по четным"),
        QStringLiteral("По указанным датам"),
        QStringLiteral("Каждый 3 день"),
        QStringLiteral("2 дня через 1"),
        QStringLiteral("По нечетным(кроме 1)"),
        QStringLiteral("По нечетным"),
    };
    return names;
}

namespace {

// The short label of a code in the trip list and the destination search,
// where a few labels read differently from the editor's.
QString listLabel(int code)
{
    switch (code) {
    // Codes with no list label here return empty, so the caller falls back to the editor label.
    case 3: return QStringLiteral("Кроме - ");
    case 6: return QStringLiteral("По нечетным(кроме 31) ");
    case 12: return QStringLiteral("2 дня через день ");
    case 13: return QStringLiteral("По нечетным(кроме 1) ");
    default: return QString();
    }
}

// The short label of a code in the schedule editor.
QString label(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Ежедневно ");
    case 1: return QStringLiteral("Ч/Д  ");
    case 2: return QStringLiteral("По - ");
    case 3: return QStringLiteral("Кроме  - ");
    case 4: return QStringLiteral("Через 4 дня ");
    case 5: return QStringLiteral("Дополн ");
    case 6: return QStringLiteral("По нечетным (кроме 31) ");
    case 7: return QStringLiteral("По четным ");
    case 8: return QStringLiteral("Через 4 дня по нечетным (кроме 31) ");
    case 9: return QStringLiteral("Через 4 дня четным ");
    case 10: return QStringLiteral("По ук дат ");
    case 11: return QStringLiteral("Каждый 3 день ");
    case 12: return QStringLiteral("2 дня чере день ");
    case 13: return QStringLiteral("По нечетным (кроме 1) ");
    case 14: return QStringLiteral("По нечетным ");
    default: return QString();
    }
}

QString shortDate(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace

QString InfPeriod(const TPeriodInfo& t, const QDate& today, QString* season, TPeriodStyle style)
{
    const bool editor = style == TPeriodStyle::Editor;
    const auto dateText = [style](const QDate& d) {
        return style == TPeriodStyle::TripList ? d.toString(QStringLiteral("dd.MM.yy")) : shortDate(d);
    };
    const auto labelOf = [editor](int code) {
        // The list styles try listLabel first and use label only when it is empty.
        const QString l = editor ? QString() : listLabel(code);
        return l.isEmpty() ? label(code) : l;
    };
    const bool hasCode = !t.vidPeriod.isNull();
    const int code = t.vidPeriod.toInt();
    QString suffix;
    // The start date is shown while it lies ahead, on the day the trip was
    // made, and always for the day counts that run from it. (A Latin "c".)
    if (t.inDat.isValid() && (today < t.inDat || today == t.curDat || (hasCode && (code == 1 || code == 4))))
        suffix = QStringLiteral(" c ") + dateText(t.inDat);
    // The end date is added whatever today is. label(0) ends in a blank and the separator starts
    // with one, which gives the double blank of "Ежедневно  по".
    if (t.outDat.isValid())
        suffix += QStringLiteral(" по ") + dateText(t.outDat);
    QString seasonText;
    // Only the editor, and only when annually is exactly "T", builds the season; in every other
    // case season is set empty.
    if (editor && t.annually == QLatin1String("T")) {
        seasonText = SeasonText(t.inD, t.inM, t.outD, t.outM);
        suffix += QStringLiteral("(сезон ") + seasonText + QLatin1Char(')');
    }
    if (season)
        *season = seasonText;

    // A null code means cancelled and wins over any dates built above.
    if (!hasCode)
        return QStringLiteral("Рейс отменен ");
    switch (code) {
    case 2:
    // Codes 2 and 3 put the text WeekdayNames makes of the period field between the label and the
    // dates.
    case 3: return labelOf(code) + WeekdayNames(t.period.trimmed()) + suffix;
    case 5:
        if (style == TPeriodStyle::TripList)
            return labelOf(code);
        return labelOf(code) + suffix;
    case 10: {
        const QString text = labelOf(code) + suffix + QLatin1Char(' ') + t.period.trimmed();
        // The dates list follows the suffix; outside the trip list the whole text is cut to 50
        // characters.
        return style == TPeriodStyle::TripList ? text : text.left(50);
    }
    default: return labelOf(code) + suffix;
    }
}
