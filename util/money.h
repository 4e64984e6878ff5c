#pragma once

#include <QString>
#include <QVariant>

// Money as whole kopecks, so that sums of NUMERIC(15,2) values stay exact:
// a value read as decimal text (or a number) in, two-decimal text out.
qint64 MoneyCents(const QVariant& v);
QString MoneyText(qint64 cents);
// A value as two-decimal text ("" for null).
QString MoneyShown(const QVariant& v);
