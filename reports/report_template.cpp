/*
 * Reads a line-based report template language into a Template and finds template files on disk.
 * TemplateParser takes the text line by line, cuts comments, and passes each statement by its
 * first word to a set-up, band, part, item, let or param handler, each reading the line through a
 * Scanner. Set-up statements must come before the first band, because band heights and item
 * positions are checked against the page as soon as they are read. After the last line, finish()
 * checks how bands refer to one another. Template::parse, Template::load and LoadTemplate wrap the
 * parser; LoadTemplate looks for NAME.tpl in an ordered list of directories.
 */
#include "reports/report_template.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace rpt {

namespace {

// The text of a line without a trailing comment: '#' at the start or after
// a blank, outside quotes.
QString stripComment(const QString& line)
{
    // Holds the quote character of the quoted text being scanned, or null outside quotes. A
    // doubled quote such as "a""b" closes and reopens at once, so a '#' inside it is still kept.
    QChar quote;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        // An unclosed quote keeps the rest of the line, so text 1 2 "a #b keeps " #b" whole; the
        // Scanner reports the missing quote later.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('#') && (i == 0 || line.at(i - 1).isSpace()))
            return line.left(i);
    }
    // No comment marker was found, so the whole line is returned, quotes included.
    return line;
}

// Reads one line from left to right, keeping its position in p_. Failed number() calls rewind to
// where they started, and peekWord() always rewinds. Other readers move on only past what they
// consumed.
class Scanner {
public:
    // Holds a reference, not a copy, so the string must outlive the Scanner. statement() keeps its
    // line alive for the whole call.
    explicit Scanner(const QString& s) : s_(s) {}

    void skipSpace()
    {
        while (p_ < s_.size() && s_.at(p_).isSpace())
            ++p_;
    }
    // Skips blanks as a side effect, so a later reader starts at the next token.
    bool atEnd()
    {
        skipSpace();
        return p_ >= s_.size();
    }
    QChar peek()
    {
        skipSpace();
        return p_ < s_.size() ? s_.at(p_) : QChar();
    }
    // A run of non-blank characters (stops before a quote).
    QString word()
    {
        skipSpace();
        const int start = p_;
        // Quotes end a word so that an option and its text can touch, as in size 9"x"; "=" and
        // other signs count as part of a word.
        while (p_ < s_.size() && !s_.at(p_).isSpace() && s_.at(p_) != QLatin1Char('"')
               && s_.at(p_) != QLatin1Char('\''))
            ++p_;
        return s_.mid(start, p_ - start);
    }
    QString peekWord()
    {
        const int save = p_;
        const QString w = word();
        p_ = save;
        return w;
    }
    bool number(double* out)
    {
        // The position is saved so a failed parse gives the token back. For example, in text 1 2
        // "Name" the third number() call fails at the quote and leaves it for quoted().
        const int save = p_;
        const QString w = word();
        bool ok = false;
        const double d = w.toDouble(&ok);
        // An empty word is rejected explicitly; rejecting it keeps an end of line from being read
        // as a number.
        if (!ok || w.isEmpty()) {
            p_ = save;
            return false;
        }
        *out = d;
        return true;
    }
    // Returns false with *error untouched when no quote starts here, so callers can tell "no text"
    // from "broken text". Inside, a doubled quote stands for one: 'it''s' yields it's.
    bool quoted(QString* out, QString* error)
    {
        skipSpace();
        if (p_ >= s_.size())
            return false;
        const QChar q = s_.at(p_);
        if (q != QLatin1Char('"') && q != QLatin1Char('\''))
            return false;
        QString text;
        int i = p_ + 1;
        // i scans past the opening quote; p_ moves only on success, so after a failure the same
        // text is still the next token.
        for (;;) {
            if (i >= s_.size()) {
                *error = QStringLiteral("the text has no closing quote");
                return false;
            }
            if (s_.at(i) == q) {
                if (i + 1 < s_.size() && s_.at(i + 1) == q) {
                    text += q;
                    i += 2;
                    continue;
                }
                break;
            }
            text += s_.at(i++);
        }
        p_ = i + 1;
        *out = text;
        return true;
    }
    // An expression from here; stops before a top-level "when".
    ExprPtr expr(QString* error)
    {
        skipSpace();
        int pos = p_;
        // ParseExpr works on the whole line from pos. On success pos is where the expression
        // ended; on failure its value becomes the 1-based column in the message.
        ExprPtr e = ParseExpr(s_, &pos, error);
        if (!e) {
            *error = QStringLiteral("%1 (column %2)").arg(*error).arg(pos + 1);
            return nullptr;
        }
        p_ = pos;
        return e;
    }
    QString rest()
    {
        skipSpace();
        return s_.mid(p_);
    }

private:
    const QString& s_;
    int p_ = 0;
};

