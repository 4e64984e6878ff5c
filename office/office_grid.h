#pragma once

class QTableView;
class QWidget;

// Grids of the office screens are edited in place: a typed key or F2 opens
// the cell's editor, Enter stores the cell, Esc drops the change.

// Lets `grid` edit its cells in place.
void AllowInPlaceEdit(QTableView* grid);

// True while `w` is the open cell editor of `grid` (or inside it).
bool IsGridEditor(const QTableView* grid, const QWidget* w);

// Closes the open cell editor of `grid` without storing; false when none is open.
bool DropGridEdit(QTableView* grid);
