/*
 * Tests WriteSpreadsheet with the helpers of SpreadsheetFixture. A SpreadsheetGrid names a model,
 * the columns to export and optional captions; the file is written to path() and read back with
 * readWorkbook, then cells, formats and column widths are checked. An empty returned string means
 * success.
 */
#include "util/spreadsheet.h"

#include <gtest/gtest.h>

#include "support/workbook.h"

using UtilSpreadsheet = SpreadsheetFixture;

TEST_F(UtilSpreadsheet, WritesTitlesValuesAndFormats)
{
    QStandardItemModel source;
    fill(source);
    PriceAsText shown;
    shown.setSourceModel(&source);

    // The column list sets which source columns are exported and in what order; a column that is
    // not listed, such as the key column, is left out.
    SpreadsheetGrid grid{&shown, {Number, Departure, Price, Seats, Date, Station}, {}};
    // An empty caption falls back to the model's header text; only the third column is renamed.
    grid.captions = {QString(), QString(), QStringLiteral("Цена, грн")}; // the rest from the header
    ASSERT_EQ(WriteSpreadsheet(grid, path()), QString());

    const Workbook book = readWorkbook(path());
    EXPECT_EQ(book.sheetNames, QStringList{"Лист1"});
    // One bold title row plus two data rows.
    EXPECT_EQ(book.lastRow, 3);

    // The numbers show how values are stored: 07:05 is a fraction of a day, (7*60+5)/1440 ≈
    // 0.2951, shown as hh:mm. The date is serial 42125 shown as dd.mm.yyyy. "00012" stays text so
    // that its zeros are kept.
    const struct {
        const char* ref;
        bool isText;
        const char* text;
        double number;
        bool bold;
        const char* format;
    } expected[] = {
        {"A1", true, "Номер", 0, true, "General"},
        {"C1", true, "Цена, грн", 0, true, "General"},
        {"F1", true, "Станция", 0, true, "General"},
        {"A2", true, "00012", 0, false, "General"},
        {"B2", false, "", (7 * 60 + 5) / 1440.0, false, "hh:mm"},
        {"C2", false, "", 12.5, false, "0.00"},
        {"D2", false, "", 45, false, "General"},
        {"E2", false, "", 42125, false, "dd.mm.yyyy"}, // 01.05.2015
        {"F2", true, "Киев АС \"Центральная\"", 0, false, "General"},
        {"D3", false, "", 0, false, "General"},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(book.cells.contains(e.ref)) << e.ref;
        const SheetCell& cell = book.cells[e.ref];
        EXPECT_EQ(cell.isText, e.isText) << e.ref;
        EXPECT_EQ(cell.text, QString::fromUtf8(e.text)) << e.ref;
        EXPECT_NEAR(cell.number, e.number, 1e-9) << e.ref;
        EXPECT_EQ(cell.bold, e.bold) << e.ref;
        EXPECT_EQ(cell.format, QString::fromUtf8(e.format)) << e.ref;
    }
    // A null price and an empty station leave blanks; the key column is not exported.
    EXPECT_FALSE(book.cells.contains("C3"));
    EXPECT_FALSE(book.cells.contains("F3"));
    EXPECT_FALSE(book.cells.contains("G1"));

    // Widths follow the longest text: the station name, the bold "Цена, грн", the date.
    EXPECT_GE(book.widths.value(6), 21);
    // Width indices are 1-based columns: 6 is F, the station; 3 is C, the price; 5 is E, the date.
    EXPECT_GE(book.widths.value(3), 9);
    EXPECT_GE(book.widths.value(5), 10);
    EXPECT_LT(book.widths.value(5), book.widths.value(6));
}

TEST_F(UtilSpreadsheet, EmptyGridGivesTheTitleRowOnly)
{
    QStandardItemModel empty(0, 2);
    empty.setHorizontalHeaderLabels({"Рейс", "Перевозчик"});
    // An empty column list exports every column; with no rows only the two bold titles are
    // written.
    ASSERT_EQ(WriteSpreadsheet({&empty, {}, {}}, path()), QString());

    const Workbook book = readWorkbook(path());
    EXPECT_EQ(book.lastRow, 1);
    EXPECT_EQ(book.cells.size(), 2);
    EXPECT_EQ(book.cells["B1"].text, "Перевозчик");
    EXPECT_TRUE(book.cells["B1"].bold);
}

TEST_F(UtilSpreadsheet, FetchesEveryRowFirst)
{
    Portions model;
    // A caption given for the single column replaces its header text.
    ASSERT_EQ(WriteSpreadsheet({&model, {}, {"Сумма"}}, path()), QString());

    const Workbook book = readWorkbook(path());
    // A last row of 251 means 250 data rows below the title, all written, including the last value
    // 124.5 in the 0.00 format.
    EXPECT_EQ(book.lastRow, 251);
    EXPECT_DOUBLE_EQ(book.cells["A251"].number, 124.5);
    EXPECT_EQ(book.cells["A251"].format, "0.00");
}
