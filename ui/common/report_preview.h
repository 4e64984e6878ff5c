#pragma once

#include "reports/report_output.h"

#include <QDialog>

class QLabel;
class QScrollArea;
class SettingsRecord;

namespace rpt {

struct PreviewOptions {
    QString pdfDir;                               // printing without a printer writes here
    QString documentName;                         // base of the file names offered
    const SettingsRecord* mailSettings = nullptr; // "Почта" is offered when given
    QString mailTo;                               // recipients offered
    QString mailSubject;
    bool mailPlainToLoopback = false;             // see MailSettings
};

// The preview window of a prepared document: page through it, print chosen
// pages, export it (PDF, RTF, text, spreadsheet) or send it by mail.
// Keys: PgDn/PgUp next and previous page, Home/End first and last, Ctrl+P
// print, + and - zoom, F10 or Esc close.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(const RenderedReport& report, PreviewOptions options, QWidget* parent = nullptr);

    const RenderedReport& report() const { return report_; }
    int page() const { return page_; }  // 0-based
    void setPage(int page);
    double zoom() const { return zoom_; }
    void setZoom(double zoom);

    // The print dialog (printer, pages, copies); without a printer, a PDF.
    void printPages();
    // Writes the document into `path`; a failure is told to the user.
    bool exportTo(ExportFormat format, const QString& path);
    // Asks a file name, then exportTo.
    void exportAs(ExportFormat format);
    // Asks the recipients and mails the document as RTF.
    void sendByMail();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void render();

    RenderedReport report_;
    PreviewOptions options_;
    int page_ = 0;
    double zoom_ = 1.0;
    QScrollArea* scroll_ = nullptr;
    QLabel* view_ = nullptr;
    QLabel* pageLabel_ = nullptr;
};

// Shows the preview modally; returns when it is closed.
void ShowPreview(const RenderedReport& report, const PreviewOptions& options, QWidget* parent = nullptr);

} // namespace rpt
