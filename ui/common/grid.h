#pragma once

#include <QString>

class QAbstractItemModel;
class QTableView;
class QWidget;

// A read-only list grid as every screen shows one: whole rows selected one
// at a time, no editing in place, no row numbers, Tab leaves the grid, rows
// one text line high, the current row kept in sight when the grid changes
// size. `hint` goes to the status bar while the grid has the focus; `model`
// may be given later. Given here, the columns of a TTableModel or a
// TPickModel are fitted to their text (FitColumnsToText) each time its rows
// are set.
QTableView* MakeGrid(QWidget* parent, const char* name, const QString& hint, QAbstractItemModel* model = nullptr);

// The same for a pick list beside an input: the last column takes the rest
// of the width and rows alternate in colour.
QTableView* MakePickGrid(QWidget* parent, const char* name, QAbstractItemModel* model, const QString& hint);

// Sizes every column of `grid` to its title and the text of its first rows
// (the rows on screen and some more), none wider than `maxChars` digits:
// lists whose names run long (routes, carriers) show them whole instead of
// cut at a fixed width. Called after each load, it follows the new rows.
void FitColumnsToText(QTableView* grid, int maxChars = 40);

// Fits the columns of `grid` each time its model's rows are replaced (a
// model reset). MakeGrid does it for the kit's row models; a screen with a
// row model of its own asks for it here.
void FitColumnsOnLoad(QTableView* grid);

// Grids edited in place (reference books): a typed key or F2 opens the
// cell's editor, Enter stores the cell, Esc drops the change.
void AllowInPlaceEdit(QTableView* grid);

// Closes the open cell editor of `grid` without storing its text and gives
// the focus back to the grid; false when no editor of `grid` has the focus.
bool DropGridEdit(QTableView* grid);
