#pragma once

#include "reports/report_data.h"
#include "reports/report_template.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QVector>

// Lays a template out over report data: walks the bands (title, page headers
// and footers, data headers, groups, rows with their details, footers,
// summary), evaluates the items and breaks pages. The result is a prepared
// document that the preview shows and the outputs print or export.
namespace rpt {

// One thing placed on a page, in layout units from the top left corner of the
// printable area: grid columns and lines, or millimetres.
struct Placed {
    Item::Kind kind = Item::Kind::Text;
    double x = 0, y = 0, w = 0, h = 0;
    QString text;
    Qt::Alignment align = Qt::AlignLeft;
    bool bold = false, italic = false, underline = false, frame = false;
    double fontSize = 0;           // page: points (resolved)
    QChar fill = QLatin1Char('-');
};

struct RenderedPage {
    QVector<Placed> items;
};

struct RenderedReport {
    QString name;                  // template name
    QString title;
    PageSetup setup;
    QVector<RenderedPage> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
};

// Prepares the document. On failure (an expression error, a detail that could
// not be read) returns false with "template: line N: what" in *error.
bool Render(const Template& t, const ReportData& data, RenderedReport* out, QString* error);

// The font of page documents, sized in hundredths of a millimetre (the unit
// the painter of page documents works in).
QFont PageFont(const QString& family, double points, bool bold, bool italic, bool underline);

// Splits a text into at most `maxLines` lines that `fits`, breaking at blanks
// where it can; what does not fit in the last line is cut.
QStringList WrapText(const QString& text, int maxLines, const std::function<bool(const QString&)>& fits);

} // namespace rpt
