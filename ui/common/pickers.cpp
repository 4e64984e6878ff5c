/*
 * Keeps one picker function per reference book in a process-wide hash keyed by the book's enum
 * value. It also packs the proxy picker's hint as the carrier code, the route code and an ISO date
 * separated by semicolons, and unpacks it.
 */
#include "ui/common/pickers.h"

#include <QHash>

namespace {

QHash<int, TPicker>& Pickers()
{
    static QHash<int, TPicker> pickers;
    return pickers;
}

}  // namespace

TPicker InstallPicker(TBook book, TPicker picker)
{
    // value() gives an empty function when nothing is installed, so the first install for a book
    // hands back an empty picker.
    TPicker old = Pickers().value(int(book));
    if (picker)
        Pickers().insert(int(book), std::move(picker));
    else
        Pickers().remove(int(book));
    return old;
}

bool HasPicker(TBook book)
{
    return Pickers().contains(int(book));
}

TPick Pick(TBook book, TDmSt& dm, QWidget* parent, const QString& hint)
{
    const TPicker picker = Pickers().value(int(book));
    return picker ? picker(dm, parent, hint) : TPick{};
}

QString ProxyHint(int carrierCode, int routeCode, const QDate& date)
{
    return QStringLiteral("%1;%2;%3").arg(carrierCode).arg(routeCode).arg(date.toString(Qt::ISODate));
}

bool ParseProxyHint(const QString& hint, int* carrierCode, int* routeCode, QDate* date)
{
    const QStringList parts = hint.split(QLatin1Char(';'));
    if (parts.size() != 3)
        return false;
    bool ok1 = false, ok2 = false;
    *carrierCode = parts[0].toInt(&ok1);
    *routeCode = parts[1].toInt(&ok2);
    *date = QDate::fromString(parts[2], Qt::ISODate);
    // All three parts must parse. The outputs are written even when a code is not a number or the
    // date is invalid, and then the result is false.
    return ok1 && ok2 && date->isValid();
}
