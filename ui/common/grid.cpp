#include "ui/common/grid.h"

#include <QAbstractItemDelegate>
#include <QApplication>

#include <QHeaderView>
#include <QTableView>

QTableView* MakeGrid(QWidget* parent, const char* name, const QString& hint, QAbstractItemModel* model)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setStatusTip(hint);
    if (model)
        g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setTabKeyNavigation(false);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 8);
    g->setWordWrap(false);
    return g;
}

QTableView* MakePickGrid(QWidget* parent, const char* name, QAbstractItemModel* model, const QString& hint)
{
    QTableView* g = MakeGrid(parent, name, hint, model);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setAlternatingRowColors(true);
    return g;
}

void AllowInPlaceEdit(QTableView* grid)
{
    grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

bool DropGridEdit(QTableView* grid)
{
    // Cell editors live on the grid's viewport.
    QWidget* editor = QApplication::focusWidget();
    if (!editor || !grid->viewport()->isAncestorOf(editor))
        return false;
    while (editor->parentWidget() != grid->viewport())
        editor = editor->parentWidget();
    QAbstractItemDelegate* delegate = grid->itemDelegateForColumn(grid->currentIndex().column());
    if (!delegate)
        delegate = grid->itemDelegate();
    emit delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    grid->setFocus();
    return true;
}
