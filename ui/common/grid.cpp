#include "ui/common/grid.h"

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
