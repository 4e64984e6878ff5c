/*
 * Prepares trip-sheet and baggage documents and sends them to the preview, the printer or the
 * mail. Each entry point loads its data (loadSheet or LoadBaggageSheet), renders it with
 * RenderTripSheet or RenderBaggageAnnex, and hands the rendered report to output, which either
 * opens the preview or prints. Every load or render failure goes through failed, which logs it,
 * shows it and returns false. The mail path exports the report as RTF to the file
 * TripSheetMailFile resolves from the settings and sends it; subjectOf gives the same subject to
 * the preview's mail and to the sent mail.
 */
#include "dispatch/trip_sheet_print.h"

#include "app/dmst.h"
#include "ui/common/report_preview.h"
#include "app/messages.h"
#include "ui/common/mail_send.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcTripSheet, "dispatcher.tripsheet")

QString MsgNoFileName()
{
    return QStringLiteral(" Отсутствует имя файла ");
}

QString MsgAskSend()
{
    return QStringLiteral("Отправить ведомость ");
}

QString MsgExportFailed(const QString& path)
{
    return QStringLiteral(" Ведомость не записана в файл ") + QDir::toNativeSeparators(path)
           + QStringLiteral(". Письмо не отправлено ");
}

QString MsgNoTripSheet()
{
    return QStringLiteral(" Ведомость не найдена ");
}

QString MsgReportFailed(const QString& detail)
{
    return QStringLiteral(" Документ не подготовлен: ") + detail + QLatin1Char(' ');
}

namespace {

QString subjectOf(const QString& tripNumber, const QDate& date)
{
    // The trip number is trimmed of spaces, and the date is written as two-digit day, two-digit
    // month and four-digit year, separated by dots.
    return QStringLiteral("Рейс ") + tripNumber.trimmed() + QStringLiteral(" Дата ")
           + date.toString(QStringLiteral("dd.MM.yyyy"));
}

rpt::PreviewOptions previewOptions(TDmSt& dm, const QString& documentName, const QString& subject)
{
    // The preview's own mail gets S_TO trimmed, the same address MailTripSheet sends to.
    rpt::PreviewOptions o;
    o.pdfDir = dm.Config().pdfDir;
    o.documentName = documentName;
    o.mailSettings = &dm.QSetting();
    o.mailPlainToLoopback = dm.Config().mailPlainToLoopback;
    o.mailTo = dm.QSetting().text(Setting::S_TO).trimmed();
    o.mailSubject = subject;
    return o;
}

bool output(TDmSt& dm, const rpt::RenderedReport& r, TripSheetOutput mode, const QString& documentName,
            const QString& subject, QWidget* parent)
{
    // A preview always counts as success once opened. A print counts only when the document was
    // printed or saved as a PDF, so a cancelled or failed print returns false.
    if (mode == TripSheetOutput::Preview) {
        rpt::ShowPreview(r, previewOptions(dm, documentName, subject), parent);
        return true;
    }
    rpt::PrintRequest req;
    req.parent = parent;
    // Whether the print dialog appears comes from the rendered report's setup, not from the
    // caller.
    req.showDialog = r.setup.printDialog;
    req.pdfDir = dm.Config().pdfDir;
    req.documentName = documentName;
    const rpt::PrintOutcome o = rpt::PrintDocument(r, req);
    return o == rpt::PrintOutcome::Printed || o == rpt::PrintOutcome::SavedPdf;
}

bool failed(const QString& detail, QWidget* parent)
{
    // Always returns false, so callers can return its result directly.
    qCWarning(lcTripSheet).noquote() << detail;
    Messages::Show(MsgReportFailed(detail), parent);
    return false;
}

// A sheet with its tickets; tells the user when it fails.
bool loadSheet(TDmSt& dm, int cruiseWork, TripSheetHeader* sheet, SheetTickets* tickets, QWidget* parent)
{
    QString error;
    if (!LoadTripSheetHeader(dm, cruiseWork, sheet, &error)) {
        // A failed load with an empty error means the sheet was not found rather than a database
        // error; the user gets the not-found message and nothing is logged.
        if (!error.isEmpty())
            return failed(error, parent);
        Messages::Show(MsgNoTripSheet(), parent);
        return false;
    }
    if (!LoadSheetTickets(dm, cruiseWork, tickets, &error))
        return failed(error, parent);
    return true;
}

} // namespace

bool PrintTripSheet(TDmSt& dm, const TripSheetHeader& sheet, const SheetTickets& tickets, TripSheetOutput output_,
                    QWidget* parent)
{
    rpt::RenderedReport r;
    QString error;
    // Renders with the printing template; PreviewAndMailTripSheet uses the mail template instead.
    if (!RenderTripSheet(dm, kTripSheetTemplate, sheet, tickets, &r, &error))
        return failed(error, parent);
    return output(dm, r, output_, QStringLiteral("Ведомость_") + sheet.roll, subjectOf(sheet.nomer, sheet.dat), parent);
}

