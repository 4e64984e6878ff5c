#include "ui/common/grid_export.h"

#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include "app/messages.h"
#include "support/workbook.h"

using GridExport = SpreadsheetFixture;

TEST_F(GridExport, ExportsTheViewAsShownAndOpensIt)
{
    QStandardItemModel model;
    fill(model);
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(Key, true);
    view.horizontalHeader()->moveSection(Station, 0); // the station first on screen

    QStringList opened;
    const DocumentOpener previous = SetDocumentOpener([&](const QString& p) {
        opened.append(p);
        return true;
    });
    MessageCapture messages;
    EXPECT_TRUE(ExportGridToSpreadsheet(view));
    SetDocumentOpener(previous);

    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(".xlsx"));
    EXPECT_TRUE(messages.shown.isEmpty());
    const Workbook book = readWorkbook(opened[0]);
    QFile::remove(opened[0]);

    EXPECT_EQ(book.cells["A1"].text, "Станция");
    EXPECT_EQ(book.cells["B1"].text, "Номер");
    EXPECT_EQ(book.cells["A2"].text, "Киев АС \"Центральная\"");
    EXPECT_FALSE(book.cells.contains("G1")); // six visible columns
    EXPECT_TRUE(book.cells.contains("F1"));
}

TEST_F(GridExport, FailureToOpenIsShownAndTheFileKept)
{
    QStandardItemModel model(1, 1);
    QString written;
    const DocumentOpener previous = SetDocumentOpener([&](const QString& p) {
        written = p;
        return false;
    });
    MessageCapture messages;
    EXPECT_FALSE(ExportGridToSpreadsheet({&model, {}, {}}));
    SetDocumentOpener(previous);

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains("Не удалось открыть файл")) << messages.shown[0].toStdString();
    EXPECT_TRUE(QFile::exists(written));
    QFile::remove(written);
}
