#pragma once

#include <QString>
#include <QVariant>

#include <span>

// Small text and number functions shared by the screens. None keeps state.

// Week-day digits of a trip's periodicity as names: every "1" becomes "Пн",
// "2" "Вт", … "7" "Вс"; everything else stays ("1,3,5" -> "Пн,Ср,Пт").
QString WeekdayNames(const QString& text);

// The season of a seasonal trip as "dd.mm-dd.mm" (start day and month, end
// day and month). A part that is 0 or missing opens the season on the 1st of
// January or closes it at the end of its month (of December when the month is
// missing too); February ends on the 29th.
QString SeasonText(int inD, int inM, int outD, int outM);

// Every occurrence of `find` replaced, scanning left to right without looking
// at inserted text again. An empty `find` leaves the text as it is.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);

// The first character in upper case by the user's locale, the rest unchanged.
QString CapitalizeFirst(const QString& text);

// x rounded to two decimals as it would be written: the value is taken with
// 15 significant digits (so 1.005 counts as 1.005, not 1.00499…) and halves
// go away from zero. Infinities and NaN come back unchanged.
double Round2(double x);

// The cents adjustment of the sales calculator. n = x * 10000 rounded to a
// whole number (halves to even) is written right-aligned in 10 characters and
// its last two characters are read: a "0" first keeps x (third decimal 0);
// otherwise the pair read as a number decides: below 57 gives x - 0.01, 57 and
// above keep x. TrimCents(10.123) == 10.113, TrimCents(10.1257) == 10.1257.
// As written, amounts whose n has a single digit (zero included) read as that
// digit and lose a cent too. Infinities, NaN and amounts too large for n come
// back unchanged.
double TrimCents(double x);

// Whether `key` occurs in the list (a QList<int> or std::vector<int> passes as it is).
bool IsInList(std::span<const int> list, int key);

// A time of day as lists show it: "HH:mm", empty for null and for 00:00
// (which means "no such time").
QString TimeText(const QVariant& t);

// A text column read back: trimmed (CHAR values come back blank-padded),
// empty for null.
QString TrimmedText(const QVariant& v);
