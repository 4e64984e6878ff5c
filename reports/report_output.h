#pragma once

#include "reports/report_engine.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QPainter;
class QWidget;

// Where a prepared document goes: text pages, paint, files, the printer.
namespace rpt {

// The document as lines of characters, one list per page, trailing blanks and
// trailing empty lines cut. Grid documents come out cell for cell; page
// documents are set on an approximate grid of 2 x 4.2 mm cells.
QVector<QStringList> TextPages(const RenderedReport& r);
// The pages joined, each line ended by "\n", pages parted by "\f".
QString PlainText(const RenderedReport& r);

// Paints one page (0-based). The painter's unit is 0.01 mm and its origin
// the top left corner of the paper.
void PaintPage(QPainter& painter, const RenderedReport& r, int page);

enum class ExportFormat { Pdf, Rtf, Text, Xlsx };
// File-name extension of a format, without the dot.
QString ExportSuffix(ExportFormat f);
// Writes the document, or its pages first..last (1-based, 0 = to the end),
// into `path`. The file is written through a temporary one and appears only
// complete; on failure *error says why and no file is left behind.
bool ExportDocument(const RenderedReport& r, ExportFormat f, const QString& path, QString* error,
                    int firstPage = 1, int lastPage = 0);

// Whether this workstation can print: it has a printer, and
// $DISPATCHER_NO_PRINTER is not set (a kiosk or test without printing).
bool HasPrinter();

struct PrintRequest {
    QWidget* parent = nullptr;
    bool showDialog = false;    // printer, pages and copies asked first
    int firstPage = 1;          // 1-based; lastPage 0 = to the end
    int lastPage = 0;
    QString pdfDir;             // where the PDF goes when there is no printer
    QString documentName;       // base of that PDF's file name
};

enum class PrintOutcome { Printed, SavedPdf, Cancelled, Failed };

// Prints on the default printer (after the print dialog when asked). Without
// a printer writes a PDF into pdfDir and says where in a message. Failures
// are reported to the user; *savedPath receives the PDF's path.
PrintOutcome PrintDocument(const RenderedReport& r, const PrintRequest& req, QString* savedPath = nullptr);

// Texts of the messages.
QString MsgSavedInstead(const QString& path);
QString MsgCannotSave(const QString& path);
QString MsgPrinterFailed(const QString& printer);

} // namespace rpt
