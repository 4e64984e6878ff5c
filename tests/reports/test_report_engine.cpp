// The report layer on its own: expressions, template reading, band layout,
// outputs and the preview, with small templates written here.
#include "support/report_checks.h"
#include "reports/report_engine.h"
#include "reports/report_output.h"
#include "app/messages.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

using namespace rpt;
using reportcheck::RenderText;
using reportcheck::Table;

namespace {

// Expression scope backed by a hash: names are looked up in upper case, and a qualified name is
// joined with a dot, e.g. "sheet" and "roll" give the key "SHEET.ROLL", which is how "sheet.roll"
// reads "000042".
class MapScope : public ExprScope {
public:
    QHash<QString, QVariant> values;
    bool lookup(const QString& q, const QString& name, QVariant* out) const override
    {
        const QString key = ((q.isEmpty() ? QString() : q + QLatin1Char('.')) + name).toUpper();
        // Returning false for a missing key is what the mistakes test expects to surface as
        // "unknown name NOPE".
        if (!values.contains(key))
            return false;
        *out = values.value(key);
        return true;
    }
    // Every aggregate fails with the source in its message; the mistakes test expects "no data
    // source items" from sum(items, 1).
    bool aggregate(const QString&, const QString& source, const ExprNode*, const ExprNode*, QVariant*,
                   QString* error) const override
    {
        *error = QStringLiteral("no data source ") + source;
        return false;
    }
    // Only TWICE is known, matched without case, so TWICE(4) gives 8; any other name returns
    // false, which the mistakes test expects to appear as "unknown function nofun".
    bool call(const QString& name, const QVariantList& args, QVariant* out) const override
    {
        if (name.compare(QLatin1String("TWICE"), Qt::CaseInsensitive) != 0)
            return false;
        *out = ToNumber(args.value(0)) * 2;
        return true;
    }
};

// Parses and then evaluates through the same error pointer; a failed parse returns a marker that
// no case expects, so a parse mistake can never pass as a value.
QString evalText(const QString& expr, const ExprScope& scope, QString* error)
{
    ExprPtr e = ParseExpr(expr, error);
    if (!e)
        return QStringLiteral("<parse>");
    return ToText(Eval(*e, scope, error));
}

// Two copies, a rule between them, rows of variable height.
const char* kCopies = R"(
title   "Проба"
layout  grid
paper   63.5 84.67
margins 0 0 0 0
columns 25
lines   20
copies  0 13
rule    12
let Total = sum(items, QTY)
band title
  text 0 0 12 center bold = iif(COPY = 1, 'ЛЕВАЯ', 'ПРАВАЯ')
band row items
  part when FROM_ST <> ''
    text 0 0 12 center = FROM_ST
  part
    text 0 0 6 = NAME
    text 0 7 4 right = QTY
  part when NOTE <> ''
    text 0 1 11 wrap 2 = NOTE
band summary
  text 0 0 "Итого"
  text 0 7 4 right = Total
)";

// The first row has an empty FROM_ST and a null NOTE, so both optional parts of the row band are
// skipped for it; the second has both, so it takes four lines: the station, the name and quantity,
// and the note wrapped over two.
ReportData copiesData()
{
    ReportData d;
    d.setTable(QStringLiteral("items"),
               Table({QStringLiteral("NAME"), QStringLiteral("QTY"), QStringLiteral("FROM_ST"), QStringLiteral("NOTE")},
                     {{QStringLiteral("Чай"), 2, QString(), QVariant()},
                      {QStringLiteral("Кофе"), 10, QStringLiteral("Шахты"), QStringLiteral("очень длинное примечание")}}));
    return d;
}

// Holds the variable for the object's lifetime and removes it on destruction, so only the test
// that owns it runs without a printer.
class NoPrinter {
public:
    NoPrinter() { qputenv("DISPATCHER_NO_PRINTER", "1"); }
    ~NoPrinter() { qunsetenv("DISPATCHER_NO_PRINTER"); }
};

} // namespace

