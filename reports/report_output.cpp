/*
 * Turns a rendered report into printed pages, PDF, RTF, plain text or an XLSX sheet. Text-like
 * outputs and grid painting share one character grid built by charPage: grid documents place items
 * cell for cell, page documents are snapped to a 2 × 4.2 mm grid. Painting works in hundredths of
 * a millimetre, and paintPages scales that to the device resolution before PaintPage chooses
 * paintGrid or paintItems. ExportDocument and PrintDocument take 1-based page ranges, while
 * charPage, PaintPage and r.pages use 0-based indexes. PrintDocument writes a PDF instead when
 * HasPrinter finds no printer.
 */
#include "reports/report_output.h"

#include "app/messages.h"

#include <QBitArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>

#include <cmath>

#ifdef HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

// Category for the warnings logged when an export or a print fails.
Q_LOGGING_CATEGORY(lcReport, "dispatcher.report")

namespace rpt {

namespace {

// Cells of page documents when they are set as text.
constexpr double kTextCellWidth = 2.0;   // mm
// For example, a 190 mm wide body gives ceil(190 / 2.0) = 95 columns.
constexpr double kTextCellHeight = 4.2;  // mm

// A fixed-width text page: each line is `columns` characters padded with spaces, with a parallel
// bit array of bold flags; lines are added on demand, columns never change.
struct CharPage {
    QVector<QString> lines;
    QVector<QBitArray> bold;
    int columns = 0;

    CharPage(int lineCount, int columnCount)
        : lines(lineCount, QString(columnCount, QLatin1Char(' '))),
          bold(lineCount, QBitArray(columnCount)),
          columns(columnCount)
    {
    }

