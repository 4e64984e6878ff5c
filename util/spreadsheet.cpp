/*
 * Writes the chosen columns of a Qt item model to an .xlsx file with libxlsxwriter: a bold caption
 * row, then one sheet row per model row. cellOf turns each display value into a Cell kind with its
 * number format, and the longest text line in each column sets its width. WriteSpreadsheet loads
 * every row first, keeps the first library error while writing and closes the workbook, which
 * writes the file; it returns an empty string on success and a message otherwise.
 */
#include "util/spreadsheet.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#ifdef HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace {

// What goes into one cell.
struct Cell {
    // text is kept for every kind, numbers included, since column widths are measured from it.
    enum Kind { Blank, Text, Money, Whole, Date, Time, DateTime };
    Kind kind = Blank;
    QString text;      // Text; also what the width is measured by
    double number = 0; // Money, Whole; the serial day number for the dates
};

bool isFloating(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::Double || t == QMetaType::Float;
}

bool isWhole(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// "12,50", "12.50", "1 234,50" as a number; false for anything else.
bool readsAsNumber(QString text)
{
    // Ordinary, no-break and narrow no-break spaces go and a comma becomes a point, so "1 234,50"
    // reads as 1234.50, while "1.234,50" becomes "1.234.50" and fails.
    text.remove(u' ').remove(QChar(0x00A0)).remove(QChar(0x202F));
    text.replace(u',', u'.');
    bool ok = false;
    QLocale::c().toDouble(text, &ok);
    return ok;
}

// The spreadsheet's day number (1900 system) counts days from 30.12.1899 from
// March 1900 on; earlier dates, not worth its leap-year quirk, stay text.
constexpr int kFirstSerialYear = 1901;

// Days from 30.12.1899: 01.01.1901 gives 2 + 365 = 367.
double daySerial(QDate d)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(d));
}

// Part of a day: 12:00 gives 43200000 / 86400000 = 0.5.
double timeFraction(QTime t)
{
    return t.msecsSinceStartOfDay() / 86400000.0;
}

// A NaN or infinite value gives a blank cell; the text has two decimals, as the cell format shows.
Cell money(double v)
{
    if (!std::isfinite(v))
        return {};
    return {Cell::Money, QString::number(v, 'f', 2), v};
}

// The type decides first: floating values are money, integers whole numbers, dates and date-times
// from 1901 on serial numbers, times always. Other values become text, except text shown over a
// floating edit value that reads as a number: shown "1 234,50" over 1234.5 gives Money 1234.5 with
// text "1234.50".
Cell cellOf(const QAbstractItemModel& model, const QModelIndex& index)
{
    const QVariant v = model.data(index, Qt::DisplayRole);
    if (!v.isValid() || v.isNull())
        return {};
    if (isFloating(v))
        return money(v.toDouble());
    if (isWhole(v))
        return {Cell::Whole, v.toString(), v.toDouble()};
    switch (v.typeId()) {
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (d.year() >= kFirstSerialYear)
            return {Cell::Date, d.toString(u"dd.MM.yyyy"), daySerial(d)};
        return {Cell::Text, d.toString(u"dd.MM.yyyy")};
    }
    case QMetaType::QTime:
        return {Cell::Time, v.toTime().toString(u"HH:mm"), timeFraction(v.toTime())};
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QString text = dt.toString(u"dd.MM.yyyy HH:mm");
        if (dt.date().year() >= kFirstSerialYear)
            return {Cell::DateTime, text, daySerial(dt.date()) + timeFraction(dt.time())};
        return {Cell::Text, text};
    }
    default:
        break;
    }
    const QString text = v.toString();
    if (text.isEmpty())
        return {};
    // Grids often show money as formatted text over the raw amount.
    const QVariant raw = model.data(index, Qt::EditRole);
    if (isFloating(raw) && readsAsNumber(text))
        return money(raw.toDouble());
    return {Cell::Text, text};
}

// Characters the widest line of a text takes.
int widthOf(const QString& text)
{
    // Lengths count UTF-16 units: "ab\ncdef" gives 4.
    int widest = 0;
    for (const auto& line : QStringView(text).split(u'\n'))
        widest = std::max(widest, static_cast<int>(line.size()));
    return widest;
}

#ifdef HAVE_XLSXWRITER

// The xlsx limits on rows, columns, characters in a cell and column width.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxTextLength = 32767;
constexpr double kMaxColumnWidth = 255;

// Frees the workbook on the early returns; the normal path releases it to read workbook_close's
// result.
struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const { workbook_close(wb); }
};

QString errorText(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

#endif

} // namespace