// Nulls add as nothing ("PRICE + BAG" gives 10.5, "'[' + BAG + ']'" gives "[]"), money rounds to
// two places with no minus on zero, and truth values print as "1".
TEST(ReportExpression, ValuesOfATableOfExpressions)
{
    MapScope s;
    s.values = {{QStringLiteral("NAME"), QStringLiteral("Шахты")}, {QStringLiteral("PRICE"), 10.5},
                {QStringLiteral("BAG"), QVariant()},            {QStringLiteral("SEAT"), 0},
                {QStringLiteral("PREV"), QVariant()},           {QStringLiteral("DAT"), QDate(2024, 3, 15)},
                {QStringLiteral("T"), QTime(8, 5)},             {QStringLiteral("SHEET.ROLL"), QStringLiteral("000042")}};
    struct Case {
        const char* expr;
        const char* text;
    };
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 / 2", "3.5"},
        {"-PRICE", "-10.5"},
        {"'Бронь ' + NAME", "Бронь Шахты"},
        {"PRICE + BAG", "10.5"},
        {"'[' + BAG + ']'", "[]"},
        {"money(PRICE * 2)", "21.00"},
        {"money(1234.5, ',')", "1234,50"},
        {"money(-0.001)", "0.00"},
        {"num(2.26, 1)", "2.3"},
        {"iif(SEAT = 0, '', SEAT)", ""},
        {"iif(PREV = 3, 'x', 'y')", "y"},
        {"date(DAT, 'dd.MM')", "15.03"},
        {"date(DAT)", "15.03.2024"},
        {"time(T)", "08:05"},
        {"len(trim('  ab '))", "2"},
        {"not (1 = 2) and 'a' < 'b'", "1"},
        {"NAME <> '' or 0", "1"},
        {"substr('Ростов', 2, 3)", "ост"},
        {"nz(BAG, 5)", "5"},
        {"'It''s'", "It's"},
        {"upper(\"абв\")", "АБВ"},
        {"sheet.roll", "000042"},
        {"TWICE(4)", "8"},
        {"round(2.346, 2)", "2.35"},
    };
    // Each case gets its own error string, so a message left by one case cannot mark the next.
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(evalText(QString::fromUtf8(c.expr), s, &error).toStdString(), std::string(c.text)) << c.expr;
        EXPECT_TRUE(error.isEmpty()) << c.expr << ": " << error.toStdString();
    }
}

TEST(ReportExpression, MistakesAreNamed)
{
    MapScope s;
    struct Case {
        const char* expr;
        const char* error;
    };
    // All but the last three fail while parsing; "1 / 0", an unknown name and a wrong argument
    // count are caught only on evaluation.
    const Case cases[] = {
        {"1 +", "unexpected end"},
        {"(1", "')' expected"},
        {"'abc", "unterminated"},
        {"1 2", "unexpected '2'"},
        {"1 / 0", "division by zero"},
        {"NOPE + 1", "unknown name NOPE"},
        {"nofun(1)", "unknown function nofun"},
        {"iif(1, 2)", "wrong number of arguments"},
        {"sum(items, 1)", "no data source items"},
    };
    for (const Case& c : cases) {
        QString error;
        evalText(QString::fromUtf8(c.expr), s, &error);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << c.expr << " gave: " << error.toStdString();
    }
    // Nesting beyond any template's need is refused, not followed down until
    // the stack runs out; a hundred levels still work.
    const QString deep[] = {
        QString(100000, QLatin1Char('(')) + QStringLiteral("1"),
        QStringLiteral("- ").repeated(100000) + QStringLiteral("1"),
        QStringLiteral("not ").repeated(100000) + QStringLiteral("1"),
        QStringLiteral("abs(").repeated(100000) + QStringLiteral("1"),
    };
    // Each text nests 100000 levels in a different form: parentheses, unary minus, not and a
    // function call, and each must stop with the same message.
    for (const QString& text : deep) {
        QString error;
        evalText(text, s, &error);
        EXPECT_TRUE(error.contains(QStringLiteral("nested too deeply"))) << text.left(12).toStdString() << " gave: "
                                                                         << error.toStdString();
    }
    // Ninety pairs of parentheses still give 7, so the nesting limit lies above 90.
    QString error;
    EXPECT_EQ(evalText(QString(90, QLatin1Char('(')) + QStringLiteral("7") + QString(90, QLatin1Char(')')), s, &error),
              QStringLiteral("7"))
        << error.toStdString();
}

