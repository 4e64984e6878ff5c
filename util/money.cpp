/*
 * Turns amounts into whole kopecks and back; text is split at the point and both parts read as
 * integers, so decimal text never passes through double, and MoneyShown keeps a null value empty
 * instead of 0.00.
 */
#include "util/money.h"

#include <cmath>

qint64 MoneyCents(const QVariant& v)
{
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return std::llround(v.toDouble() * 100.0);
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
        return v.toLongLong() * 100;
    QString s = v.toString().trimmed();
    if (s.isEmpty())
        return 0;
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative || s.startsWith(QLatin1Char('+')))
        s.remove(0, 1);
    const int dot = s.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? s : s.left(dot);
    QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    // Beyond two decimals: rounded half away from zero.
    const bool roundUp = frac.size() > 2 && frac.at(2) >= QLatin1Char('5');
    // "-12.345" gives whole "12" and frac "345", whose third digit 5 rounds up, then "34", so 1234
    // + 1 and -1235; "7.5" pads to "50" and gives 750.
    frac = (frac + QStringLiteral("00")).left(2);
    const qint64 cents = whole.toLongLong() * 100 + frac.toLongLong() + (roundUp ? 1 : 0);
    return negative ? -cents : cents;
}

QString MoneyText(qint64 cents)
{
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString MoneyShown(const QVariant& v) { return v.isNull() ? QString() : MoneyText(MoneyCents(v)); }