bool PrintBaggageAnnex(TDmSt& dm, int cruiseWorkBg, TripSheetOutput output_, QWidget* parent)
{
    BaggageSheet sheet;
    QString error;
    if (!LoadBaggageSheet(dm, cruiseWorkBg, &sheet, &error)) {
        if (!error.isEmpty())
            return failed(error, parent);
        Messages::Show(MsgNoTripSheet(), parent);
        return false;
    }
    rpt::RenderedReport r;
    if (!RenderBaggageAnnex(dm, sheet, &r, &error))
        return failed(error, parent);
    // The trip number and date for the subject come from the first row of the baggage data, while
    // the document name is built from the key.
    const QString nomer = sheet.sheet.value(0, QStringLiteral("NOMER")).toString();
    const QDate date = sheet.sheet.value(0, QStringLiteral("DAT")).toDate();
    return output(dm, r, output_, QStringLiteral("Приложение_%1").arg(cruiseWorkBg), subjectOf(nomer, date), parent);
}

bool PrintTripSheet(TDmSt& dm, int cruiseWork, TripSheetOutput output_, QWidget* parent)
{
    TripSheetHeader sheet;
    SheetTickets tickets;
    if (!loadSheet(dm, cruiseWork, &sheet, &tickets, parent))
        return false;
    return PrintTripSheet(dm, sheet, tickets, output_, parent);
}

bool RePrintTripSheet(TDmSt& dm, int cruiseWork, QWidget* parent)
{
    return PrintTripSheet(dm, cruiseWork, TripSheetOutput::Preview, parent);
}

bool PreviewAndMailTripSheet(TDmSt& dm, int cruiseWork, QWidget* parent)
{
    TripSheetHeader sheet;
    SheetTickets tickets;
    if (!loadSheet(dm, cruiseWork, &sheet, &tickets, parent))
        return false;
    rpt::RenderedReport r;
    QString error;
    if (!RenderTripSheet(dm, kTripSheetMailTemplate, sheet, tickets, &r, &error))
        return failed(error, parent);
    const QString subject = subjectOf(sheet.nomer, sheet.dat);
    rpt::ShowPreview(r, previewOptions(dm, QStringLiteral("Ведомость_") + sheet.roll, subject), parent);
    // The mail step runs after ShowPreview returns, and its outcome is not passed on, so this
    // returns true once the preview was shown, whether or not the mail went out.
    MailTripSheet(dm, r, sheet.nomer, sheet.dat, parent);
    return true;
}

QString TripSheetMailFile(TDmSt& dm)
{
    QString name = dm.QSetting().text(Setting::S_FNAME).trimmed();
    if (name.isEmpty())
        return QString();
    // A name written for another system ("c:\ved.rtf") keeps only its file name.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    // A name with a drive letter or any backslash is cut down to its last part: "c:\ved.rtf"
    // becomes "c:/ved.rtf" and then "ved.rtf", which the next step places in the documents folder.
    if (drive.match(name).hasMatch() || name.contains(QLatin1Char('\\'))) {
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        name = QFileInfo(name).fileName();
    }
    if (QFileInfo(name).isRelative())
        name = QDir(dm.Config().pdfDir).filePath(name);
    // cleanPath removes "." and ".." segments and doubled separators.
    return QDir::cleanPath(name);
}

MailOutcome MailTripSheet(TDmSt& dm, const rpt::RenderedReport& report, const QString& tripNumber,
                          const QDate& date, QWidget* parent)
{
    if (!Messages::Ask(MsgAskSend(), false, parent))
        return MailOutcome::Declined;
    const QString path = TripSheetMailFile(dm);
    if (path.isEmpty()) {
        Messages::Show(MsgNoFileName(), parent);
        return MailOutcome::NoFileName;
    }
    // A file left by an earlier export must not go out in place of this one.
    QString error;
    // If the old file cannot be removed, the export is not attempted and the error path below
    // reports it.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        error = QStringLiteral("the old file cannot be removed");
    if (error.isEmpty())
        rpt::ExportDocument(report, rpt::ExportFormat::Rtf, path, &error);
    // The file's existence is checked as well as the error text, so an export that reports no
    // error but writes nothing still stops the mail.
    if (!error.isEmpty() || !QFileInfo::exists(path)) {
        qCWarning(lcTripSheet).noquote() << "trip sheet export to" << path << "failed:" << error;
        Messages::Show(MsgExportFailed(path), parent);
        return MailOutcome::ExportFailed;
    }
    const QString to = dm.QSetting().text(Setting::S_TO).trimmed();
    return SendFileByMail(dm.QSetting(), path, to, subjectOf(tripNumber, date), parent,
                          dm.Config().mailPlainToLoopback) ? MailOutcome::Sent
                                                                                          : MailOutcome::SendFailed;
}
