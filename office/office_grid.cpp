/*
 * Helpers for grids edited in place: which keys open a cell editor, and closing the open editor
 * without storing its text.
 */
#include "office/office_grid.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QTableView>

void AllowInPlaceEdit(QTableView* grid)
{
    grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

bool IsGridEditor(const QTableView* grid, const QWidget* w)
{
    // Cell editors live on the grid's viewport.
    return w && grid->viewport()->isAncestorOf(w);
}

bool DropGridEdit(QTableView* grid)
{
    QWidget* editor = QApplication::focusWidget();
    if (!IsGridEditor(grid, editor))
        return false;
    // Climbs from the focused child to the editor itself, the direct child of the viewport.
    while (editor->parentWidget() != grid->viewport())
        editor = editor->parentWidget();
    emit grid->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    return true;
}
