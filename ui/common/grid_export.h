#pragma once

#include <QDateTime>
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

// Writes the grid to a new workbook in `folder` (the workstation's documents
// folder; the home folder when empty), named after the window and the moment
// ("Текущее расписание 2026-12-13 10-42-05.xlsx"), and opens it with the
// desktop's default application. When nothing can open it the message says
// where the file is. A failure is shown through Messages; the result says
// whether the workbook was written and opened.
bool ExportGridToSpreadsheet(const SpreadsheetGrid& grid, const QString& folder, QWidget* parent = nullptr);
bool ExportGridToSpreadsheet(QTableView& grid, const QString& folder);

// The file name a workbook of `title` gets at `when`: characters a file name
// cannot hold become blanks.
QString SpreadsheetFileName(const QString& title, const QDateTime& when);

// Hands a written file to the desktop. The default opens it with
// QDesktopServices; tests put in one that only records the path.
using DocumentOpener = std::function<bool(const QString& path)>;

// Replaces the opener; returns the previous one. An empty opener restores the default.
DocumentOpener SetDocumentOpener(DocumentOpener opener);