// Case-insensitive: YES, On and true are all true. Any other word leaves *out as it was and
// returns false.
bool parseBool(const QString& w, bool* out)
{
    const QString l = w.toLower();
    if (l == QLatin1String("yes") || l == QLatin1String("on") || l == QLatin1String("true")) {
        *out = true;
        return true;
    }
    if (l == QLatin1String("no") || l == QLatin1String("off") || l == QLatin1String("false")) {
        *out = false;
        return true;
    }
    return false;
}

// What any paper can hold: a template asking for more is refused, so that
// no template makes the renderer allocate without end.
constexpr int kMaxColumns = 1000;
// Counts are in characters and lines of a grid layout; this cap also limits wrap counts and the
// copies and rule columns.
constexpr int kMaxLines = 1000;
// Paper width and height in millimetres, checked one by one.
constexpr double kMaxPaperMm = 5000;
constexpr double kMaxFontPoints = 200;

const QHash<QString, BandKind>& bandKinds()
{
    static const QHash<QString, BandKind> kinds = {
        {QStringLiteral("title"), BandKind::Title},
        {QStringLiteral("pageheader"), BandKind::PageHeader},
        {QStringLiteral("pagefooter"), BandKind::PageFooter},
        {QStringLiteral("header"), BandKind::Header},
        {QStringLiteral("row"), BandKind::Row},
        {QStringLiteral("groupheader"), BandKind::GroupHeader},
        {QStringLiteral("groupfooter"), BandKind::GroupFooter},
        {QStringLiteral("footer"), BandKind::Footer},
        {QStringLiteral("summary"), BandKind::Summary},
    };
    return kinds;
}

// The bands whose statement names a data source after the kind; finish() requires a row band for
// each such source.
bool hasSource(BandKind k)
{
    return k == BandKind::Header || k == BandKind::Row || k == BandKind::GroupHeader || k == BandKind::GroupFooter
           || k == BandKind::Footer;
}

// Fills one Template from text. The first failing check stores its message in error_ and stops the
// run. lineNo_ gives the line for messages, and implicitPart_ records whether the last band still
// has only the part it was created with.
class TemplateParser {
public:
    explicit TemplateParser(Template* t) : t_(t) {}

    bool run(const QString& text, QString* error)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        // lineNo_ is 1-based and stays set during statement(), so band() and item() can record it
        // as sourceLine.
        for (int i = 0; i < lines.size(); ++i) {
            lineNo_ = i + 1;
            QString line = stripComment(lines.at(i));
            // The comment is cut before the '\r' is removed; a "\r\n" line that ends in a comment
            // loses the '\r' along with the comment.
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.trimmed().isEmpty())
                continue;
            if (!statement(line)) {
                *error = QStringLiteral("line %1: %2").arg(lineNo_).arg(error_);
                return false;
            }
        }
        // finish() puts its own line numbers into its messages, so run() adds no "line N:" prefix
        // here.
        lineNo_ = 0;
        if (!finish()) {
            *error = error_;
            return false;
        }
        return true;
    }

