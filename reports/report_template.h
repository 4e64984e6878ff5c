#pragma once

#include "reports/report_expr.h"

#include <QString>
#include <QStringList>
#include <QVector>

// A report template: page set-up, named expressions and bands of items, read
// from a text file that a station's administrator can edit. The format is
// described in reports/templates/FORMAT.md.
namespace rpt {

enum class LayoutKind {
    Grid,   // dot-matrix: character columns and lines
    Page,   // page printer: millimetres, fonts, frames
};

struct PageSetup {
    LayoutKind kind = LayoutKind::Grid;
    double paperWidth = 210.0;    // mm, as the sheet runs through the printer
    double paperHeight = 297.0;
    double marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0; // mm
    int columns = 80;             // grid: characters per line
    int lines = 0;                // grid: lines per page (0 until resolved)
    QVector<int> copies{0};       // grid: first column of each copy, side by side
    int ruleColumn = -1;          // grid: a vertical rule in this column, -1 none
    bool printDialog = false;     // direct printing asks for printer, pages and copies first
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 10.0;       // page: points

    double bodyWidth() const { return paperWidth - marginLeft - marginRight; }
    double bodyHeight() const { return paperHeight - marginTop - marginBottom; }
    // Grid: one character cell, mm.
    double cellWidth() const { return columns > 0 ? bodyWidth() / columns : 0; }
    double lineHeight() const { return lines > 0 ? bodyHeight() / lines : 0; }
    // The page height in layout units: lines (grid) or mm (page).
    double pageUnits() const { return kind == LayoutKind::Grid ? lines : bodyHeight(); }
};

struct Item {
    enum class Kind { Text, HLine, VLine, Box };
    Kind kind = Kind::Text;
    // Grid: y = line, x = column, w = characters, h = lines.
    // Page: millimetres from the band's top left corner.
    double y = 0, x = 0, w = 0, h = 0;
    QString literal;           // text items without an expression
    ExprPtr expr;              // text items with "= expression"
    ExprPtr when;              // printed only when true
    Qt::Alignment align = Qt::AlignLeft;
    bool bold = false, italic = false, underline = false, frame = false;
    double fontSize = 0;       // page: points, 0 = the template's
    int wrap = 1;              // the text may take up to this many lines
    QChar fill = QLatin1Char('-'); // grid lines
    int sourceLine = 0;
};

// A stacked piece of a band; left out when its condition is false, and as
// tall as its items need (wrapped texts included), at least `height`.
struct Part {
    ExprPtr when;
    double height = 0;
    QVector<Item> items;
};

enum class BandKind { Title, PageHeader, PageFooter, Header, Row, GroupHeader, GroupFooter, Footer, Summary };

struct Band {
    // The name the band's rows are read under.
    QString dataName() const { return data.isEmpty() ? source : data; }

    BandKind kind = BandKind::Title;
    QString source;            // header, row, group*, footer
    QString master;            // row: re-run for each row of this source
    QString data;              // row: the rows come from this source (default: `source`)
    ExprPtr groupBy;           // groupheader: a new group starts when this changes
    ExprPtr when;              // the whole band
    bool newPage = false;      // start on a fresh page
    bool once = false;         // grid: printed once, not per copy
    QVector<Part> parts;
    int sourceLine = 0;
};

struct Let {
    QString name;
    ExprPtr expr;
};

struct Template {
    QString name;              // file name without extension
    QString title;             // the preview window's caption
    PageSetup setup;
    QStringList params;        // texts the screen fills before a run
    QVector<Let> lets;
    QVector<Band> bands;

    // Parses a template text. On error returns false with "line N: what" in *error.
    static bool parse(const QString& text, Template* out, QString* error);
    // Reads and parses a file.
    static bool load(const QString& path, Template* out, QString* error);

    // The row bands run at the top level (no master), in file order.
    QVector<const Band*> topRows() const;
    // The row bands run for each row of `master`.
    QVector<const Band*> detailRows(const QString& master) const;
    // The bands of one kind for a source ("" for title, summary...).
    QVector<const Band*> bandsOf(BandKind kind, const QString& source = QString()) const;
};

// Where templates are read from, first match wins:
//   $DISPATCHER_REPORTS_DIR, ./reports beside the working folder (station.ini),
//   <program folder>/reports, <program folder>/../share/dispatcher/reports,
//   and the source tree's reports/templates.
QStringList TemplateDirs();
// The full path of "<name>.tpl" in the first folder that has it; empty when none.
QString TemplatePath(const QString& name);
// Finds and parses a template. On failure *error says which and why.
bool LoadTemplate(const QString& name, Template* out, QString* error);

} // namespace rpt
