/*
 * Sends a rendered log or failures document out. A sink installed through SetDiaryOutputSink takes
 * every document when one is set. Without a sink, Preview opens the preview window with PDF and
 * mail options taken from the data module. Direct goes through the print request, whose outcome
 * decides the return value.
 */
#include "dispatch/diary_print.h"

#include <QLoggingCategory>

#include "app/dmst.h"
#include "app/messages.h"
#include "reports/report_output.h"
#include "ui/common/report_preview.h"

Q_LOGGING_CATEGORY(lcDiary, "dispatcher.diary")

namespace {

DiaryOutputSink& sink()
{
    static DiaryOutputSink s;
    return s;
}

} // namespace

DiaryOutputSink SetDiaryOutputSink(DiaryOutputSink s)
{
    // The old sink is moved out before the new one is stored. An empty `s` brings back the
    // built-in preview and printing path.
    DiaryOutputSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

bool OutputDiaryDocument(TDmSt& dm, const rpt::RenderedReport& report, DiaryOutput output, bool showDialog,
                         QWidget* parent)
{
    if (sink())
        return sink()(report, output, showDialog, parent);
    if (output == DiaryOutput::Preview) {
        rpt::PreviewOptions o;
        o.pdfDir = dm.Config().pdfDir;
        o.documentName = report.title;
        o.mailSettings = &dm.QSetting();
        o.mailPlainToLoopback = dm.Config().mailPlainToLoopback;
        rpt::ShowPreview(report, o, parent);
        // The preview path reports success as soon as the window has been shown.
        return true;
    }
    rpt::PrintRequest req;
    req.parent = parent;
    req.showDialog = showDialog;
    req.pdfDir = dm.Config().pdfDir;
    req.documentName = report.title;
    const rpt::PrintOutcome o = rpt::PrintDocument(report, req);
    // Any outcome other than printed or saved as PDF returns false.
    return o == rpt::PrintOutcome::Printed || o == rpt::PrintOutcome::SavedPdf;
}

void ShowDiaryFailure(const QString& detail, QWidget* parent)
{
    // The detail goes both to the log category and to the message shown to the user.
    qCWarning(lcDiary).noquote() << detail;
    Messages::Show(QStringLiteral(" Документ не подготовлен: ") + detail + QLatin1Char(' '), parent);
}