// Line numbers count from 1 and name the line where the mistake is found, which for an unresolved
// footer source is the footer's line.
TEST(ReportTemplate, MistakesAreToldWithTheirLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // A cycle of master bands and a page with no room left are found only after the whole text is
    // read, so those two cases check the message without a line number.
    const Case cases[] = {
        {"band title\n  text 0 0 5 = 1 +\n", "line 2: unexpected end"},
        {"band title\n  text 0 0 = NAME\n", "line 2: a text with an expression needs a width"},
        {"band title\n  text 0 0 \"x\" bold\n", "line 2: options go before the text"},
        {"band title\n  frobnicate 1 2\n", "line 2: unknown statement"},
        {"band title\ncolumns 80\n", "line 2: 'columns' belongs before the first band"},
        {"paper 0 100\n", "line 1: paper WIDTH HEIGHT"},
        {"band sidebar\n", "line 1: unknown band kind"},
        {"band groupheader rows\n", "line 1: band groupheader SOURCE on EXPRESSION"},
        {"band row rows\nband footer other\n", "line 2: no row band for other"},
        {"band row a master b\nband row b master a\n", "go round in a circle"},
        {"margins 150 150 0 0\n", "no room"},
        // Every parse ends, and sizes beyond any paper are refused.
        {"param \"x\"\n", "line 1: param NAME"},
        {"param A 'b'\n", "line 1: param NAME"},
        {"band title\n  text 10000000 0 \"x\"\n", "line 2: the item does not fit on the page"},
        {"columns 20\nband title\n  text 0 15 10 = 1\n", "line 3: the item does not fit on the page (20 columns"},
        {"columns 1000000000\n", "line 1: columns COUNT"},
        {"lines 100000000\n", "line 1: lines COUNT"},
        {"band title\n  text 0 0 5 wrap 100000000 = 1\n", "line 2: wrap LINES"},
        {"band title height 1e9\n", "line 1: height beyond the page"},
        {"copies 0 1e12\n", "line 1: copies COLUMN"},
        {"layout page\nband title\n  text 0 0 1e9 \"x\"\n", "line 3: the item does not fit on the page"},
        {"paper 1e9 1e9\n", "line 1: paper WIDTH HEIGHT"},
    };
    // A fresh template for each case, so nothing from an earlier parse is carried over.
    for (const Case& c : cases) {
        Template t;
        QString error;
        EXPECT_FALSE(Template::parse(QString::fromUtf8(c.text), &t, &error)) << c.text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << c.text << " gave: " << error.toStdString();
    }
}

// With copies at columns 0 and 13 and a rule at column 12, each line is laid out twice; e.g. "Чай"
// in width 6 and QTY 2 right-aligned in columns 7 to 10 give "Чай       2", then a space and "|".
// The note wraps to at most 2 lines of 11 characters, so its second line ends at "при"; Total sums
// QTY to 12.
TEST(ReportEngine, GridCopiesRuleAndRowsOfVariableHeight)
{
    const RenderedReport r = RenderText(QString::fromUtf8(kCopies), copiesData());
    // Eight lines on a 20-line page, so everything stays on one page.
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(PlainText(r).toStdString(),
              "   ЛЕВАЯ    |   ПРАВАЯ\n"
              "Чай       2 |Чай       2\n"
              "   Шахты    |   Шахты\n"
              "Кофе     10 |Кофе     10\n"
              " очень      | очень\n"
              " длинное при| длинное при\n"
              "Итого    12 |Итого    12\n");
}