QString WriteSpreadsheet(const SpreadsheetGrid& grid, const QString& path)
{
#ifndef HAVE_XLSXWRITER
    Q_UNUSED(grid);
    Q_UNUSED(path);
    return QStringLiteral("программа собрана без поддержки электронных таблиц");
#else
    if (!grid.model)
        return QStringLiteral("нет данных");
    QAbstractItemModel& model = *grid.model;

    // Entries are model column numbers, and output column i shows columns[i]; an empty list means
    // every model column in model order.
    QList<int> columns = grid.columns;
    if (columns.isEmpty()) {
        for (int c = 0; c < model.columnCount(); ++c)
            columns.append(c);
    }
    // Lazy models hand over all rows first, so rowCount below covers the whole table.
    while (model.canFetchMore({}))
        model.fetchMore({});
    // One row more for the captions.
    if (model.rowCount() + 1 > kMaxRows || columns.size() > kMaxColumns)
        return QStringLiteral("таблица не помещается на лист");

    // The file is written by the library on close; keep the old one out of its way.
    QFile::remove(path);
    std::unique_ptr<lxw_workbook, WorkbookCloser> book(workbook_new(QFile::encodeName(path).constData()));
    if (!book)
        return QStringLiteral("не удалось создать книгу");
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), "Лист1");
    if (!sheet)
        return QStringLiteral("не удалось создать лист");
    // Formats belong to the workbook and are freed with it.
    lxw_format* bold = workbook_add_format(book.get());
    format_set_bold(bold);
    lxw_format* twoDecimals = workbook_add_format(book.get());
    format_set_num_format(twoDecimals, "0.00");
    lxw_format* date = workbook_add_format(book.get());
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* time = workbook_add_format(book.get());
    format_set_num_format(time, "hh:mm");
    lxw_format* dateTime = workbook_add_format(book.get());
    format_set_num_format(dateTime, "dd.mm.yyyy hh:mm");

    std::vector<int> widths(columns.size(), 0);
    lxw_error failed = LXW_NO_ERROR;
    // Keeps only the first error; the row loop stops on it, while the width calls after it still
    // go through note.
    auto note = [&failed](lxw_error e) {
        if (failed == LXW_NO_ERROR)
            failed = e;
    };
    // Text is cut to kMaxTextLength UTF-16 units before the UTF-8 conversion.
    auto writeText = [&](lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* format) {
        note(worksheet_write_string(sheet, row, col, text.left(kMaxTextLength).toUtf8().constData(), format));
    };

    for (qsizetype i = 0; i < columns.size(); ++i) {
        // A null caption, given or past the end of grid.captions, falls back to the model header;
        // an empty but non-null one leaves the caption cell empty.
        QString caption = i < grid.captions.size() ? grid.captions.at(i) : QString();
        if (caption.isNull())
            caption = model.headerData(columns.at(i), Qt::Horizontal, Qt::DisplayRole).toString();
        const auto col = static_cast<lxw_col_t>(i);
        if (!caption.isEmpty())
            writeText(0, col, caption, bold);
        // Bold letters are about a tenth wider.
        widths[i] = static_cast<int>(std::ceil(widthOf(caption) * 1.1));
    }

    const int rows = model.rowCount();
    for (int r = 0; r < rows && failed == LXW_NO_ERROR; ++r) {
        // Sheet row 0 holds the captions.
        const auto row = static_cast<lxw_row_t>(r + 1);
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const Cell cell = cellOf(model, model.index(r, columns.at(i)));
            const auto col = static_cast<lxw_col_t>(i);
            switch (cell.kind) {
            case Cell::Blank:
                continue;
            case Cell::Text:
                writeText(row, col, cell.text, nullptr);
                break;
            case Cell::Money:
                note(worksheet_write_number(sheet, row, col, cell.number, twoDecimals));
                break;
            case Cell::Whole:
                note(worksheet_write_number(sheet, row, col, cell.number, nullptr));
                break;
            case Cell::Date:
                note(worksheet_write_number(sheet, row, col, cell.number, date));
                break;
            case Cell::Time:
                note(worksheet_write_number(sheet, row, col, cell.number, time));
                break;
            case Cell::DateTime:
                note(worksheet_write_number(sheet, row, col, cell.number, dateTime));
                break;
            }
            // Blank cells skip this through continue; numbers count by their shown text.
            widths[i] = std::max(widths[i], widthOf(cell.text));
        }
    }

    // Columns without any text keep the sheet's default width.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // One character of margin, capped at 255: a widest text of 300 gives 255.
        if (widths[i] > 0) {
            const auto col = static_cast<lxw_col_t>(i);
            note(worksheet_set_column(sheet, col, col, std::min(widths[i] + 1.0, kMaxColumnWidth), nullptr));
        }
    }

    // Released first so the deleter does not close a second time; a writing error is reported
    // before a closing error.
    const lxw_error closed = workbook_close(book.release());
    if (failed != LXW_NO_ERROR)
        return errorText(failed);
    if (closed != LXW_NO_ERROR)
        return errorText(closed);
    return {};
#endif
}
