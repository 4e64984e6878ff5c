#include "ui/common/grid.h"

#include "ui/common/pick_list.h"
#include "ui/common/table_model.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

namespace {

// Keeps a grid's current row in sight when its viewport changes size: a
// list opened on the row of the next departure is usually laid out, shown
// and then maximised, and the row it scrolled to before may lie outside the
// final viewport. A row already in sight does not move. The scroll waits
// until the view has taken its new size and scroll ranges.
class KeepCurrentInSight : public QObject {
public:
    explicit KeepCurrentInSight(QTableView* grid) : QObject(grid), grid_(grid) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize && !pending_) {
            pending_ = true;
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                const QModelIndex i = grid_->currentIndex();
                if (i.isValid())
                    grid_->scrollTo(i);
            });
        }
        return false;
    }

private:
    QTableView* grid_;
    bool pending_ = false;
};

} // namespace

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
    g->viewport()->installEventFilter(new KeepCurrentInSight(g));
    // A list of rows read from the database (the kit's two row models) fits
    // its columns to what it shows each time it is loaded.
    if (qobject_cast<TTableModel*>(model) || qobject_cast<TPickModel*>(model))
        FitColumnsOnLoad(g);
    return g;
}

QTableView* MakePickGrid(QWidget* parent, const char* name, QAbstractItemModel* model, const QString& hint)
{
    QTableView* g = MakeGrid(parent, name, hint, model);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setAlternatingRowColors(true);
    return g;
}

void FitColumnsToText(QTableView* grid, int maxChars)
{
    QHeaderView* h = grid->horizontalHeader();
    // Rows beyond the ones on screen that the sizing looks at: enough for a
    // fair width, few enough for a list of thousands of rows.
    h->setResizeContentsPrecision(100);
    grid->resizeColumnsToContents();
    const int widest = grid->fontMetrics().horizontalAdvance(QLatin1Char('0')) * maxChars;
    for (int c = 0; c < h->count(); ++c) {
        if (h->sectionSize(c) > widest)
            h->resizeSection(c, widest);
    }
}

void FitColumnsOnLoad(QTableView* grid)
{
    if (QAbstractItemModel* model = grid->model())
        QObject::connect(model, &QAbstractItemModel::modelReset, grid, [grid] { FitColumnsToText(grid); });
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
