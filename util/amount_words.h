#pragma once

#include <QString>

// Sums of money in words, as printed on trip sheets and cash orders:
//   AmountInWordsUah(1234.05, kAmountRussian) == "одна тысяча двести тридцать четыре гривны 05 коп"
//
// The amount is first rounded to whole kopecks (half away from zero). The text
// is lower case: the groups of billions, millions and thousands with their unit
// words, the hundreds-tens-units of the rest, the currency word in the form the
// integer part asks for, the kopecks as two digits and "коп", one blank between
// words. Hryvnias and thousands are feminine, roubles, millions and billions
// masculine. The Ukrainian apostrophe is printed as U+2019 (’).
//
// Empty text when the rounded amount is below 1 (zero and negative amounts
// included), above kAmountInWordsMax, or not a number.

inline constexpr int kAmountRussian = 1;
inline constexpr int kAmountUkrainian = 2;

// 999 999 999 999,99: four groups of three digits.
inline constexpr double kAmountInWordsMax = 999999999999.99;

// Hryvnias; `language` is kAmountUkrainian for Ukrainian, anything else Russian.
QString AmountInWordsUah(double amount, int language);

// Roubles, in Russian.
QString AmountInWordsRub(double amount);
