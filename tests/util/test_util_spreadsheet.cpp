#include "util/spreadsheet.h"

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

#include "ui/common/messages.h"

namespace {

// ---- reading a written workbook back ----

QByteArray part(const QString& xlsx, const QString& name)
{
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
            for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                book.widths[c] = a.value("width").toDouble();
        } else if (sheet.name() == u"row") {
            book.lastRow = a.value("r").toInt();
        } else if (sheet.name() == u"c") {
            SheetCell cell;
            const auto style = xfs.value(a.value("s").toInt(), {false, "General"});
            cell.bold = style.first;
            cell.format = style.second;
            cell.isText = a.value("t") == u"s";
            const QString ref = a.value("r").toString();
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
        return role == Qt::DisplayRole ? QVariant(index.row() * 0.5) : QVariant();
    }
    bool canFetchMore(const QModelIndex&) const override { return fetched_ < 250; }
    void fetchMore(const QModelIndex&) override
    {
        const int more = std::min(100, 250 - fetched_);
        beginInsertRows({}, fetched_, fetched_ + more - 1);
        fetched_ += more;
        endInsertRows();
    }

private:
    int fetched_ = 100;
};

class UtilSpreadsheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable("unzip").isEmpty()) << "unzip reads the workbooks back";
        ASSERT_TRUE(dir.isValid());
    }

    QTemporaryDir dir;
    QString path() const { return dir.filePath("grid.xlsx"); }
};

} // namespace

TEST_F(UtilSpreadsheet, WritesTitlesValuesAndFormats)
{
    QStandardItemModel source;
    fill(source);
    PriceAsText shown;
    shown.setSourceModel(&source);

    SpreadsheetGrid grid{&shown, {Number, Departure, Price, Seats, Date, Station}, {}};
    grid.captions = {QString(), QString(), QStringLiteral("Цена, грн")}; // the rest from the header
    ASSERT_EQ(WriteSpreadsheet(grid, path()), QString());

    const Workbook book = readWorkbook(path());
    EXPECT_EQ(book.sheetNames, QStringList{"Лист1"});
    EXPECT_EQ(book.lastRow, 3);

    const struct {
        const char* ref;
        bool isText;
        const char* text;
        double number;
        bool bold;
        const char* format;
    } expected[] = {
        {"A1", true, "Номер", 0, true, "General"},
        {"C1", true, "Цена, грн", 0, true, "General"},
        {"F1", true, "Станция", 0, true, "General"},
        {"A2", true, "00012", 0, false, "General"},
        {"B2", false, "", (7 * 60 + 5) / 1440.0, false, "hh:mm"},
        {"C2", false, "", 12.5, false, "0.00"},
        {"D2", false, "", 45, false, "General"},
        {"E2", false, "", 42125, false, "dd.mm.yyyy"}, // 01.05.2015
        {"F2", true, "Киев АС \"Центральная\"", 0, false, "General"},
        {"D3", false, "", 0, false, "General"},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(book.cells.contains(e.ref)) << e.ref;
        const SheetCell& cell = book.cells[e.ref];
        EXPECT_EQ(cell.isText, e.isText) << e.ref;
        EXPECT_EQ(cell.text, QString::fromUtf8(e.text)) << e.ref;
        EXPECT_NEAR(cell.number, e.number, 1e-9) << e.ref;
        EXPECT_EQ(cell.bold, e.bold) << e.ref;
        EXPECT_EQ(cell.format, QString::fromUtf8(e.format)) << e.ref;
    }
    // A null price and an empty station leave blanks; the key column is not exported.
    EXPECT_FALSE(book.cells.contains("C3"));
    EXPECT_FALSE(book.cells.contains("F3"));
    EXPECT_FALSE(book.cells.contains("G1"));

    // Widths follow the longest text: the station name, the bold "Цена, грн", the date.
    EXPECT_GE(book.widths.value(6), 21);
    EXPECT_GE(book.widths.value(3), 9);
    EXPECT_GE(book.widths.value(5), 10);
    EXPECT_LT(book.widths.value(5), book.widths.value(6));
}

TEST_F(UtilSpreadsheet, EmptyGridGivesTheTitleRowOnly)
{
    QStandardItemModel empty(0, 2);
    empty.setHorizontalHeaderLabels({"Рейс", "Перевозчик"});
    ASSERT_EQ(WriteSpreadsheet({&empty, {}, {}}, path()), QString());

    const Workbook book = readWorkbook(path());
    EXPECT_EQ(book.lastRow, 1);
    EXPECT_EQ(book.cells.size(), 2);
    EXPECT_EQ(book.cells["B1"].text, "Перевозчик");
    EXPECT_TRUE(book.cells["B1"].bold);
}

TEST_F(UtilSpreadsheet, FetchesEveryRowFirst)
{
    Portions model;
    ASSERT_EQ(WriteSpreadsheet({&model, {}, {"Сумма"}}, path()), QString());

    const Workbook book = readWorkbook(path());
    EXPECT_EQ(book.lastRow, 251);
    EXPECT_DOUBLE_EQ(book.cells["A251"].number, 124.5);
    EXPECT_EQ(book.cells["A251"].format, "0.00");
}

TEST_F(UtilSpreadsheet, ExportsTheViewAsShownAndOpensIt)
{
    QStandardItemModel model;
    fill(model);
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(Key, true);
    view.horizontalHeader()->moveSection(Station, 0); // the station first on screen

    QStringList opened;
    const DocumentOpener previous = SetDocumentOpener([&](const QString& p) {
        opened.append(p);
        return true;
    });
    MessageCapture messages;
    EXPECT_TRUE(ExportGridToSpreadsheet(view));
    SetDocumentOpener(previous);

    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(".xlsx"));
    EXPECT_TRUE(messages.shown.isEmpty());
    const Workbook book = readWorkbook(opened[0]);
    QFile::remove(opened[0]);

    EXPECT_EQ(book.cells["A1"].text, "Станция");
    EXPECT_EQ(book.cells["B1"].text, "Номер");
    EXPECT_EQ(book.cells["A2"].text, "Киев АС \"Центральная\"");
    EXPECT_FALSE(book.cells.contains("G1")); // six visible columns
    EXPECT_TRUE(book.cells.contains("F1"));
}

TEST_F(UtilSpreadsheet, FailureToOpenIsShownAndTheFileKept)
{
    QStandardItemModel model(1, 1);
    QString written;
    const DocumentOpener previous = SetDocumentOpener([&](const QString& p) {
        written = p;
        return false;
    });
    MessageCapture messages;
    EXPECT_FALSE(ExportGridToSpreadsheet({&model, {}, {}}));
    SetDocumentOpener(previous);

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains("Не удалось открыть файл")) << messages.shown[0].toStdString();
    EXPECT_TRUE(QFile::exists(written));
    QFile::remove(written);
}
