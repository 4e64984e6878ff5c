#include "ui/common/grid.h"
#include "ui/common/table_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

bool rowInSight(const QTableView& g, int row)
{
    const QRect r = g.visualRect(g.model()->index(row, 0));
    return r.isValid() && g.viewport()->rect().contains(r);
}

} // namespace

// A list opens on a row far down (the next departure) while its window is
// still small, then the window grows or shrinks: the row stays in sight,
// and a row already in sight does not make the list scroll.
TEST(Grid, TheCurrentRowStaysInSightWhenTheGridChangesSize)
{
    QStandardItemModel model(300, 3);
    for (int r = 0; r < 300; ++r)
        model.setData(model.index(r, 0), QString::number(r));
    QWidget window;
    QTableView* g = MakeGrid(&window, "DBGTest", QStringLiteral("hint"), &model);
    window.resize(400, 200);
    g->setGeometry(0, 0, 400, 200);
    window.show();
    QApplication::processEvents();

    g->setCurrentIndex(model.index(250, 0));
    g->scrollTo(model.index(250, 0));
    QApplication::processEvents();
    ASSERT_TRUE(rowInSight(*g, 250));

    for (const QSize size : {QSize(400, 700), QSize(400, 90), QSize(800, 400)}) {
        SCOPED_TRACE(size.height());
        g->resize(size);
        QApplication::processEvents();
        EXPECT_TRUE(rowInSight(*g, 250));
    }

    // In sight already: the first visible row stays where it is.
    g->setCurrentIndex(model.index(g->rowAt(0) + 2, 0));
    const int top = g->rowAt(0);
    g->resize(400, 500);
    QApplication::processEvents();
    EXPECT_EQ(g->rowAt(0), top);
}

// A list of long names shows them whole, up to a cap, and a short column
// keeps at least its title.
TEST(Grid, ColumnsFitTheirTextUpToACap)
{
    const QString route = QStringLiteral("Ростов-на-Дону — Каменск-Шахтинский");
    QStandardItemModel model(3, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Рейс"), QStringLiteral("Маршрут"), QStringLiteral("Примечание")});
    for (int r = 0; r < 3; ++r) {
        model.setData(model.index(r, 0), QString::number(100 + r));
        model.setData(model.index(r, 1), route);
        model.setData(model.index(r, 2), QString(300, QLatin1Char('x')));
    }
    QWidget window;
    QTableView* g = MakeGrid(&window, "DBGTest", QString(), &model);
    FitColumnsToText(g, 60);
    const QFontMetrics fm = g->fontMetrics();
    const QHeaderView* h = g->horizontalHeader();
    EXPECT_GE(h->sectionSize(1), fm.horizontalAdvance(route));
    EXPECT_GE(h->sectionSize(0), g->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Рейс")));
    EXPECT_EQ(h->sectionSize(2), fm.horizontalAdvance(QLatin1Char('0')) * 60);
}

// A grid made over rows read from the database fits its columns each time
// the rows are set.
TEST(Grid, AListOfRowsFitsItsColumnsWhenLoaded)
{
    TTableModel model({{QStringLiteral("Рейс"), QStringLiteral("NOMER")},
                       {QStringLiteral("Маршрут"), QStringLiteral("ROUTE")}});
    QWidget window;
    QTableView* g = MakeGrid(&window, "DBGTest", QString(), &model);
    const QFontMetrics fm = g->fontMetrics();
    for (const QString& route :
         {QStringLiteral("Ростов-на-Дону — Азов"), QStringLiteral("Ростов-на-Дону — Каменск-Шахтинский")}) {
        SCOPED_TRACE(route.toStdString());
        DataTable rows(QStringList{QStringLiteral("NOMER"), QStringLiteral("ROUTE")});
        const int r = rows.addRow();
        rows.set(r, QStringLiteral("NOMER"), QStringLiteral("401"));
        rows.set(r, QStringLiteral("ROUTE"), route);
        model.setRows(std::move(rows));
        EXPECT_GE(g->horizontalHeader()->sectionSize(1), fm.horizontalAdvance(route));
    }
}