    // Appends blank lines until index `line` exists, so items below the setup's last line make the
    // page longer instead of being lost.
    void grow(int line)
    {
        while (lines.size() <= line) {
            lines << QString(columns, QLatin1Char(' '));
            bold << QBitArray(columns);
        }
    }
    void put(int line, int col, QChar c, bool isBold)
    {
        if (line < 0 || col < 0 || col >= columns)
            return;
        grow(line);
        lines[line][col] = c;
        bold[line].setBit(col, isBold);
    }
    void write(int line, int col, const QString& text, bool isBold)
    {
        // Per character so clipping applies to each one: a text starting at column -2 loses only
        // its first two characters.
        for (int i = 0; i < text.size(); ++i)
            put(line, col + i, text.at(i), isBold);
    }
};

// Cuts to `width`, then pads. Width 5, text "ab": right gives "   ab", centre gives " ab  " (the
// odd space goes right), left adds nothing, so cells after a left-aligned text keep what was
// written there earlier.
QString aligned(const QString& text, int width, Qt::Alignment align)
{
    QString t = text.left(width);
    const int pad = width - t.size();
    if (pad <= 0)
        return t;
    if (align & Qt::AlignRight)
        return QString(pad, QLatin1Char(' ')) + t;
    if (align & Qt::AlignHCenter)
        return QString(pad / 2, QLatin1Char(' ')) + t + QString(pad - pad / 2, QLatin1Char(' '));
    return t;
}

// Grid documents cell for cell; page documents on the approximate grid.
CharPage charPage(const RenderedReport& r, int index)
{
    const PageSetup& ps = r.setup;
    const bool grid = ps.kind == LayoutKind::Grid;
    // Grid documents take the setup's counts as they are; page documents derive them from the body
    // size, at least 1 each (277 mm high gives ceil(65.95) = 66 lines).
    const int columns = grid ? ps.columns : qMax(1, static_cast<int>(std::ceil(ps.bodyWidth() / kTextCellWidth)));
    const int lines = grid ? ps.lines : qMax(1, static_cast<int>(std::ceil(ps.bodyHeight() / kTextCellHeight)));
    CharPage page(lines, columns);
    auto col = [&](double x) { return grid ? static_cast<int>(std::lround(x)) : static_cast<int>(std::lround(x / kTextCellWidth)); };
    // Page rows use floor(y / 4.2 + 0.25): a top at 3.2 mm gives 1.01, row 1; at 3.0 mm gives
    // 0.96, row 0.
    auto row = [&](double y) { return grid ? static_cast<int>(std::lround(y)) : static_cast<int>(std::floor(y / kTextCellHeight + 0.25)); };
    // Page spans are at least one cell; grid spans are rounded and may be 0.
    auto span = [&](double w) { return grid ? static_cast<int>(std::lround(w)) : qMax(1, static_cast<int>(std::lround(w / kTextCellWidth))); };
    for (const Placed& p : r.pages.at(index).items) {
        switch (p.kind) {
        case Item::Kind::Text: {
            // Page texts go on the row of their vertical middle: y 10, h 8 gives 10 + 4 − 2.1 =
            // 11.9, so floor(2.83 + 0.25) = row 3.
            const int y = grid ? row(p.y) : row(p.y + p.h / 2 - kTextCellHeight / 2);
            const int w = span(p.w);
            QString t = p.text;
            // Trimmed so alignment in the span counts only visible characters; grid texts keep
            // their spaces.
            if (!grid)
                t = t.trimmed();
            page.write(y, col(p.x), aligned(t, w, p.align), p.bold);
            break;
        }
        case Item::Kind::HLine:
            // Grid lines use the item's fill character; page documents always draw '-'.
            page.write(row(p.y), col(p.x), QString(span(p.w), grid ? p.fill : QLatin1Char('-')), false);
            break;
        case Item::Kind::VLine: {
            // Grid lines use the item's height in cells; page lines run from the top row to the
            // row of the bottom edge, which may be zero lines.
            const int top = row(p.y), n = grid ? span(p.h) : row(p.y + p.h) - top;
            for (int i = 0; i < n; ++i)
                page.put(top + i, col(p.x), QLatin1Char('|'), false);
            break;
        }
        case Item::Kind::Box:
            // Boxes appear in text output only for grid documents; the sides are written after the
            // dashes, so the corners end up as '|'.
            if (grid) {
                const int x = col(p.x), y = row(p.y), w = span(p.w), h = span(p.h);
                for (int i = 0; i < w; ++i) {
                    page.put(y, x + i, QLatin1Char('-'), false);
                    page.put(y + h - 1, x + i, QLatin1Char('-'), false);
                }
                for (int i = 0; i < h; ++i) {
                    page.put(y + i, x, QLatin1Char('|'), false);
                    page.put(y + i, x + w - 1, QLatin1Char('|'), false);
                }
            }
            break;
        }
    }
    return page;
}

// Line indexes stay equal to the page's, so callers may still index page.bold by them; only
// trailing spaces and trailing blank lines go, inner blank lines remain.
QStringList trimmedLines(const CharPage& page)
{
    QStringList out;
    for (const QString& l : page.lines) {
        QString t = l;
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        out << t;
    }
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

int lastIndex(const RenderedReport& r, int lastPage)
{
    // 0, negative or past-the-end values mean the last page: with 5 pages, 0 gives 5 and 3 gives
    // 3.
    return (lastPage <= 0 || lastPage > r.pageCount()) ? r.pageCount() : lastPage;
}

// ------------------------------------------------------------------ painting

void paintGrid(QPainter& painter, const RenderedReport& r, int index)
{
    // All lengths below are in hundredths of a millimetre, the unit paintPages sets up.
    const PageSetup& ps = r.setup;
    // Not const: it may shrink to fit the device below.
    double cellW = ps.cellWidth() * 100.0;
    const double lineH = ps.lineHeight() * 100.0;
    const double left = ps.marginLeft * 100.0, top = ps.marginTop * 100.0;
    const CharPage page = charPage(r, index);
    // A device may hold a page a little narrower than the paper asked for (a
    // PDF page is a whole number of points): the grid then shrinks to fit,
    // so the last column still ends inside the page.
    if (const QPaintDevice* device = painter.device(); device && ps.columns > 0) {
        // paintPages scaled by resolution / 2540, so dividing the device width in pixels by this
        // factor brings it back to hundredths of a millimetre.
        const double scale = painter.worldTransform().m11();
        const double deviceWidth = scale > 0 ? device->width() / scale : 0;
        const double room = deviceWidth - left - ps.marginRight * 100.0;
        if (deviceWidth > 0 && room > 0 && room < cellW * ps.columns)
            cellW = room / ps.columns;
    }

    QFont base(QStringLiteral("DejaVu Sans Mono"));
    base.setStyleHint(QFont::Monospace);
    base.setKerning(false);
    base.setHintingPreference(QFont::PreferNoHinting);
    // The smaller of cellW / 0.6021 and 92% of the line height, at least 1.
    base.setPixelSize(qMax(1, qRound(qMin(cellW / 0.6021, lineH * 0.92))));
    QFont fonts[2] = {base, base};
    fonts[1].setBold(true);
    // Glyphs no wider than the cells: narrow (or widen) the font to the cell,
    // rounding down, so that nothing reaches into the next cell or past the
    // last column.
    for (QFont& f : fonts) {
        const double natural = QFontMetricsF(f).horizontalAdvance(QLatin1Char('0'));
        if (natural > 0)
            f.setStretch(qBound(50, static_cast<int>(std::floor(100.0 * cellW / natural)), 400));
    }
    const QFontMetricsF fm(fonts[0]);
    // Centres the ascent–descent box in the line; the regular font's metrics serve bold characters
    // too.
    const double baseline = (lineH + fm.ascent() - fm.descent()) / 2.0;
    painter.setPen(Qt::black);

    // Every character stands in its own cell: the grid never drifts, however
    // the font's advance rounds.
    for (int l = 0; l < page.lines.size(); ++l) {
        const QString& line = page.lines.at(l);
        const double y = top + l * lineH + baseline;
        for (int c = 0; c < line.size(); ++c) {
            // Spaces draw nothing, bold or not.
            if (line.at(c) == QLatin1Char(' '))
                continue;
            painter.setFont(fonts[page.bold.at(l).testBit(c) ? 1 : 0]);
            painter.drawText(QPointF(left + c * cellW, y), QString(line.at(c)));
        }
    }
}

// Page documents: each item is drawn at its own millimetre position offset by the margins, with no
// character grid.
void paintItems(QPainter& painter, const RenderedReport& r, int index)
{
    const PageSetup& ps = r.setup;
    const double left = ps.marginLeft * 100.0, top = ps.marginTop * 100.0;
    QPen pen(Qt::black);
    pen.setWidthF(20); // 0.2 mm
    for (const Placed& p : r.pages.at(index).items) {
        const QRectF rect(left + p.x * 100.0, top + p.y * 100.0, p.w * 100.0, p.h * 100.0);
        painter.setPen(pen);
        switch (p.kind) {
        case Item::Kind::Text:
            if (p.frame) {
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
            if (!p.text.isEmpty()) {
                painter.setFont(PageFont(ps.fontFamily, p.fontSize, p.bold, p.italic, p.underline));
                // Framed text is inset 0.6 mm at each side so it does not touch the frame.
                const QRectF inner = p.frame ? rect.adjusted(60, 0, -60, 0) : rect;
                // Always one line, centred vertically, with the item's horizontal alignment.
                painter.drawText(inner, static_cast<int>(p.align | Qt::AlignVCenter | Qt::TextSingleLine), p.text);
            }
            break;
        case Item::Kind::HLine:
            painter.drawLine(rect.topLeft(), rect.topRight());
            break;
        case Item::Kind::VLine:
            painter.drawLine(QPointF(rect.left(), rect.top()), QPointF(rect.left(), rect.top() + p.h * 100.0));
            break;
        case Item::Kind::Box:
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect);
            break;
        }
    }
}

QPageLayout pageLayout(const PageSetup& ps)
{
    const double w = ps.paperWidth, h = ps.paperHeight;
    // QPageSize receives the short side first and the orientation comes from width > height;
    // ExactMatch keeps a custom size instead of snapping it to a standard one.
    const QPageSize size(QSizeF(qMin(w, h), qMax(w, h)), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    // Zero margins because paintGrid and paintItems add the margins themselves.
    return QPageLayout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Paints pages first..last (1-based) on a printer or PDF writer.
bool paintPages(QPagedPaintDevice& device, int resolution, const RenderedReport& r, int first, int last,
                QString* error)
{
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("the painter cannot start");
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Dots per inch over 2540 hundredths of a millimetre per inch: at 600 dpi one unit becomes
    // 0.236 dots.
    const double scale = resolution / 2540.0;
    for (int i = first; i <= last; ++i) {
        // The first page is the one begin() opened, so newPage is called only between pages.
        if (i > first && !device.newPage()) {
            if (error)
                *error = QStringLiteral("no new page");
            return false;
        }
        // Saved and restored so the scale does not pile up from page to page.
        painter.save();
        painter.scale(scale, scale);
        // PaintPage takes a 0-based index.
        PaintPage(painter, r, i - 1);
        painter.restore();
    }
    return painter.end();
}

// ------------------------------------------------------------------ files

QString rtfEscape(const QString& s)
{
    QString out;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + QString(c);
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(static_cast<short>(u));
    }
    return out;
}

QByteArray rtfDocument(const RenderedReport& r, int first, int last)
{
    const PageSetup& ps = r.setup;
    const bool grid = ps.kind == LayoutKind::Grid;
    // Twips per millimetre, about 56.69.
    const double twips = 1440.0 / 25.4;
    const double cellMm = grid ? ps.cellWidth() : kTextCellWidth;
    const double lineMm = grid ? ps.lineHeight() : kTextCellHeight;
    // Courier's characters are 0.6 of its size wide.
    const int halfPoints = qMax(8, static_cast<int>(std::floor(cellMm / 0.6 / (25.4 / 72.0) * 2.0)));
    QString out;
    out += QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n"
                          "{\\fonttbl{\\f0\\fmodern\\fcharset204 Courier New;}}\n");
    out += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6%7\n")
               .arg(qRound(ps.paperWidth * twips))
               .arg(qRound(ps.paperHeight * twips))
               .arg(qRound(ps.marginLeft * twips))
               .arg(qRound(ps.marginRight * twips))
               .arg(qRound(ps.marginTop * twips))
               .arg(qRound(ps.marginBottom * twips))
               .arg(ps.paperWidth > ps.paperHeight ? QStringLiteral("\\landscape") : QString());
    // \sl with a negative value fixes the line spacing exactly; 4.2 mm gives 238 twips.
    const QString para = QStringLiteral("\\pard\\plain\\f0\\fs%1\\sl-%2\\slmult0 ")
                             .arg(halfPoints)
                             .arg(qRound(lineMm * twips));
    for (int i = first; i <= last; ++i) {
        const CharPage page = charPage(r, i - 1);
        const QStringList lines = trimmedLines(page);
        for (int l = 0; l < lines.size(); ++l) {
            out += para;
            const QString& line = lines.at(l);
            int c = 0;
            while (c < line.size()) {
                // Splits the line into runs of equal bold flag and wraps bold runs in {\b ...};
                // this relies on trimmedLines keeping line indexes aligned with page.bold.
                const bool b = page.bold.at(l).testBit(c);
                int e = c;
                while (e < line.size() && page.bold.at(l).testBit(e) == b)
                    ++e;
                const QString run = rtfEscape(line.mid(c, e - c));
                out += b ? QStringLiteral("{\\b ") + run + QLatin1Char('}') : run;
                c = e;
            }
            out += QStringLiteral("\\par\n");
        }
        // \page only between pages, none after the last.
        if (i < last)
            out += QStringLiteral("\\page\n");
    }
    out += QStringLiteral("}\n");
    // Latin-1 holds the whole text because every non-ASCII character was already escaped.
    return out.toLatin1();
}

QString plainText(const RenderedReport& r, int first, int last)
{
    QStringList pages;
    for (int i = first; i <= last; ++i) {
        const QStringList lines = trimmedLines(charPage(r, i - 1));
        QString text;
        for (const QString& l : lines)
            text += l + QLatin1Char('\n');
        pages << text;
    }
    // Every line ends with '\n' and pages are joined by form feeds, none after the last page.
    return pages.join(QLatin1Char('\f'));
}

bool saveBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    // QSaveFile writes aside and replaces the target only on commit, so a failed or short write
    // leaves an existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool savePdf(const RenderedReport& r, const QString& path, int first, int last, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    {
        QPdfWriter pdf(&f);
        pdf.setTitle(r.title);
        pdf.setCreator(QStringLiteral("Диспетчер"));
        pdf.setResolution(600);
        pdf.setPageLayout(pageLayout(r.setup));
        if (!paintPages(pdf, pdf.resolution(), r, first, last, error)) {
            // Discards the partial output; the target file stays untouched.
            f.cancelWriting();
            return false;
        }
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

#ifdef HAVE_XLSXWRITER
bool saveXlsx(const RenderedReport& r, const QString& path, int first, int last, QString* error)
{
    const bool grid = r.setup.kind == LayoutKind::Grid;
    // Columns: the distinct left edges of texts; rows: lines (grid) or
    // distinct tops (page), page after page.
    QSet<int> lefts;
    // Half-unit buckets: x 12.3 gives 25, 12.2 gives 24, so left edges within about a quarter unit
    // share a column.
    auto key = [](double v) { return static_cast<int>(std::lround(v * 2.0)); };
    for (int i = first; i <= last; ++i)
        for (const Placed& p : r.pages.at(i - 1).items)
            if (p.kind == Item::Kind::Text && !p.text.trimmed().isEmpty())
                lefts.insert(key(p.x));
    // Columns are numbered left to right over all exported pages, so a given left edge has the
    // same column on every page.
    QList<int> sortedLefts(lefts.begin(), lefts.end());
    std::sort(sortedLefts.begin(), sortedLefts.end());
    QHash<int, int> columnOf;
    for (int c = 0; c < sortedLefts.size(); ++c)
        columnOf.insert(sortedLefts.at(c), c);

    // The workbook is written to a ".part" file and renamed after it closes.
    const QString tmp = path + QStringLiteral(".part");
    QFile::remove(tmp);
    lxw_workbook* wb = workbook_new(QFile::encodeName(tmp).constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("the workbook cannot be created");
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Лист1");
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "0.00");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    // An optional minus, digits and optional decimals after '.' or ','; group 1 holds the
    // decimals.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(?:[.,](\\d+))?$"));
    QHash<int, int> widths;
    int rowBase = 0;
    for (int i = first; i <= last; ++i) {
        QMap<int, int> rowOf; // page docs: distinct tops
        // Grid pages take the setup's line count in rows; page documents take one row per distinct
        // top of a non-empty text.
        int pageRows = r.setup.lines;
        if (!grid) {
            for (const Placed& p : r.pages.at(i - 1).items)
                if (p.kind == Item::Kind::Text && !p.text.trimmed().isEmpty())
                    rowOf.insert(key(p.y), 0);
            int n = 0;
            for (auto it = rowOf.begin(); it != rowOf.end(); ++it)
                it.value() = n++;
            pageRows = n;
        }
        for (const Placed& p : r.pages.at(i - 1).items) {
            const QString text = p.text.trimmed();
            if (p.kind != Item::Kind::Text || text.isEmpty())
                continue;
            const int rowIndex = rowBase + (grid ? static_cast<int>(std::lround(p.y)) : rowOf.value(key(p.y)));
            const int col = columnOf.value(key(p.x));
            const auto m = number.match(text);
            if (m.hasMatch()) {
                QString t = text;
                t.replace(QLatin1Char(','), QLatin1Char('.'));
                // Exactly two decimals get the "0.00" format, so "12,50" shows as 12.50 while
                // "12,5" is written unformatted.
                worksheet_write_number(ws, rowIndex, col, t.toDouble(), m.captured(1).size() == 2 ? money : nullptr);
            } else {
                worksheet_write_string(ws, rowIndex, col, text.toUtf8().constData(), p.bold ? bold : nullptr);
            }
            // Tracks the longest text per column; widths become length + 2, at most 60.
            widths[col] = qMax(widths.value(col), static_cast<int>(text.size()));
        }
        rowBase += pageRows;
    }
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        worksheet_set_column(ws, it.key(), it.key(), qMin(60, it.value() + 2), nullptr);
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        QFile::remove(tmp);
        if (error)
            *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    // The target is removed first because QFile::rename does not overwrite.
    QFile::remove(path);
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        if (error)
            *error = QStringLiteral("cannot rename %1").arg(tmp);
        return false;
    }
    return true;
}
#endif

QString uniquePdfPath(const QString& dir, const QString& name)
{
    // Each run of path-forbidden characters or whitespace becomes one '_': "Акт 5/1" gives
    // "Акт_5_1".
    static const QRegularExpression bad(QStringLiteral("[\\\\/:*?\"<>|\\s]+"));
    QString base = name;
    base.replace(bad, QStringLiteral("_"));
    if (base.isEmpty())
        base = QStringLiteral("document");
    base += QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = QDir(dir).filePath(base + QStringLiteral(".pdf"));
    // On a clash within the same second, _2, _3 and so on are added until the name is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(dir).filePath(QStringLiteral("%1_%2.pdf").arg(base).arg(n));
    return path;
}

} // namespace

// ---------------------------------------------------------------------- API

QVector<QStringList> TextPages(const RenderedReport& r)
{
    QVector<QStringList> out;
    // One list per page, in 0-based page order.
    for (int i = 0; i < r.pageCount(); ++i)
        out << trimmedLines(charPage(r, i));
    return out;
}

QString PlainText(const RenderedReport& r)
{
    return plainText(r, 1, r.pageCount());
}

void PaintPage(QPainter& painter, const RenderedReport& r, int page)
{
    // Indexes outside the report are ignored without painting anything.
    if (page < 0 || page >= r.pageCount())
        return;
    if (r.setup.kind == LayoutKind::Grid)
        paintGrid(painter, r, page);
    else
        paintItems(painter, r, page);
}

QString ExportSuffix(ExportFormat f)
{
    switch (f) {
    case ExportFormat::Pdf: return QStringLiteral("pdf");
    case ExportFormat::Rtf: return QStringLiteral("rtf");
    case ExportFormat::Text: return QStringLiteral("txt");
    case ExportFormat::Xlsx: return QStringLiteral("xlsx");
    }
    return QString();
}

bool ExportDocument(const RenderedReport& r, ExportFormat f, const QString& path, QString* error, int firstPage,
                    int lastPage)
{
    // firstPage is clamped to 1; lastPage 0 means to the end. A first page of 4 in a 3-page report
    // gives the error below.
    const int first = qMax(1, firstPage);
    const int last = lastIndex(r, lastPage);
    if (first > last) {
        if (error)
            *error = QStringLiteral("no pages to write");
        return false;
    }
    const QString dir = QFileInfo(path).absolutePath();
    // Creates missing folders of the target path before any writer opens it.
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("the folder %1 cannot be created").arg(dir);
        return false;
    }
    bool ok = false;
    QString err;
    switch (f) {
    case ExportFormat::Pdf:
        ok = savePdf(r, path, first, last, &err);
        break;
    case ExportFormat::Rtf:
        ok = saveBytes(path, rtfDocument(r, first, last), &err);
        break;
    case ExportFormat::Text:
        ok = saveBytes(path, plainText(r, first, last).toUtf8(), &err);
        break;
    case ExportFormat::Xlsx:
#ifdef HAVE_XLSXWRITER
        ok = saveXlsx(r, path, first, last, &err);
#else
        // Without the spreadsheet library the Xlsx format fails with this message.
        err = QStringLiteral("this build writes no spreadsheets");
#endif
        break;
    }
    if (!ok) {
        // Every failure is logged, whether or not the caller asked for the error text.
        qCWarning(lcReport).noquote() << "export of" << r.name << "to" << path << "failed:" << err;
        if (error)
            *error = err;
    }
    return ok;
}

