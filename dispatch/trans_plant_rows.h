#pragma once

#include <QTableView>
#include <QWidget>

#include "ui/common/table_model.h"

// Small helpers the transfer window's files share.
namespace transplant {

// The current row of a grid over `m`; -1 when none.
inline int currentRowOf(const QTableView* v, const TTableModel* m)
{
    const int r = v->currentIndex().row();
    return r >= 0 && r < m->rowCount() ? r : -1;
}

// Whether `target` is the grid or a part of it.
inline bool isOn(const QTableView* v, const QWidget* target)
{
    return target == v || (target && v->isAncestorOf(target));
}

} // namespace transplant
