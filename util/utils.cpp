#include "util/utils.h"

#include <QDate>
#include <QTime>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

QString WeekdayNames(const QString& text)
{
    static const char16_t* const kNames[] = {u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб", u"Вс"};
    QString result = text;
    for (int day = 1; day <= 7; ++day)
        result.replace(QChar(u'0' + day), QString::fromUtf16(kNames[day - 1]));
    return result;
}

QString SeasonText(int inD, int inM, int outD, int outM)
{
    const auto part = [](int v, int fallback) { return v > 0 ? v : fallback; };
    inD = part(inD, 1);
    inM = part(inM, 1);
    outM = part(outM, 12);
    outD = part(outD, QDate(2000, qBound(1, outM, 12), 1).daysInMonth());   // a leap year: February has 29
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(inD) + QLatin1Char('.') + two(inM) + QLatin1Char('-') + two(outD) + QLatin1Char('.') + two(outM);
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement)
{
    if (find.isEmpty())
        return text;
    QString result = text;
    return result.replace(find, replacement, Qt::CaseSensitive);
}

QString CapitalizeFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    // One code point, which may be a surrogate pair.
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return QLocale().toUpper(text.left(first)) + text.mid(first);
}

double Round2(double x)
{
    if (!std::isfinite(x))
        return x;
    // The hundredfold value with 15 significant digits, as a decimal writer
    // would see it; then a plain half-away-from-zero rounding.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.15g", x * 100.0);
    const double hundredths = std::round(std::strtod(digits, nullptr));
    return hundredths / 100.0;
}

double TrimCents(double x)
{
    // The third and fourth decimals of x decide: a third decimal of 0 keeps x,
    // otherwise the pair below 57 takes one kopeck off. Amounts below 0.01
    // have the decimals "0x", so they are kept as they are.
    const double scaled = x * 10000.0;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18)
        return x;
    const long long pair = std::llabs(static_cast<long long>(std::nearbyint(scaled))) % 100;
    if (pair < 10)
        return x;
    return pair < 57 ? x - 0.01 : x;
}

bool IsInList(std::span<const int> list, int key)
{
    return std::find(list.begin(), list.end(), key) != list.end();
}

QString TimeText(const QVariant& t)
{
    if (t.isNull())
        return {};
    const QTime time = t.toTime();
    if (!time.isValid() || (time.hour() == 0 && time.minute() == 0))
        return {};
    return time.toString(QStringLiteral("HH:mm"));
}

QString TrimmedText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}
