#pragma once

// Helpers of the report tests: golden files, text read back from PDF and RTF,
// small templates rendered.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include "reports/report_data.h"
#include "reports/report_engine.h"

#include <gtest/gtest.h>

namespace reportcheck {

// Compares `actual` byte for byte with tests/reports/golden/<name>; with
// DISPATCHER_UPDATE_GOLDEN=1 in the environment the file is rewritten instead.
::testing::AssertionResult MatchesGolden(const QString& name, const QString& actual);

// The text of a PDF by pdftotext -layout; empty when the tool is missing.
QString PdfText(const QString& pdfPath, QString* error);

// A word of a PDF page with its box, in points from the page's top left.
struct PdfWord {
    int page = 0;          // 1-based
    double pageWidth = 0;  // of its page
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

// The words of a PDF by pdftotext -bbox; empty (and `error` set) when the tool is missing.
QVector<PdfWord> PdfWords(const QString& pdfPath, QString* error);

// The plain text of an RTF file as our writer makes it: \par ends a line,
// \page ends a page ("\f"), \uN? escapes are decoded, groups of the header
// (font table) and control words are dropped.
QString RtfText(const QByteArray& rtf);

// Every non-blank line of `expected` occurs, blanks collapsed, in `text`
// with its blanks collapsed the same way.
::testing::AssertionResult ContainsLines(const QString& text, const QString& expected);

// Parses a template text and renders it, or fails the test.
rpt::RenderedReport RenderText(const QString& templateText, const rpt::ReportData& data);

// A table of the given columns and rows.
rpt::DataTable Table(const QStringList& fields, const QVector<QVariantList>& rows);

} // namespace reportcheck