private:
    bool fail(const QString& msg)
    {
        error_ = msg;
        return false;
    }

    bool grid() const { return t_->setup.kind == LayoutKind::Grid; }

    // The room of a page in layout units: characters and lines (grid) or
    // millimetres (page). The set-up is complete once the first band starts.
    double pageWidth() const { return grid() ? t_->setup.columns : t_->setup.bodyWidth(); }
    double pageHeight() const
    {
        const PageSetup& ps = t_->setup;
        if (!grid())
            return ps.bodyHeight();
        // Six lines per inch, one line being 25.4 / 6 ≈ 4.233 mm: a 254 mm body gives 60 lines.
        // The 1e-9 keeps a quotient that should be exactly 60 from rounding down to 59.
        return ps.lines > 0 ? ps.lines : std::floor(ps.bodyHeight() / (25.4 / 6.0) + 1e-9);
    }

    bool numbers(Scanner& sc, int count, QVector<double>* out)
    {
        for (int i = 0; i < count; ++i) {
            double d = 0;
            // Numbers read before the failure are already in *out; callers drop it on failure.
            if (!sc.number(&d))
                return fail(QStringLiteral("%1 numbers expected").arg(count));
            out->append(d);
        }
        return true;
    }

    bool statement(const QString& line)
    {
        Scanner sc(line);
        // Keywords are case-insensitive. Names, sources and literal texts keep their case.
        const QString kw = sc.word().toLower();
        if (kw == QLatin1String("band"))
            return band(sc);
        if (kw == QLatin1String("part"))
            return part(sc);
        if (kw == QLatin1String("text") || kw == QLatin1String("hline") || kw == QLatin1String("vline")
            || kw == QLatin1String("box"))
            return item(kw, sc);
        // let NAME = EXPRESSION: the = must stand alone as its own word, and nothing may follow
        // the expression.
        if (kw == QLatin1String("let")) {
            Let l;
            l.name = sc.word();
            if (l.name.isEmpty() || sc.word() != QLatin1String("="))
                return fail(QStringLiteral("let NAME = expression"));
            QString err;
            l.expr = sc.expr(&err);
            if (!l.expr)
                return fail(err);
            if (!sc.atEnd())
                return fail(QStringLiteral("unexpected '%1'").arg(sc.rest()));
            t_->lets.append(l);
            return true;
        }
        if (kw == QLatin1String("param")) {
            // Each word becomes one parameter name; repeated param lines add to the list.
            while (!sc.atEnd()) {
                const QString name = sc.word();
                if (name.isEmpty())
                    return fail(QStringLiteral("param NAME NAME..."));
                t_->params << name;
            }
            return true;
        }
        static const QStringList setupWords = {
            QStringLiteral("title"),   QStringLiteral("layout"), QStringLiteral("paper"),
            QStringLiteral("margins"), QStringLiteral("columns"), QStringLiteral("lines"),
            QStringLiteral("copies"),  QStringLiteral("rule"),    QStringLiteral("printdialog"),
            QStringLiteral("font")};
        if (!setupWords.contains(kw))
            return fail(QStringLiteral("unknown statement '%1'").arg(kw));
        // The set-up is frozen at the first band, because height and fit checks in band(), part()
        // and item() already used it.
        if (!t_->bands.isEmpty())
            return fail(QStringLiteral("'%1' belongs before the first band").arg(kw));
        PageSetup& ps = t_->setup;
        if (kw == QLatin1String("title")) {
            QString err;
            // A missing quote gives the usage text; an unclosed quote gives the scanner's own
            // message.
            if (!sc.quoted(&t_->title, &err))
                return fail(err.isEmpty() ? QStringLiteral("title \"text\"") : err);
            return true;
        }
        if (kw == QLatin1String("layout")) {
            const QString w = sc.word().toLower();
            if (w == QLatin1String("grid"))
                ps.kind = LayoutKind::Grid;
            else if (w == QLatin1String("page"))
                ps.kind = LayoutKind::Page;
            else
                return fail(QStringLiteral("layout grid or layout page"));
            return true;
        }
        QVector<double> n;
        if (kw == QLatin1String("paper")) {
            // Both sizes must be above 0 and at most kMaxPaperMm; the margins are checked against
            // them only in finish().
            if (!numbers(sc, 2, &n) || n[0] <= 0 || n[1] <= 0 || n[0] > kMaxPaperMm || n[1] > kMaxPaperMm)
                return fail(QStringLiteral("paper WIDTH HEIGHT in millimetres, up to %1").arg(kMaxPaperMm));
            ps.paperWidth = n[0];
            ps.paperHeight = n[1];
            return true;
        }
        if (kw == QLatin1String("margins")) {
            // Any negative margin is refused; margins too large for the paper are caught by
            // finish().
            if (!numbers(sc, 4, &n) || *std::min_element(n.cbegin(), n.cend()) < 0)
                return fail(QStringLiteral("margins LEFT RIGHT TOP BOTTOM in millimetres"));
            ps.marginLeft = n[0];
            ps.marginRight = n[1];
            ps.marginTop = n[2];
            ps.marginBottom = n[3];
            return true;
        }
        if (kw == QLatin1String("columns") || kw == QLatin1String("lines")) {
            const int most = kw == QLatin1String("columns") ? kMaxColumns : kMaxLines;
            if (!numbers(sc, 1, &n) || n[0] < 1 || n[0] > most)
                return fail(QStringLiteral("%1 COUNT, from 1 to %2").arg(kw).arg(most));
            (kw == QLatin1String("columns") ? ps.columns : ps.lines) = static_cast<int>(n[0]);
            return true;
        }
        if (kw == QLatin1String("copies")) {
            // A new copies line replaces the earlier list rather than adding to it.
            ps.copies.clear();
            double d = 0;
            // Reads column numbers until a word is not a number; each must be 0 to 999 and is
            // truncated. A leftover word such as "x" then fails the atEnd() check.
            while (ps.copies.size() <= kMaxColumns && sc.number(&d)) {
                if (d < 0 || d >= kMaxColumns)
                    return fail(QStringLiteral("copies COLUMN COLUMN..."));
                ps.copies << static_cast<int>(d);
            }
            if (ps.copies.isEmpty() || !sc.atEnd())
                return fail(QStringLiteral("copies COLUMN COLUMN..."));
            return true;
        }
        if (kw == QLatin1String("rule")) {
            if (!numbers(sc, 1, &n) || n[0] < 0 || n[0] >= kMaxColumns)
                return fail(QStringLiteral("rule COLUMN"));
            ps.ruleColumn = static_cast<int>(n[0]);
            return true;
        }
        if (kw == QLatin1String("printdialog")) {
            if (!parseBool(sc.word(), &ps.printDialog))
                return fail(QStringLiteral("printdialog yes or printdialog no"));
            return true;
        }
        if (kw == QLatin1String("font")) {
            QString err;
            // The family must be quoted and come first, as in font "Courier" 10.
            if (!sc.quoted(&ps.fontFamily, &err) || !numbers(sc, 1, &n) || n[0] <= 0 || n[0] > kMaxFontPoints)
                return fail(QStringLiteral("font \"Family\" SIZE"));
            ps.fontSize = n[0];
            return true;
        }
        return fail(QStringLiteral("unknown statement '%1'").arg(kw));
    }

    bool band(Scanner& sc)
    {
        // The kind word is matched after lowering, so band Row and band row are the same.
        const QString kindWord = sc.word().toLower();
        if (!bandKinds().contains(kindWord))
            return fail(QStringLiteral("unknown band kind '%1'").arg(kindWord));
        Band b;
        b.kind = bandKinds().value(kindWord);
        b.sourceLine = lineNo_;
        if (hasSource(b.kind)) {
            // The source is the next word, taken as written; finish() later compares sources
            // case-insensitively.
            b.source = sc.word();
            if (b.source.isEmpty())
                return fail(QStringLiteral("band %1 SOURCE").arg(kindWord));
        }
        // Every band starts with one part. Its band-level height goes to this first part, and
        // part() may later take it over.
        b.parts.append(Part{});
        while (!sc.atEnd()) {
            const QString opt = sc.word().toLower();
            QVector<double> n;
            QString err;
            // master and data are accepted only on row bands and on only on group headers; on
            // other bands those words fall through to the unknown-option error.
            if (opt == QLatin1String("master") && b.kind == BandKind::Row) {
                b.master = sc.word();
                if (b.master.isEmpty())
                    return fail(QStringLiteral("master SOURCE"));
            } else if (opt == QLatin1String("data") && b.kind == BandKind::Row) {
                b.data = sc.word();
                if (b.data.isEmpty())
                    return fail(QStringLiteral("data SOURCE"));
            } else if (opt == QLatin1String("height")) {
                if (!numbers(sc, 1, &n))
                    return false;
                // The height is checked against the page as the set-up stands now, in lines for a
                // grid or millimetres for a page layout.
                if (n[0] < 0 || n[0] > pageHeight())
                    return fail(QStringLiteral("height beyond the page"));
                b.parts.first().height = n[0];
            } else if (opt == QLatin1String("newpage")) {
                b.newPage = true;
            } else if (opt == QLatin1String("once")) {
                b.once = true;
            } else if (opt == QLatin1String("on") && b.kind == BandKind::GroupHeader) {
                b.groupBy = sc.expr(&err);
                if (!b.groupBy)
                    return fail(err);
            } else if (opt == QLatin1String("when")) {
                b.when = sc.expr(&err);
                if (!b.when)
                    return fail(err);
            } else {
                return fail(QStringLiteral("unknown band option '%1'").arg(opt));
            }
        }
        // A group header without "on" is refused, since the rest of the code expects each group
        // header to have a groupBy expression.
        if (b.kind == BandKind::GroupHeader && !b.groupBy)
            return fail(QStringLiteral("band groupheader SOURCE on EXPRESSION"));
        t_->bands.append(b);
        // Marks the starting part as replaceable by a first part statement.
        implicitPart_ = true;
        return true;
    }

    bool part(Scanner& sc)
    {
        if (t_->bands.isEmpty())
            return fail(QStringLiteral("a part belongs to a band"));
        Part p;
        while (!sc.atEnd()) {
            const QString opt = sc.word().toLower();
            QVector<double> n;
            QString err;
            if (opt == QLatin1String("height")) {
                if (!numbers(sc, 1, &n))
                    return false;
                if (n[0] < 0 || n[0] > pageHeight())
                    return fail(QStringLiteral("height beyond the page"));
                p.height = n[0];
            } else if (opt == QLatin1String("when")) {
                p.when = sc.expr(&err);
                if (!p.when)
                    return fail(err);
            } else {
                return fail(QStringLiteral("unknown part option '%1'").arg(opt));
            }
        }
        Band& b = t_->bands.last();
        // The first part line after a band, before any item, takes the place of the starting part
        // and inherits its height if it gives none. Example: band row orders height 5 then part
        // when x gives one part of height 5 with that condition. Later part lines, and any after
        // an item, are appended.
        if (implicitPart_ && b.parts.size() == 1 && b.parts.first().items.isEmpty()) {
            if (p.height == 0)
                p.height = b.parts.first().height;
            b.parts.first() = p;
        } else {
            b.parts.append(p);
        }
        implicitPart_ = false;
        return true;
    }

    bool item(const QString& kw, Scanner& sc)
    {
        if (t_->bands.isEmpty())
            return fail(QStringLiteral("'%1' belongs to a band").arg(kw));
        Item it;
        it.sourceLine = lineNo_;
        QVector<double> n;
        double d = 0;
        // At most three numbers for a grid text (LINE COLUMN WIDTH), four for a page text or a
        // box, and three for lines. Extra numbers are left for the option loop, where they fail as
        // unknown options.
        const int maxNumbers = (kw == QLatin1String("text")) ? (grid() ? 3 : 4)
                               : (kw == QLatin1String("box") ? 4 : 3);
        while (n.size() < maxNumbers && sc.number(&d))
            n << d;
        if (kw == QLatin1String("text")) {
            it.kind = Item::Kind::Text;
            if (n.size() < (grid() ? 2 : 3))
                return fail(grid() ? QStringLiteral("text LINE COLUMN [WIDTH] ...")
                                   : QStringLiteral("text TOP LEFT WIDTH [HEIGHT] ..."));
        } else if (kw == QLatin1String("hline")) {
            it.kind = Item::Kind::HLine;
            if (n.size() < 3)
                return fail(QStringLiteral("hline TOP LEFT WIDTH"));
        } else if (kw == QLatin1String("vline")) {
            it.kind = Item::Kind::VLine;
            if (n.size() < 3)
                return fail(QStringLiteral("vline TOP LEFT HEIGHT"));
        } else {
            it.kind = Item::Kind::Box;
            if (n.size() < 4)
                return fail(QStringLiteral("box TOP LEFT WIDTH HEIGHT"));
        }
        // The first number is always the vertical position and the second the horizontal one.
        it.y = n[0];
        it.x = n[1];
        if (it.kind == Item::Kind::VLine) {
            // For a vline the third number is its length downwards, so w stays 0.
            it.h = n[2];
        } else {
            it.w = n.size() > 2 ? n[2] : 0;
            it.h = n.size() > 3 ? n[3] : 0;
        }
        // Lines and boxes start as already having content, so they take no literal or expression;
        // only a text item has to supply one.
        bool content = it.kind != Item::Kind::Text;
        while (!sc.atEnd()) {
            const QChar c = sc.peek();
            QString err;
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                if (content)
                    return fail(QStringLiteral("one text per item"));
                if (!sc.quoted(&it.literal, &err))
                    return fail(err);
                content = true;
                continue;
            }
            if (c == QLatin1Char('=')) {
                if (content)
                    return fail(QStringLiteral("one text per item"));
                // Consumes the "=" token that peek() saw, so the expression starts after it.
                sc.word(); // "="
                it.expr = sc.expr(&err);
                if (!it.expr)
                    return fail(err);
                content = true;
                continue;
            }
            const QString opt = sc.word().toLower();
            // A condition ends the item; anything after it is refused.
            if (opt == QLatin1String("when")) {
                it.when = sc.expr(&err);
                if (!it.when)
                    return fail(err);
                if (!sc.atEnd())
                    return fail(QStringLiteral("unexpected '%1'").arg(sc.rest()));
                break;
            }
            // For text items every option word must come before the literal or expression; lines
            // and boxes have no such rule.
            if (content && it.kind == Item::Kind::Text)
                return fail(QStringLiteral("options go before the text: '%1'").arg(opt));
            if (opt == QLatin1String("left"))
                it.align = Qt::AlignLeft;
            else if (opt == QLatin1String("right"))
                it.align = Qt::AlignRight;
            else if (opt == QLatin1String("center"))
                it.align = Qt::AlignHCenter;
            else if (opt == QLatin1String("bold"))
                it.bold = true;
            else if (opt == QLatin1String("italic"))
                it.italic = true;
            else if (opt == QLatin1String("underline"))
                it.underline = true;
            else if (opt == QLatin1String("frame"))
                it.frame = true;
            else if (opt == QLatin1String("wrap")) {
                if (!sc.number(&d) || d < 1 || d > kMaxLines)
                    return fail(QStringLiteral("wrap LINES"));
                it.wrap = static_cast<int>(d);
            } else if (opt == QLatin1String("size")) {
                if (!sc.number(&d) || d <= 0 || d > kMaxFontPoints)
                    return fail(QStringLiteral("size POINTS"));
                it.fontSize = d;
            } else if (opt == QLatin1String("fill")) {
                QString f;
                // The fill must be exactly one character, as in fill "."; fill "" or fill "ab"
                // fails.
                if (!sc.quoted(&f, &err) || f.size() != 1)
                    return fail(QStringLiteral("fill \"c\""));
                it.fill = f.at(0);
            } else {
                return fail(QStringLiteral("unknown item option '%1'").arg(opt));
            }
        }
        if (!content)
            return fail(QStringLiteral("the item has no text: \"literal\" or = expression"));
        if (it.kind == Item::Kind::Text) {
            if (grid()) {
                // A grid text without a width takes the length of its literal: "Total" gets width
                // 5. An expression's length is unknown here, so it must give one.
                if (it.w <= 0) {
                    if (it.expr)
                        return fail(QStringLiteral("a text with an expression needs a width"));
                    it.w = it.literal.size();
                }
                it.h = 1;
            } else if (it.h <= 0) {
                // Without a height, a page text gets its font size in millimetres times 1.4 for
                // line spacing: 10 pt gives 10 × 25.4 / 72 × 1.4 ≈ 4.94 mm.
                const double size = it.fontSize > 0 ? it.fontSize : t_->setup.fontSize;
                it.h = size * 25.4 / 72.0 * 1.4;
            }
        }
        // In a grid, rules take up one cell across their thickness, so the fit check counts them.
        if (grid() && it.kind == Item::Kind::HLine)
            it.h = 1;
        if (grid() && it.kind == Item::Kind::VLine)
            it.w = 1;
        // The item must lie wholly inside the body. On an 80-column grid, text 0 75 10 ends at
        // column 85 and is refused.
        if (it.x < 0 || it.y < 0 || it.w < 0 || it.h < 0 || it.x + it.w > pageWidth() || it.y + it.h > pageHeight())
            return fail(grid() ? QStringLiteral("the item does not fit on the page (%1 columns, %2 lines)")
                                     .arg(pageWidth())
                                     .arg(pageHeight())
                               : QStringLiteral("the item does not fit on the page (%1 x %2 mm)")
                                     .arg(pageWidth())
                                     .arg(pageHeight()));
        // Items always go into the last part of the last band read so far.
        t_->bands.last().parts.last().items.append(it);
        implicitPart_ = false;
        return true;
    }

    bool finish()
    {
        PageSetup& ps = t_->setup;
        if (ps.bodyWidth() <= 0 || ps.bodyHeight() <= 0)
            return fail(QStringLiteral("the margins leave no room on the paper"));
        // A grid without a lines statement gets as many six-per-inch lines as the body height
        // holds, the same rule pageHeight() used during the parse.
        if (ps.kind == LayoutKind::Grid && ps.lines == 0)
            ps.lines = static_cast<int>(std::floor(ps.bodyHeight() / (25.4 / 6.0) + 1e-9));
        if (ps.kind == LayoutKind::Grid && ps.lines < 1)
            return fail(QStringLiteral("the page holds no line"));

        // Row sources are compared lower-cased, so Orders and orders count as the same source and
        // a second row band for either is refused.
        QSet<QString> rows;
        QHash<QString, QString> masterOf;
        for (const Band& b : t_->bands) {
            if (b.kind != BandKind::Row)
                continue;
            const QString key = b.source.toLower();
            if (rows.contains(key))
                return fail(QStringLiteral("line %1: a second row band for %2").arg(b.sourceLine).arg(b.source));
            rows.insert(key);
            masterOf.insert(key, b.master.toLower());
        }
        QHash<QString, int> groupHeaders, groupFooters;
        for (const Band& b : t_->bands) {
            // Every header, row, group or footer band must name a source that has a row band, and
            // a row's master must be another row band's source.
            if (hasSource(b.kind) && !rows.contains(b.source.toLower()))
                return fail(QStringLiteral("line %1: no row band for %2").arg(b.sourceLine).arg(b.source));
            if (b.kind == BandKind::Row && !b.master.isEmpty() && !rows.contains(b.master.toLower()))
                return fail(QStringLiteral("line %1: no row band for the master %2").arg(b.sourceLine).arg(b.master));
            if (b.kind == BandKind::GroupHeader)
                ++groupHeaders[b.source.toLower()];
            if (b.kind == BandKind::GroupFooter)
                ++groupFooters[b.source.toLower()];
        }
        for (auto it = groupFooters.cbegin(); it != groupFooters.cend(); ++it) {
            // Each source may have at most as many group footers as group headers; fewer footers
            // are allowed.
            if (it.value() > groupHeaders.value(it.key()))
                return fail(QStringLiteral("more group footers than group headers for %1").arg(it.key()));
        }
        // A master chain must end.
        for (const QString& r : rows) {
            QString m = masterOf.value(r);
            // Each master was already checked to be a row source, so a chain either ends at a top
            // row or loops. A chain longer than the number of rows must loop: with a→b and b→a and
            // two rows, depth reaches 3 > 2 and fails.
            for (int depth = 0; !m.isEmpty(); ++depth) {
                if (depth > rows.size())
                    return fail(QStringLiteral("the masters of %1 go round in a circle").arg(r));
                m = masterOf.value(m);
            }
        }
        return true;
    }

    Template* t_;
    int lineNo_ = 0;
    // Set by band() and cleared by part() and item(), so only a part statement directly after its
    // band can replace the starting part.
    bool implicitPart_ = false;
    QString error_;
};

} // namespace

