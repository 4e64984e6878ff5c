#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

// Grids copied into a spreadsheet workbook (.xlsx).
//
// The workbook has one sheet, "Лист1". Row 1 holds the column titles in bold;
// each model row follows in the next sheet row, the exported columns from
// column A on. A cell takes the model's display value:
//   - a floating-point value is a number shown with two decimals ("0.00");
//     a display text that is such a number ("12,50" or "12.50") over a
//     floating-point edit value is written as that number too;
//   - a whole number is a number;
//   - a date, a time, a date and time are dates shown as dd.mm.yyyy, hh:mm,
//     dd.mm.yyyy hh:mm (dates before 1901 stay text);
//   - anything else is its text; null and empty values leave the cell blank.
// Column widths fit the longest title or cell text of each column.

// What to export: a flat model and its columns, left to right.
struct SpreadsheetGrid {
    QAbstractItemModel* model = nullptr;
    QList<int> columns;   // model columns in sheet order; empty: every column
    QStringList captions; // titles by sheet column; a missing or null one comes from the model's header
};

// Writes the workbook to `path` (replacing the file); rows a model fetches in
// portions are all fetched first. Empty on success, otherwise the reason.
QString WriteSpreadsheet(const SpreadsheetGrid& grid, const QString& path);
