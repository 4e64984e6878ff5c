/*
 * Renders a small report from its text description, opens it in a ReportPreview, pages through it
 * with keys, and exports it as text to compare with PlainText of the same rendering.
 */
#include "ui/common/report_preview.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "support/report_checks.h"
#include "reports/report_output.h"

using namespace rpt;
using reportcheck::RenderText;
using reportcheck::Table;

TEST(ReportPreview, PagesThroughByKeysAndExports)
{
    const char* text = R"(
title "Пробный лист"
layout grid
paper 100 100
margins 0 0 0 0
columns 20
lines 3
band row n
  text 0 0 5 = N
)";
    ReportData d;
    // Seven rows at three lines a page make three pages of 3, 3 and 1 rows.
    d.setTable(QStringLiteral("n"), Table({QStringLiteral("N")}, {{1}, {2}, {3}, {4}, {5}, {6}, {7}}));
    const RenderedReport r = RenderText(QString::fromUtf8(text), d);
    ASSERT_EQ(r.pageCount(), 3);
    ReportPreview preview(r, PreviewOptions{});
    EXPECT_TRUE(preview.windowTitle().contains(QStringLiteral("Пробный лист")));
    EXPECT_EQ(preview.page(), 0);
    struct Step {
        Qt::Key key;
        int page;
    };
    // Paging stops at the ends: PageDown on the last page and PageUp on the first stay put, while
    // End and Home jump to the last and first page.
    for (const Step s : {Step{Qt::Key_PageDown, 1}, Step{Qt::Key_End, 2}, Step{Qt::Key_PageDown, 2},
                         Step{Qt::Key_PageUp, 1}, Step{Qt::Key_Home, 0}, Step{Qt::Key_PageUp, 0}}) {
        QTest::keyClick(&preview, s.key);
        EXPECT_EQ(preview.page(), s.page) << s.key;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(preview.exportTo(ExportFormat::Text, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), PlainText(r));
}