// Rows arrive already ordered by KIND, so each change of KIND closes one group and opens the next:
// the groups total 10 + 20.5 = 30.50 and 5.00.
TEST(ReportEngine, GroupsDetailsReadAgainForEachMasterAndRowsWalkedTwice)
{
    const char* text = R"(
layout grid
paper 100 100
margins 0 0 0 0
columns 40
lines 60
band groupheader trips on KIND
  text 0 0 20 = 'Вид ' + KIND
band row trips
  text 0 2 10 = NOMER
band groupfooter trips
  text 0 0 30 = 'итого ' + count(trips) + ' на ' + money(sum(trips, PRICE))
band footer trips
  text 0 0 30 = 'всего ' + count(trips) + ', рейс ' + LINE
band row kinds
  text 0 0 10 = NAME
band row stops master kinds
  text 0 2 20 = STOP
band footer stops
  text 0 2 20 = 'остановок ' + count(stops)
band row again data trips
band footer again
  text 0 0 20 = 'снова ' + count(again) + ' ' + max(again, PRICE)
)";
    ReportData d;
    d.setTable(QStringLiteral("trips"),
               Table({QStringLiteral("KIND"), QStringLiteral("NOMER"), QStringLiteral("PRICE")},
                     {{QStringLiteral("ВНР"), QStringLiteral("101"), 10.0},
                      {QStringLiteral("ВНР"), QStringLiteral("102"), 20.5},
                      {QStringLiteral("МЖР"), QStringLiteral("201"), 5.0}}));
    d.setTable(QStringLiteral("kinds"), Table({QStringLiteral("NAME"), QStringLiteral("ID")},
                                              {{QStringLiteral("Север"), 1}, {QStringLiteral("Юг"), 2}}));
    QStringList asked;
    // Called once per row of the master band with that row's table and index; the IDs are recorded
    // to prove the detail is read again for each master, in order.
    d.setDetail(QStringLiteral("stops"), [&asked](const DataTable& master, int row, DataTable* out, QString*) {
        const int id = master.value(row, QStringLiteral("ID")).toInt();
        asked << QString::number(id);
        *out = id == 1 ? Table({QStringLiteral("STOP")}, {{QStringLiteral("A")}, {QStringLiteral("B")}})
                       : Table({QStringLiteral("STOP")}, {{QStringLiteral("C")}});
        return true;
    });
    // The last band walks trips a second time with no items of its own, so only its footer prints:
    // three rows, largest PRICE 20.5.
    const RenderedReport r = RenderText(QString::fromUtf8(text), d);
    EXPECT_EQ(PlainText(r).toStdString(),
              "Вид ВНР\n"
              "  101\n"
              "  102\n"
              "итого 2 на 30.50\n"
              "Вид МЖР\n"
              "  201\n"
              "итого 1 на 5.00\n"
              "всего 3, рейс 3\n"
              "Север\n"
              "  A\n"
              "  B\n"
              "  остановок 2\n"
              "Юг\n"
              "  C\n"
              "  остановок 1\n"
              "снова 3 20.5\n");
    EXPECT_EQ(asked, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

// Five lines per page take the header, three rows and the footer, so six rows make two pages, and
// the first page already knows PAGES is 2.
TEST(ReportEngine, PagesBreakWithTheirHeadersFootersAndCount)
{
    const char* text = R"(
layout grid
paper 100 100
margins 0 0 0 0
columns 20
lines 5
band pageheader
  text 0 0 "Шапка"
band row n
  text 0 0 5 = N
band pagefooter
  text 0 0 20 = 'Лист ' + PAGE + ' из ' + PAGES
)";
    ReportData d;
    d.setTable(QStringLiteral("n"), Table({QStringLiteral("N")}, {{1}, {2}, {3}, {4}, {5}, {6}}));
    const RenderedReport r = RenderText(QString::fromUtf8(text), d);
    // PlainText separates pages with a form feed.
    EXPECT_EQ(PlainText(r).toStdString(), "Шапка\n1\n2\n3\nЛист 1 из 2\n\fШапка\n4\n5\n6\nЛист 2 из 2\n");
}

// The text export must equal PlainText byte for byte, and the text read back from the RTF must
// match it as well.
TEST(ReportOutput, RtfTextAndSpreadsheetCarryTheGrid)
{
    const RenderedReport r = RenderText(QString::fromUtf8(kCopies), copiesData());
    QTemporaryDir dir;
    QString error;
    const QString txt = dir.filePath(QStringLiteral("doc.txt"));
    const QString rtf = dir.filePath(QStringLiteral("doc.rtf"));
    ASSERT_TRUE(ExportDocument(r, ExportFormat::Text, txt, &error)) << error.toStdString();
    ASSERT_TRUE(ExportDocument(r, ExportFormat::Rtf, rtf, &error)) << error.toStdString();
    QFile t(txt), f(rtf);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly) && f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(t.readAll()), PlainText(r));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
    EXPECT_EQ(reportcheck::RtfText(bytes).toStdString(), PlainText(r).toStdString());
    // Checks the RTF bold group appears at all, since the title band is the only bold item.
    EXPECT_TRUE(bytes.contains("{\\b ")) << "the bold title keeps its weight";

#ifdef HAVE_XLSXWRITER
    const QString xlsx = dir.filePath(QStringLiteral("doc.xlsx"));
    ASSERT_TRUE(ExportDocument(r, ExportFormat::Xlsx, xlsx, &error)) << error.toStdString();
    // unzip -p writes one member of the archive to standard output; an empty result is read as
    // unzip being absent, and the test is skipped.
    auto unzip = [&](const char* member) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QString::fromLatin1(member)});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString strings = unzip("xl/sharedStrings.xml");
    const QString sheet = unzip("xl/worksheets/sheet1.xml");
    if (strings.isEmpty() && sheet.isEmpty())
        GTEST_SKIP() << "unzip is not available";
    for (const char* s : {"ЛЕВАЯ", "Кофе", "Шахты", "Итого"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(s))) << s;
    // The quantities and the total of 12 must be stored as numeric cell values, not as strings.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>10</v>"))) << "quantities are numbers";
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>12</v>")));
#endif
}

