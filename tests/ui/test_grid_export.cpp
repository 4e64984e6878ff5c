/*
 * Exercises the export of a table view to a spreadsheet: the columns are written in their
 * on-screen order without the hidden ones, the file is named after the window title, and its path
 * goes to a replaceable document opener. Each test installs its own opener with SetDocumentOpener,
 * restores the previous one afterwards and captures user messages, so a failed open can be checked
 * for the message that gives the saved path.
 */
#include "ui/common/grid_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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
    // The opener records the path and reports success, so no message is expected and the workbook
    // can be read back from that path.
    const DocumentOpener previous = SetDocumentOpener([&](const QString& p) {
        opened.append(p);
        return true;
    });
    MessageCapture messages;
    QTemporaryDir docs;
    view.setWindowTitle("Текущее расписание");
    EXPECT_TRUE(ExportGridToSpreadsheet(view, docs.filePath("documents")));
    SetDocumentOpener(previous);

    ASSERT_EQ(opened.size(), 1);
    // Only the start of the name is fixed: the window title, a space and then the timestamp part.
    EXPECT_TRUE(opened[0].startsWith(docs.filePath("documents/Текущее расписание 2"))) << opened[0].toStdString();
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

TEST_F(GridExport, FailureToOpenSaysWhereTheFileIsKept)
{
    QStandardItemModel model(1, 1);
    QTemporaryDir docs;
    QString written;
    const DocumentOpener previous = SetDocumentOpener([&](const QString& p) {
        written = p;
        return false;
    });
    MessageCapture messages;
    // Here the grid is given as the model with its two other parts empty rather than as a view;
    // the opener refuses, so the export returns false but keeps the file.
    EXPECT_FALSE(ExportGridToSpreadsheet({&model, {}, {}}, docs.path()));
    SetDocumentOpener(previous);

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0], " Не удалось открыть файл. Таблица сохранена в " + written + " ");
    EXPECT_EQ(QFileInfo(written).dir(), QDir(docs.path()));
    EXPECT_TRUE(QFile::exists(written));
    // SpreadsheetFileName drops the colon, turns the slash into a space, trims the trailing blank
    // and appends the timestamp, with dashes in the time, before .xlsx.
    EXPECT_EQ(SpreadsheetFileName("Журнал: ДЖ/1 ", QDateTime(QDate(2026, 12, 13), QTime(10, 42, 5))),
              "Журнал ДЖ 1 2026-12-13 10-42-05.xlsx");
}