bool HasPrinter()
{
    // Any value other than empty or "0" reports no printer, sending PrintDocument to its PDF
    // fallback.
    const QString off = qEnvironmentVariable("DISPATCHER_NO_PRINTER");
    if (!off.isEmpty() && off != QLatin1String("0"))
        return false;
    return !QPrinterInfo::availablePrinters().isEmpty();
}

QString MsgSavedInstead(const QString& path)
{
    // The Msg texts start and end with a space.
    return QStringLiteral(" Принтер не найден. Документ сохранен в файл ") + QDir::toNativeSeparators(path)
           + QLatin1Char(' ');
}

QString MsgCannotSave(const QString& path)
{
    return QStringLiteral(" Не удалось сохранить документ в файл ") + QDir::toNativeSeparators(path)
           + QLatin1Char(' ');
}

QString MsgPrinterFailed(const QString& printer)
{
    return QStringLiteral(" Ошибка печати на принтере ") + printer + QLatin1Char(' ');
}

PrintOutcome PrintDocument(const RenderedReport& r, const PrintRequest& req, QString* savedPath)
{
    const int first = qMax(1, req.firstPage);
    const int last = lastIndex(r, req.lastPage);
    // Without a printer the pages go to a uniquely named PDF in req.pdfDir, named after
    // documentName or else the report name; a message is shown either way and savedPath is set
    // only on success.
    if (!HasPrinter()) {
        const QString path = uniquePdfPath(req.pdfDir, req.documentName.isEmpty() ? r.name : req.documentName);
        QString err;
        if (!ExportDocument(r, ExportFormat::Pdf, path, &err, first, last)) {
            Messages::Show(MsgCannotSave(path), req.parent);
            return PrintOutcome::Failed;
        }
        if (savedPath)
            *savedPath = path;
        Messages::Show(MsgSavedInstead(path), req.parent);
        return PrintOutcome::SavedPdf;
    }

    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        info = QPrinterInfo::availablePrinters().constFirst();
    QPrinter printer(info, QPrinter::HighResolution);
    // The painter's origin is then the paper corner, matching the margins paintGrid and paintItems
    // add.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(r.setup));
    printer.setDocName(r.title.isEmpty() ? r.name : r.title);
    int from = first, to = last;
    if (req.showDialog) {
        QPrintDialog dialog(&printer, req.parent);
        dialog.setMinMax(1, r.pageCount());
        dialog.setFromTo(first, last);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (dialog.exec() != QDialog::Accepted)
            return PrintOutcome::Cancelled;
        // The dialog's pages replace the requested range only when the user chose a page range; a
        // "to" of 0 means to the end, clamped to the page count.
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            from = qMax(1, printer.fromPage());
            to = printer.toPage() > 0 ? qMin(r.pageCount(), printer.toPage()) : r.pageCount();
        }
    }
    QString err;
    // Painted at the printer's own resolution, so the scale in paintPages matches its dots.
    if (!paintPages(printer, printer.resolution(), r, from, to, &err)) {
        qCWarning(lcReport).noquote() << "printing" << r.name << "on" << printer.printerName() << "failed:" << err;
        Messages::Show(MsgPrinterFailed(printer.printerName()), req.parent);
        return PrintOutcome::Failed;
    }
    return PrintOutcome::Printed;
}

} // namespace rpt