// Page layout in millimetres: 297 less 20 of margins leaves 277, and 12 of title, 8 of header and
// 8 of footer plus 40 rows of 7 cannot fit, so the report takes two pages.
TEST(ReportOutput, PageDocumentPrintsFramesAndPageNumbersToPdf)
{
    const char* text = R"(
title "Остановки"
layout page
paper 210 297
margins 10 10 10 10
font "DejaVu Sans" 10
band title height 12
  text 0 0 190 8 center bold size 14 "Список остановок"
band header stops height 8
  text 0 0 60 8 frame bold "Станция"
  text 0 60 30 8 frame bold center "Прибытие"
band row stops height 7
  text 0 0 60 7 frame = NAME
  text 0 60 30 7 frame center = time(T)
band pagefooter height 8
  text 0 0 190 8 right = 'Лист ' + PAGE + ' из ' + PAGES
)";
    DataTable stops({QStringLiteral("NAME"), QStringLiteral("T")});
    for (int i = 1; i <= 40; ++i) {
        const int r = stops.addRow();
        stops.set(r, 0, QStringLiteral("Остановка %1").arg(i));
        // Each stop is ten minutes after the last, so stop 40 arrives at 6:00 plus 400 minutes,
        // 12:40.
        stops.set(r, 1, QTime(6, 0).addSecs(i * 600));
    }
    ReportData d;
    d.setTable(QStringLiteral("stops"), stops);
    const RenderedReport r = RenderText(QString::fromUtf8(text), d);
    ASSERT_EQ(r.pageCount(), 2);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stops.pdf"));
    QString error;
    ASSERT_TRUE(ExportDocument(r, ExportFormat::Pdf, pdf, &error)) << error.toStdString();
    const QString back = reportcheck::PdfText(pdf, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // "Остановка 1 " keeps its trailing space so it cannot match the start of "Остановка 10".
    for (const QString& want : {QStringLiteral("Список остановок"), QStringLiteral("Лист 1 из 2"),
                                QStringLiteral("Лист 2 из 2"), QStringLiteral("Остановка 1 "),
                                QStringLiteral("Остановка 40"), QStringLiteral("12:40")})
        EXPECT_TRUE(back.contains(want)) << want.toStdString() << " not in\n" << back.toStdString();
    // The text export of a page document keeps its reading order.
    const QString plain = PlainText(r);
    EXPECT_LT(plain.indexOf(QStringLiteral("Список остановок")), plain.indexOf(QStringLiteral("Остановка 1 ")));
    EXPECT_LT(plain.indexOf(QStringLiteral("Остановка 39")), plain.indexOf(QStringLiteral("Лист 2 из 2")));
}

// With no printer the document goes to the given folder as a PDF; a folder that cannot be created
// under /proc must give Failed instead.
TEST(ReportOutput, WithoutAPrinterThePdfGoesToTheFolderAndTheUserIsTold)
{
    NoPrinter noPrinter;
    const RenderedReport r = RenderText(QString::fromUtf8(kCopies), copiesData());
    QTemporaryDir dir;
    struct Case {
        QString pdfDir;
        PrintOutcome outcome;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("docs")), PrintOutcome::SavedPdf},
        {QStringLiteral("/proc/no-such-folder"), PrintOutcome::Failed},
    };
    for (const Case& c : cases) {
        // A capture per case, so exactly one message is counted for each outcome.
        MessageCapture messages;
        PrintRequest req;
        req.pdfDir = c.pdfDir;
        req.documentName = QStringLiteral("Проба 1");
        QString saved;
        EXPECT_EQ(PrintDocument(r, req, &saved), c.outcome) << c.pdfDir.toStdString();
        ASSERT_EQ(messages.shown.size(), 1);
        if (c.outcome == PrintOutcome::SavedPdf) {
            EXPECT_EQ(messages.shown.first(), MsgSavedInstead(saved));
            // The saved name must begin with the document name, its space turned into an
            // underscore, followed by another underscore.
            EXPECT_TRUE(saved.startsWith(c.pdfDir + QStringLiteral("/Проба_1_")));
            QString error;
            EXPECT_TRUE(reportcheck::ContainsLines(reportcheck::PdfText(saved, &error), PlainText(r)));
        } else {
            EXPECT_TRUE(messages.shown.first().startsWith(QStringLiteral(" Не удалось сохранить документ в файл ")));
        }
    }
}
