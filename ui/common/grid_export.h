#pragma once

#include <QString>

#include <functional>

#include "util/spreadsheet.h"

class QTableView;
class QWidget;

// Grids exported to a spreadsheet workbook that the desktop's default
// application then opens.

// The grid as its user sees it: the view's model, the columns that are not
// hidden in their on-screen order, the header's captions.
SpreadsheetGrid GridOf(const QTableView& view);

// Writes the grid to a new file in the temporary folder and opens it with the
// desktop's default application. A failure is shown through Messages; the
// result says whether the workbook was written and opened.
bool ExportGridToSpreadsheet(const SpreadsheetGrid& grid, QWidget* parent = nullptr);
bool ExportGridToSpreadsheet(QTableView& grid);

// Hands a written file to the desktop. The default opens it with
// QDesktopServices; tests put in one that only records the path.
using DocumentOpener = std::function<bool(const QString& path)>;

// Replaces the opener; returns the previous one. An empty opener restores the default.
DocumentOpener SetDocumentOpener(DocumentOpener opener);
