#pragma once

#include "reports/trip_sheet_report.h"

#include <QDate>
#include <QString>

class QWidget;
class TDmSt;

// Printing of trip sheets from the current schedule: at closing (F6), the
// re-print of a departed sheet (Ctrl+F6) and its preview and mail (Shift+F6).
// Each call prepares the document from its template and either opens the
// preview or prints; on a workstation without a printer the document goes to
// a PDF in the documents folder and a message says where. Failures are told
// to the user; the functions return whether the document was shown or printed.

enum class TripSheetOutput {
    Preview,  // the check box "Печать с указ листа (Ctrl-P)" is set
    Direct,   // straight to the default printer
};

// F6, step 6: the sheet with its tickets. Direct printing shows no print
// dialog. The first form reads the sheet and its tickets itself; the second
// takes what the screen has already loaded.
bool PrintTripSheet(TDmSt& dm, int cruiseWork, TripSheetOutput output, QWidget* parent = nullptr);
bool PrintTripSheet(TDmSt& dm, const TripSheetHeader& sheet, const SheetTickets& tickets, TripSheetOutput output,
                    QWidget* parent = nullptr);

// F6, step 7: the extra-baggage sheet. Direct printing shows the print dialog
// first (printer, pages, copies), as its template asks.
bool PrintBaggageAnnex(TDmSt& dm, int cruiseWorkBg, TripSheetOutput output, QWidget* parent = nullptr);

// Ctrl+F6 on a departed row: the sheet with its tickets as they are now,
// always in the preview. Nothing is created or written. (FindTripSheet gives
// the sheet of a trip on a date.)
bool RePrintTripSheet(TDmSt& dm, int cruiseWork, QWidget* parent = nullptr);

// Shift+F6 on a departed row: the e-mail trip sheet in the preview, then the
// mail step below.
bool PreviewAndMailTripSheet(TDmSt& dm, int cruiseWork, QWidget* parent = nullptr);

enum class MailOutcome { Declined, NoFileName, ExportFailed, SendFailed, Sent };

// The mail step of Shift+F6: asks "Отправить ведомость " (No first); on Yes
// exports `report` as RTF to the file the setting S_FNAME names (a relative
// name lies in the documents folder) and mails it to S_TO with the subject
// "Рейс " + trip number + " Дата " + date. The file is removed before the
// export, so a file left by an earlier run is never sent; an export that
// fails is reported and nothing is mailed.
MailOutcome MailTripSheet(TDmSt& dm, const rpt::RenderedReport& report, const QString& tripNumber,
                          const QDate& date, QWidget* parent = nullptr);

// Where the mailed RTF goes: S_FNAME trimmed, relative names in the
// documents folder; empty when the setting is blank.
QString TripSheetMailFile(TDmSt& dm);

// Texts of the messages.
QString MsgNoFileName();        // " Отсутствует имя файла "
QString MsgAskSend();           // "Отправить ведомость "
QString MsgExportFailed(const QString& path);
QString MsgNoTripSheet();
QString MsgReportFailed(const QString& detail);
