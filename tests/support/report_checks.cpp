/*
 * Test helpers for report output, sharing no state between calls. MatchesGolden compares text with
 * a file in the source tree, or rewrites that file when the environment asks. PdfText and PdfWords
 * run pdftotext once per call and read its output, and RtfText reduces RTF bytes to plain text.
 * ContainsLines checks expected lines against that text after collapsing blanks on both sides.
 * RenderText parses and renders a template through rpt and records failures with EXPECT_TRUE, and
 * Table builds a DataTable row by row.
 */
#include "support/report_checks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>
#include <QRegularExpression>

#include "reports/report_template.h"

namespace reportcheck {

namespace {

// The path comes from DISPATCHER_SOURCE_DIR, which is fixed at build time, so update mode rewrites
// the files under tests/reports/golden in the source tree.
QString goldenPath(const QString& name)
{
    return QStringLiteral(DISPATCHER_SOURCE_DIR "/tests/reports/golden/") + name;
}

// Each run of spaces and tabs becomes one space and both ends are trimmed, so "  a\t\t b " becomes
// "a b". Newlines and form feeds inside the string are left alone.
QString collapse(const QString& s)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return QString(s).replace(blanks, QStringLiteral(" ")).trimmed();
}

} // namespace

::testing::AssertionResult MatchesGolden(const QString& name, const QString& actual)
{
    const QString path = goldenPath(name);
    const QByteArray bytes = actual.toUtf8();
    // Only the exact value "1" turns on update mode. A short write counts as a failure, so a
    // partly written golden file is never reported as rewritten.
    if (qEnvironmentVariable("DISPATCHER_UPDATE_GOLDEN") == QLatin1String("1")) {
        // mkpath creates the folder when the name points into a subfolder that does not exist yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        return ::testing::AssertionSuccess() << "rewrote " << path.toStdString();
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure()
               << path.toStdString() << " is missing; run with DISPATCHER_UPDATE_GOLDEN=1 to write it. Actual:\n"
               << actual.toStdString();
    const QByteArray expected = f.readAll();
    // The comparison is on UTF-8 bytes, so a missing trailing newline or a CRLF where the golden
    // file has LF fails the check.
    if (expected == bytes)
        return ::testing::AssertionSuccess();
    const QStringList e = QString::fromUtf8(expected).split(QLatin1Char('\n'));
    const QStringList a = actual.split(QLatin1Char('\n'));
    int line = 0;
    while (line < e.size() && line < a.size() && e.at(line) == a.at(line))
        ++line;
    // value() gives an empty string past the end of the shorter text, so a missing line shows up
    // as a blank.
    return ::testing::AssertionFailure() << name.toStdString() << " differs from line " << line + 1 << ":\n  golden: "
                                         << e.value(line).toStdString() << "\n  actual: "
                                         << a.value(line).toStdString() << "\nwhole actual text:\n"
                                         << actual.toStdString();
}

// The -layout option keeps the page's columns as runs of spaces, and "-" sends the text to stdout.
// error must point to a string. A nonzero exit still returns whatever was printed, with stderr
// placed in error.
QString PdfText(const QString& pdfPath, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                          pdfPath, QStringLiteral("-")});
    if (!p.waitForStarted(10000)) {
        *error = QStringLiteral("pdftotext cannot be started");
        return QString();
    }
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        *error = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The -bbox option makes pdftotext print XHTML: each page element carries its width and each word
// element its box. The stream reader walks that output in order.
QVector<PdfWord> PdfWords(const QString& pdfPath, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                          pdfPath, QStringLiteral("-")});
    if (!p.waitForStarted(10000)) {
        *error = QStringLiteral("pdftotext cannot be started");
        return {};
    }
    p.waitForFinished(60000);
    if (p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    QVector<PdfWord> words;
    QXmlStreamReader xml(p.readAllStandardOutput());
    // Page numbers start at 1 because page is incremented at each page element before its words
    // are seen.
    int page = 0;
    double width = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            ++page;
            width = a.value(QLatin1String("width")).toDouble();
        } else if (xml.name() == QLatin1String("word")) {
            PdfWord w;
            w.page = page;
            w.pageWidth = width;
            w.xMin = a.value(QLatin1String("xMin")).toDouble();
            w.yMin = a.value(QLatin1String("yMin")).toDouble();
            w.xMax = a.value(QLatin1String("xMax")).toDouble();
            w.yMax = a.value(QLatin1String("yMax")).toDouble();
            // readElementText consumes everything up to the word's end tag, so the loop resumes
            // after that word.
            w.text = xml.readElementText();
            words << w;
        }
    }
    // On an XML error, the words read before it are still returned.
    if (xml.hasError() && error)
        *error = xml.errorString();
    return words;
}