bool Template::parse(const QString& text, Template* out, QString* error)
{
    // Parsing goes into a fresh Template, so *out is replaced only on success and a failed parse
    // leaves it as it was.
    Template t;
    TemplateParser p(&t);
    QString err;
    if (!p.run(text, &err)) {
        if (error)
            *error = err;
        return false;
    }
    // Keeps the name already in *out, which load() sets from the file name before parsing; out
    // must not be null, while error may be.
    t.name = out->name;
    *out = t;
    return true;
}

bool Template::load(const QString& path, Template* out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    // The file is read as UTF-8.
    const QString text = QString::fromUtf8(f.readAll());
    // The name is set before parsing, so a file that fails to parse still renames *out.
    // orders.daily.tpl gives the name orders.daily.
    out->name = QFileInfo(path).completeBaseName();
    QString err;
    if (!parse(text, out, &err)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), err);
        return false;
    }
    return true;
}

// The pointers point into bands and stay valid only while bands is not changed and the Template
// lives.
QVector<const Band*> Template::topRows() const
{
    QVector<const Band*> out;
    for (const Band& b : bands)
        if (b.kind == BandKind::Row && b.master.isEmpty())
            out << &b;
    return out;
}

QVector<const Band*> Template::detailRows(const QString& master) const
{
    QVector<const Band*> out;
    for (const Band& b : bands)
        if (b.kind == BandKind::Row && b.master.compare(master, Qt::CaseInsensitive) == 0 && !b.master.isEmpty())
            out << &b;
    return out;
}

