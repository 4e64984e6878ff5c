/*
 * Table-driven checks of the small text and number helpers: weekday abbreviations, replacement
 * that does not rescan, capitalising, rounding to cents, trimming cents, and membership in a list.
 * UTF-8 literals are turned into QString so that Cyrillic text is compared correctly.
 */
#include "util/utils.h"

#include <QList>

#include <gtest/gtest.h>

#include <vector>

// Each digit 1–7 becomes a two-letter Russian weekday abbreviation. Separators and the digits 8
// and 0 are copied unchanged, and an empty text stays empty.
TEST(UtilFunctions, WeekdayNames)
{
    const struct {
        const char* text;
        const char* names;
    } cases[] = {
        {"1,3,5", "Пн,Ср,Пт"},
        {"1234567", "ПнВтСрЧтПтСбВс"},
        {"6, 7", "Сб, Вс"},
        {"", ""},
        {"8 0", "8 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeekdayNames(QString::fromUtf8(c.text)), QString::fromUtf8(c.names)) << c.text;
}

// Matches are found left to right without overlap, and inserted text is never searched again:
// "aaa" with a→aa gives six a's, and "aaaa" with aa→a gives "aa". An empty search string leaves
// the text as it is.
TEST(UtilFunctions, ReplaceAllDoesNotRescanInsertedText)
{
    const struct {
        const char* text;
        const char* find;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"aaaa", "aa", "a", "aa"},
        {"Рейс 1, рейс 2", "ейс", "ЕЙС", "РЕЙС 1, рЕЙС 2"},
        {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},
        {"a.b.c", ".", "", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceAll(QString::fromUtf8(c.text), QString::fromUtf8(c.find), QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.result))
            << c.text << " / " << c.find;
    }
}

// Only the first character is upper-cased, including Cyrillic and ё. A leading digit is left
// alone, and the rest of the text is never touched.
TEST(UtilFunctions, CapitalizeFirst)
{
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"", ""},
        {"киев", "Киев"},
        {"ёлки ёлки", "Ёлки ёлки"},
        {"Уже", "Уже"},
        {"1 мая", "1 мая"},
        {"odessa CITY", "Odessa CITY"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapitalizeFirst(QString::fromUtf8(c.text)), QString::fromUtf8(c.result)) << c.text;
}

TEST(UtilFunctions, Round2)
{
    const struct {
        double x;
        double rounded;
    } cases[] = {
        {0, 0},         {12.344, 12.34},   {12.345, 12.35},  {1.005, 1.01},   {2.675, 2.68},
        {-1.005, -1.01}, {-12.344, -12.34}, {0.125, 0.13},    {99.995, 100.0}, {123456789.125, 123456789.13},
        {7, 7},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Round2(c.x), c.rounded) << c.x;
}

// The cases show the rule: when the third decimal is not zero and the two digits after the cents
// are below 57, one hundredth is taken off the magnitude. For example, 10.123 has "30" and gives
// 10.113, while -10.123 gives -10.133.
TEST(UtilFunctions, TrimCents)
{
    const struct {
        double x;
        double result;
    } cases[] = {
        {10.123, 10.113},   // "30": below 57
        {10.1256, 10.1156}, // "56"
        {10.1257, 10.1257}, // "57"
        {10.1299, 10.1299},
        {10.1205, 10.1205}, // third decimal 0
        {10.1, 10.1},       // "00"
        {10.11, 10.11},     // "00"
        {12345.6710, 12345.661},
        {-10.123, -10.133}, // the digits, not the sign, decide
        {0, 0},             // nothing to take a kopeck from
        {0.0005, 0.0005},   // "05"
    };
    // The subtraction is not exact in binary, so the result is compared within 1e-9.
    for (const auto& c : cases)
        EXPECT_NEAR(TrimCents(c.x), c.result, 1e-9) << c.x;
}

// IsInList is used with both QList and std::vector; an empty container never contains anything.
TEST(UtilFunctions, IsInList)
{
    const QList<int> seats = {3, 17, 42};
    const std::vector<int> none;
    EXPECT_TRUE(IsInList(seats, 17));
    EXPECT_TRUE(IsInList(seats, 42));
    EXPECT_FALSE(IsInList(seats, 4));
    EXPECT_FALSE(IsInList(none, 0));
}