// The bytes are read as Latin-1, one character per byte, and braces are tracked in depth. When a
// group opens with \fonttbl, skipDepth records that depth, and all text is dropped until the
// matching brace closes.
QString RtfText(const QByteArray& rtf)
{
    const QString s = QString::fromLatin1(rtf);
    QString out;
    int depth = 0;
    int skipDepth = -1; // inside a header group to drop
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('{')) {
            ++depth;
            if (skipDepth < 0 && s.mid(i + 1, 8) == QLatin1String("\\fonttbl"))
                skipDepth = depth;
            continue;
        }
        if (c == QLatin1Char('}')) {
            // Only the brace that closes the skipped group itself ends the skip; nested groups
            // inside it sit at a greater depth.
            if (depth == skipDepth)
                skipDepth = -1;
            --depth;
            continue;
        }
        // Raw line breaks in RTF source are not text; only \par produces a newline in the output.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        if (c != QLatin1Char('\\')) {
            if (skipDepth < 0)
                out += c;
            continue;
        }
        const QChar n = i + 1 < s.size() ? s.at(i + 1) : QChar();
        // An escaped backslash or brace becomes that literal character.
        if (n == QLatin1Char('\\') || n == QLatin1Char('{') || n == QLatin1Char('}')) {
            if (skipDepth < 0)
                out += n;
            ++i;
            continue;
        }
        // A control word is its letters plus an optional minus and digits. For "\par Hello" the
        // word is "par", the argument is empty, the blank after it is swallowed, and the next pass
        // starts at 'H'.
        int j = i + 1;
        while (j < s.size() && s.at(j).isLetter())
            ++j;
        const QString word = s.mid(i + 1, j - i - 1);
        int k = j;
        if (k < s.size() && s.at(k) == QLatin1Char('-'))
            ++k;
        while (k < s.size() && s.at(k).isDigit())
            ++k;
        const QString arg = s.mid(j, k - j);
        if (k < s.size() && s.at(k) == QLatin1Char(' '))
            ++k; // the delimiter blank belongs to the control word
        // i is set to the last consumed character because the loop's ++i follows.
        i = k - 1;
        if (skipDepth >= 0)
            continue;
        if (word == QLatin1String("par")) {
            out += QLatin1Char('\n');
        } else if (word == QLatin1String("page")) {
            out += QLatin1Char('\f');
        } else if (word == QLatin1String("u")) {
            // RTF writes code units above 32767 as negative numbers. Casting through short and
            // then ushort restores the 16-bit unit, so -10179 becomes 55357.
            out += QChar(static_cast<ushort>(static_cast<short>(arg.toInt())));
            // Only a '?' directly after the number is skipped as the fallback character. Other
            // control words, such as font sizes, emit nothing.
            if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('?'))
                ++i; // the fallback character
        }
    }
    return out;
}

::testing::AssertionResult ContainsLines(const QString& text, const QString& expected)
{
    // Every text line is collapsed, then each wanted line is searched as a substring of the joined
    // text. A wanted line can therefore match part of a line, and the order of the wanted lines is
    // not checked.
    QStringList have;
    for (const QString& l : text.split(QLatin1Char('\n')))
        have << collapse(l);
    const QString joined = have.join(QLatin1Char('\n'));
    for (const QString& line : expected.split(QLatin1Char('\n'))) {
        const QString want = collapse(QString(line).remove(QLatin1Char('\f')));
        // Blank expected lines are skipped, so the expected text may carry empty lines around it.
        if (want.isEmpty())
            continue;
        if (!joined.contains(want))
            return ::testing::AssertionFailure() << "missing line: " << want.toStdString() << "\nin:\n"
                                                 << joined.toStdString();
    }
    return ::testing::AssertionSuccess();
}

rpt::RenderedReport RenderText(const QString& templateText, const rpt::ReportData& data)
{
    rpt::Template t;
    t.name = QStringLiteral("test");
    QString error;
    rpt::RenderedReport r;
    // EXPECT_TRUE rather than ASSERT: a failed parse still goes on to Render, and the report is
    // returned in whatever state Render left it.
    EXPECT_TRUE(rpt::Template::parse(templateText, &t, &error)) << error.toStdString();
    EXPECT_TRUE(rpt::Render(t, data, &r, &error)) << error.toStdString();
    return r;
}

// Each row's values go to columns 0, 1, … in order into the index that addRow returns.
rpt::DataTable Table(const QStringList& fields, const QVector<QVariantList>& rows)
{
    rpt::DataTable t(fields);
    for (const QVariantList& row : rows) {
        const int r = t.addRow();
        for (int c = 0; c < row.size(); ++c)
            t.set(r, c, row.at(c));
    }
    return t;
}

} // namespace reportcheck
