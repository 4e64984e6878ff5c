#pragma once

#include <QString>

#include <functional>

#include "reports/report_engine.h"

class QWidget;
class TDmSt;

// How the log and failures documents leave the screen: the preview window,
// or straight to the printer (the print dialog first when asked); without a
// printer the document becomes a PDF in the documents folder.
enum class DiaryOutput { Preview, Direct };

// Where a prepared document goes; a test installs its own and gets the old one back.
using DiaryOutputSink = std::function<bool(const rpt::RenderedReport&, DiaryOutput, bool showDialog, QWidget* parent)>;
DiaryOutputSink SetDiaryOutputSink(DiaryOutputSink sink);

// Sends `report` out; false when it was neither shown nor printed.
bool OutputDiaryDocument(TDmSt& dm, const rpt::RenderedReport& report, DiaryOutput output, bool showDialog,
                         QWidget* parent);
// Tells the user that a document could not be prepared.
void ShowDiaryFailure(const QString& detail, QWidget* parent);
