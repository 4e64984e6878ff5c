/*
 * Test helpers for spreadsheet export. readWorkbook pipes parts of an .xlsx through unzip and
 * parses the workbook, shared strings, styles and the first sheet into a Workbook keyed by cell
 * reference. fill and PriceAsText build a two-row grid whose price column shows comma-decimal text
 * over a numeric edit value. Portions reveals 250 rows in batches of at most 100.
 * SpreadsheetFixture requires unzip on PATH and gives each test a temporary folder for grid.xlsx.
 */
#pragma once
// Grids for spreadsheet tests and reading a written workbook back (through unzip).

#include <QAbstractTableModel>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMap>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTime>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "util/spreadsheet.h"

namespace {

// ---- reading a written workbook back ----

QByteArray part(const QString& xlsx, const QString& name)
{
    // unzip -p writes one archive member to stdout. A missing archive or member gives a nonzero
    // exit and empty data, which the readers then see as empty XML.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, name});
    if (!unzip.waitForFinished() || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

struct SheetCell {
    bool isText = false;
    QString text;  // shared string, for text cells
    double number = 0;
    bool bold = false;
    QString format; // number format code
};

struct Workbook {
    QStringList sheetNames;
    QMap<QString, SheetCell> cells; // by reference, "A1"
    QMap<int, double> widths;       // by column number from 1
    int lastRow = 0;
};

Workbook readWorkbook(const QString& path)
{
    Workbook book;
    QXmlStreamReader names(part(path, "xl/workbook.xml"));
    // Collects the name attribute of each sheet element in document order.
    while (names.readNextStartElement() || !names.atEnd()) {
        if (names.isStartElement() && names.name() == u"sheet")
            book.sheetNames.append(names.attributes().value("name").toString());
        if (!names.isStartElement())
            names.readNext();
    }

    QStringList strings;
    QXmlStreamReader shared(part(path, "xl/sharedStrings.xml"));
    while (!shared.atEnd()) {
        if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == u"si")
            strings.append(shared.readElementText(QXmlStreamReader::IncludeChildElements));
    }

    // Styles: cell format index -> (bold, number format code).
    QMap<int, QString> formatCodes = {{0, "General"}, {1, "0"}, {2, "0.00"}};
    QList<bool> fontBold;
    QList<QPair<bool, QString>> xfs;
    QXmlStreamReader styles(part(path, "xl/styles.xml"));
    // section remembers the last container opened, so font and xf elements are attributed to fonts
    // or cellXfs. xf elements under cellStyleXfs are ignored.
    QString section;
    while (!styles.atEnd()) {
        if (styles.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto n = styles.name();
        const auto a = styles.attributes();
        if (n == u"fonts" || n == u"cellXfs" || n == u"cellStyleXfs")
            section = n.toString();
        else if (n == u"numFmt")
            formatCodes[a.value("numFmtId").toInt()] = a.value("formatCode").toString();
        else if (n == u"font" && section == u"fonts")
            fontBold.append(false);
        else if (n == u"b" && section == u"fonts")
            fontBold.last() = true;
        else if (n == u"xf" && section == u"cellXfs")
            xfs.append({fontBold.value(a.value("fontId").toInt()), formatCodes.value(a.value("numFmtId").toInt())});
    }

    QXmlStreamReader sheet(part(path, "xl/worksheets/sheet1.xml"));
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = sheet.attributes();
        if (sheet.name() == u"col") {
            // One col element covers columns min to max, so min=2 max=4 width=15 sets columns 2, 3
            // and 4.
            for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                book.widths[c] = a.value("width").toDouble();
        } else if (sheet.name() == u"row") {
            // lastRow keeps the r of the last row element read.
            book.lastRow = a.value("r").toInt();
        } else if (sheet.name() == u"c") {
            SheetCell cell;
            // A cell without s reads as index 0 and so takes the first xf. The General default
            // applies only when that index is absent from cellXfs.
            const auto style = xfs.value(a.value("s").toInt(), {false, "General"});
            cell.bold = style.first;
            cell.format = style.second;
            cell.isText = a.value("t") == u"s";
            const QString ref = a.value("r").toString();
            // This moves to the cell's first child element and reads its text; for t="s" that text
            // is an index into the shared strings.
            sheet.readNextStartElement();
            const QString value = sheet.readElementText();
            if (cell.isText)
                cell.text = strings.value(value.toInt());
            else
                cell.number = value.toDouble();
            book.cells[ref] = cell;
        }
    }
    return book;
}

// ---- grids to export ----

// The schedule grid of a screen: trip-sheet number as padded text, departure
// time, price (shown as formatted text over the amount), free seats, the key.
enum Column { Number, Departure, Price, Seats, Date, Station, Key, ColumnCount };

class PriceAsText : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Display reads the source's edit value, so in the price column 12.5 shows as "12,50". A
        // null price stays null, and other columns show their edit value unchanged.
        const QVariant v = QIdentityProxyModel::data(index, role == Qt::DisplayRole ? Qt::EditRole : role);
        if (role == Qt::DisplayRole && index.column() == Price && !v.isNull())
            return QString::number(v.toDouble(), 'f', 2).replace('.', ',');
        return v;
    }
};

void fill(QStandardItemModel& m)
{
    m.setColumnCount(ColumnCount);
    const char* captions[] = {"Номер", "Отпр.", "Цена", "Мест", "Дата", "Станция", "Ключ"};
    for (int c = 0; c < ColumnCount; ++c)
        m.setHeaderData(c, Qt::Horizontal, QString::fromUtf8(captions[c]));
    const struct {
        QVariant number, departure, price, seats, date, station;
        int key;
    } rows[] = {
        {"00012", QTime(7, 5), 12.5, 45, QDate(2015, 5, 1), "Киев АС \"Центральная\"", 12},
        {"00013", QTime(23, 30), QVariant(QMetaType(QMetaType::Double)), 0, QDate(2015, 5, 2), "", 13},
    };
    for (const auto& r : rows) {
        QList<QStandardItem*> items;
        for (const QVariant& v : {r.number, r.departure, r.price, r.seats, r.date, r.station, QVariant(r.key)}) {
            auto* item = new QStandardItem;
            // Only EditRole is set; QStandardItem serves DisplayRole from the same value.
            item->setData(v, Qt::EditRole);
            items.append(item);
        }
        m.appendRow(items);
    }
}

// A model that hands its rows out a hundred at a time, as query models do.
class Portions : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = {}) const override { return fetched_; }
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Each row shows row × 0.5, so row 201 shows 100.5.
        return role == Qt::DisplayRole ? QVariant(index.row() * 0.5) : QVariant();
    }
    // Starting from 100 rows, fetches go 100 → 200 → 250, and then canFetchMore is false.
    bool canFetchMore(const QModelIndex&) const override { return fetched_ < 250; }
    void fetchMore(const QModelIndex&) override
    {
        const int more = std::min(100, 250 - fetched_);
        // Inserting rows around the count change lets attached views learn of the new rows.
        beginInsertRows({}, fetched_, fetched_ + more - 1);
        fetched_ += more;
        endInsertRows();
    }

private:
    int fetched_ = 100;
};

class SpreadsheetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before its body when unzip is missing.
        ASSERT_FALSE(QStandardPaths::findExecutable("unzip").isEmpty()) << "unzip reads the workbooks back";
        ASSERT_TRUE(dir.isValid());
    }

    QTemporaryDir dir;
    QString path() const { return dir.filePath("grid.xlsx"); }
};

} // namespace