QVector<const Band*> Template::bandsOf(BandKind kind, const QString& source) const
{
    QVector<const Band*> out;
    // Bands without a source have an empty one, so a call with an empty source finds, for example,
    // the title bands.
    for (const Band& b : bands)
        if (b.kind == kind && b.source.compare(source, Qt::CaseInsensitive) == 0)
            out << &b;
    return out;
}

QStringList TemplateDirs()
{
    // Searched in this order, with the first match winning: the environment variable, ./reports
    // under the working directory, two places next to the executable, and the source tree's
    // templates.
    QStringList dirs;
    const QString env = qEnvironmentVariable("DISPATCHER_REPORTS_DIR");
    if (!env.isEmpty())
        dirs << env;
    dirs << QDir::current().filePath(QStringLiteral("reports"));
    // applicationDirPath needs an application object, so without one those two places are skipped.
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        dirs << QDir(app).filePath(QStringLiteral("reports"))
             << QDir(app).filePath(QStringLiteral("../share/dispatcher/reports"));
    }
    dirs << QStringLiteral(DISPATCHER_SOURCE_DIR "/reports/templates");
    return dirs;
}

QString TemplatePath(const QString& name)
{
    const QString file = name + QStringLiteral(".tpl");
    for (const QString& d : TemplateDirs()) {
        const QString p = QDir(d).filePath(file);
        // cleanPath removes the "..": a match in bin/../share/dispatcher/reports is returned as
        // share/dispatcher/reports.
        if (QFileInfo::exists(p))
            return QDir::cleanPath(p);
    }
    // An empty string means no directory holds NAME.tpl; LoadTemplate then lists every searched
    // directory in its message.
    return QString();
}

bool LoadTemplate(const QString& name, Template* out, QString* error)
{
    const QString path = TemplatePath(name);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1.tpl is in none of: %2").arg(name, TemplateDirs().join(QStringLiteral(", ")));
        return false;
    }
    return Template::load(path, out, error);
}

} // namespace rpt
