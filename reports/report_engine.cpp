/*
 * Lays a parsed template out as pages of placed items. Render runs an Engine with the page count
 * still zero and, when the template has page headers or footers, runs a second one that knows the
 * count. The Engine prints the title bands, walks each top row band over its table, and prints the
 * summary bands, opening a new page when a band would pass the space kept for the footers. It is
 * also the expression scope: names resolve to page counters, lets, fields of open frames, records,
 * texts and params, and aggregates run over a frame's rows.
 */
#include "reports/report_engine.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSet>

#include <memory>
#include <numeric>
#include <vector>

namespace rpt {

// The pixel size is the point size times 2540/72, rounded and at least 1: 10 points gives
// qRound(352.78) = 353. Kerning and hinting are turned off, so a measured width depends only on
// the font and the text.
QFont PageFont(const QString& family, double points, bool bold, bool italic, bool underline)
{
    QFont f(family);
    f.setPixelSize(qMax(1, qRound(points * 2540.0 / 72.0)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Breaks text into at most maxLines lines, each accepted by fits. Each newline starts a paragraph;
// trailing blanks are dropped and a blank paragraph gives one empty line. A line breaks at the
// last blank inside the prefix that fits, or else mid-word.
QStringList WrapText(const QString& text, int maxLines, const std::function<bool(const QString&)>& fits)
{
    QStringList out;
    // A maxLines of 0 or below is treated as 1.
    maxLines = qMax(1, maxLines);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& para : paragraphs) {
        if (out.size() >= maxLines)
            break;
        QString rest = para;
        while (rest.endsWith(QLatin1Char(' ')))
            rest.chop(1);
        if (rest.isEmpty()) {
            out << QString();
            continue;
        }
        while (!rest.isEmpty() && out.size() < maxLines) {
            if (fits(rest)) {
                out << rest;
                rest.clear();
                break;
            }
            // On the last allowed line the text is cut rather than wrapped, and the overflow is
            // lost. With fits = length <= 5 and maxLines 2, "abc defgh ij" gives "abc", then
            // "defgh".
            if (out.size() == maxLines - 1) {
                while (!rest.isEmpty() && !fits(rest))
                    rest.chop(1);
                out << rest;
                rest.clear();
                break;
            }
            int len = 0;
            // len becomes the longest prefix that fits, grown one character at a time.
            while (len < rest.size() && fits(rest.left(len + 1)))
                ++len;
            // When not even one character fits, an empty line is added and the rest of this
            // paragraph is dropped.
            if (len == 0) {
                out << QString();
                break;
            }
            // The search starts at len, so a blank just after the fitting prefix also counts and
            // is consumed. A blank at index 0 does not count, because it would give an empty head.
            const int blank = rest.lastIndexOf(QLatin1Char(' '), len);
            if (blank > 0) {
                QString head = rest.left(blank);
                while (head.endsWith(QLatin1Char(' ')))
                    head.chop(1);
                out << head;
                rest = rest.mid(blank + 1);
            } else {
                out << rest.left(len);
                rest = rest.mid(len);
            }
            while (rest.startsWith(QLatin1Char(' ')))
                rest.remove(0, 1);
        }
    }
    // Gives the caller at least one line to place.
    if (out.isEmpty())
        out << QString();
    while (out.size() > maxLines)
        out.removeLast();
    return out;
}

namespace {

struct RenderError {
    int line;
    QString message;
};

// Group keys are equal when both are null or invalid, numerically equal when both are numeric (1
// matches 1.0), and otherwise when their texts match.
bool sameKey(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn;
    if (IsNumeric(a) && IsNumeric(b))
        return a.toDouble() == b.toDouble();
    return ToText(a) == ToText(b);
}

// One render pass. The template and the data are only read. The page, the cursor and the frame
// stack change as bands print, and Render builds a new Engine for each pass.
class Engine : public ExprScope {
public:
    Engine(const Template& t, const ReportData& d, int totalPages)
        : t_(t), d_(d), ps_(t.setup), totalPages_(totalPages)
    {
        // Let and param names are stored lowered to match the lowered lookups.
        for (const Let& l : t.lets)
            lets_.insert(l.name.toLower(), l.expr);
        for (const QString& p : t.params)
            params_.insert(p.toLower());
    }

    bool run(RenderedReport* out, QString* error)
    {
        out->name = t_.name;
        out->title = t_.title;
        out->setup = ps_;
        out->pages.clear();
        out_ = out;
        // Any evaluation error below is thrown as RenderError and turned into the message here, so
        // one failing band stops the whole pass.
        try {
            // Footers are measured first, so every page keeps their height free below the body.
            footerHeight_ = measureFooters();
            for (const Band* b : t_.bandsOf(BandKind::Title))
                printBand(*b);
            for (const Band* b : t_.topRows())
                walk(*b);
            for (const Band* b : t_.bandsOf(BandKind::Summary))
                printBand(*b);
            if (!pageOpen_)
                openPage(); // an empty document still has its one page
            closePage();
        } catch (const RenderError& e) {
            // A line of 0 means no template line is known, so only the report name prefixes the
            // message.
            if (error) {
                *error = e.line > 0 ? QStringLiteral("%1: line %2: %3").arg(t_.name).arg(e.line).arg(e.message)
                                    : QStringLiteral("%1: %2").arg(t_.name, e.message);
            }
            return false;
        }
        return true;
    }

    // --- ExprScope ---------------------------------------------------------

    bool lookup(const QString& qualifier, const QString& name, QVariant* out) const override
    {
        // Unqualified names are tried in a fixed order: PAGE, PAGES, COPY, LINE, lets, fields of
        // open frames from the innermost outward, records in the order they were set, texts, then
        // declared params, which read as an empty string. The first match wins, so a row field
        // hides a record field of the same name.
        if (qualifier.isEmpty()) {
            const QString key = name.toLower();
            if (key == QLatin1String("page")) {
                *out = page_;
                return true;
            }
            if (key == QLatin1String("pages")) {
                *out = totalPages_;
                return true;
            }
            if (key == QLatin1String("copy")) {
                *out = copy_;
                return true;
            }
            if (key == QLatin1String("line")) {
                *out = frames_.empty() ? 0 : frames_.back().row + 1;
                return true;
            }
            auto let = lets_.constFind(key);
            if (let != lets_.cend()) {
                // A let that refers to itself, directly or through other lets, makes the lookup
                // fail instead of recursing without end.
                if (evaluatingLets_.contains(key))
                    return false;
                evaluatingLets_.insert(key);
                QString err;
                *out = Eval(*let.value(), *this, &err);
                evaluatingLets_.remove(key);
                if (!err.isEmpty())
                    throw RenderError{0, QStringLiteral("%1: %2").arg(name, err)};
                return true;
            }
            for (auto it = frames_.crbegin(); it != frames_.crend(); ++it) {
                const int c = it->table->indexOf(name);
                if (c >= 0) {
                    *out = it->table->value(it->row, c);
                    return true;
                }
            }
            for (const QString& r : d_.recordNames()) {
                const DataTable* rec = d_.record(r);
                const int c = rec->indexOf(name);
                if (c >= 0) {
                    *out = rec->value(0, c);
                    return true;
                }
            }
            QString text;
            if (d_.text(name, &text)) {
                *out = text;
                return true;
            }
            if (params_.contains(key)) {
                *out = QString();
                return true;
            }
            return false;
        }
        // A qualifier names an open frame's source (innermost first) or a record. A field missing
        // from the matched source fails without trying any further source.
        for (auto it = frames_.crbegin(); it != frames_.crend(); ++it) {
            if (it->source.compare(qualifier, Qt::CaseInsensitive) == 0) {
                const int c = it->table->indexOf(name);
                if (c < 0)
                    return false;
                *out = it->table->value(it->row, c);
                return true;
            }
        }
        if (const DataTable* rec = d_.record(qualifier)) {
            const int c = rec->indexOf(name);
            if (c < 0)
                return false;
            *out = rec->value(0, c);
            return true;
        }
        return false;
    }

    bool aggregate(const QString& fn, const QString& source, const ExprNode* arg, const ExprNode* cond,
                   QVariant* out, QString* error) const override
    {
        // The rows come from the first of these that exists: an open frame of that source (its
        // aggRows, so a group band sees only its group), the last finished walk of that source, a
        // whole data table, or a one-row record.
        const DataTable* table = nullptr;
        QVector<int> rows;
        for (auto it = frames_.crbegin(); it != frames_.crend(); ++it) {
            if (it->source.compare(source, Qt::CaseInsensitive) == 0) {
                table = it->table;
                rows = it->aggRows;
                break;
            }
        }
        if (!table) {
            auto run = lastRun_.constFind(source.toLower());
            if (run != lastRun_.cend()) {
                table = run->table;
                rows = run->rows;
            }
        }
        if (!table && (table = d_.table(source))) {
            rows.resize(table->size());
            std::iota(rows.begin(), rows.end(), 0);
        }
        if (!table && (table = d_.record(source)))
            rows = {0};
        if (!table) {
            *error = QStringLiteral("%1: no data source %2").arg(fn, source);
            return false;
        }
        // A temporary frame, so that arg and cond read each aggregated row's fields; its row is
        // set on every pass of the loop.
        frames_.push_back(Frame{source, table, -1, {}});
        const QString f = fn.toLower();
        double total = 0;
        qlonglong count = 0;
        bool any = false;
        QVariant best;
        QString err;
        for (int r : rows) {
            frames_.back().row = r;
            // Rows whose condition is false are skipped before counting, so count includes rows
            // whose value is null.
            if (cond) {
                const QVariant c = Eval(*cond, *this, &err);
                if (!err.isEmpty())
                    break;
                if (!ToBool(c))
                    continue;
            }
            ++count;
            if (!arg)
                continue;
            const QVariant v = Eval(*arg, *this, &err);
            if (!err.isEmpty())
                break;
            // sum passes every value through ToNumber, while min and max skip null and invalid
            // values. Values 3 and 7 give sum 10, min 3 and max 7.
            if (f == QLatin1String("sum")) {
                total += ToNumber(v);
            } else if (!v.isNull() && v.isValid()) {
                const double x = ToNumber(v);
                // Any function name other than min keeps the greater value.
                if (!any || (f == QLatin1String("min") ? x < best.toDouble() : x > best.toDouble()))
                    best = x;
                any = true;
            }
        }
        // The frame is popped before any error is reported, so the stack stays balanced.
        frames_.pop_back();
        if (!err.isEmpty()) {
            *error = err;
            return false;
        }
        if (f == QLatin1String("count"))
            *out = count;
        else if (f == QLatin1String("sum"))
            *out = total;
        else
            *out = best;
        return true;
    }

    bool call(const QString& name, const QVariantList& args, QVariant* out) const override
    {
        // An unknown function returns false and leaves out unset.
        const UserFunction* f = d_.function(name);
        if (!f)
            return false;
        *out = (*f)(args);
        return true;
    }

private:
    struct Frame {
        QString source;
        const DataTable* table = nullptr;
        int row = -1;
        QVector<int> aggRows;
    };
    struct Run {
        const DataTable* table = nullptr;
        QVector<int> rows;
    };
    struct Box {
        QVector<Placed> items;
        double height = 0;
    };

    bool grid() const { return ps_.kind == LayoutKind::Grid; }

    // An expression error becomes a RenderError that carries the template line.
    QVariant value(const ExprNode& e, int line) const
    {
        QString err;
        const QVariant v = Eval(e, *this, &err);
        if (!err.isEmpty())
            throw RenderError{line, err};
        return v;
    }
    // A missing condition counts as true.
    bool truth(const ExprPtr& e, int line) const { return !e || ToBool(value(*e, line)); }

    // Stacks the band's visible parts from 0 downward, and offset shifts each item sideways for a
    // copy. A part is as tall as its declared height or the lowest bottom of its items, whichever
    // is greater.
    Box layoutBand(const Band& b, int offset) const
    {
        Box box;
        double y = 0;
        for (const Part& part : b.parts) {
            if (!truth(part.when, b.sourceLine))
                continue;
            double height = part.height;
            for (const Item& it : part.items) {
                if (!truth(it.when, it.sourceLine))
                    continue;
                Placed p;
                p.kind = it.kind;
                p.x = it.x + offset;
                p.y = y + it.y;
                p.w = it.w;
                p.h = it.h;
                p.align = it.align;
                p.bold = it.bold;
                p.italic = it.italic;
                p.underline = it.underline;
                p.frame = it.frame;
                p.fill = it.fill;
                // A font size of 0 or below falls back to the page's font size.
                p.fontSize = it.fontSize > 0 ? it.fontSize : ps_.fontSize;
                double bottom = it.y + it.h;
                if (it.kind == Item::Kind::Text) {
                    const QString text = it.expr ? ToText(value(*it.expr, it.sourceLine)) : it.literal;
                    QStringList lines;
                    // A wrap of 1 or less keeps the text on one line without measuring it.
                    if (it.wrap <= 1) {
                        lines << text;
                    } else if (grid()) {
                        // In grid layout widths are character counts, so fits compares the string
                        // length.
                        const int width = static_cast<int>(it.w);
                        lines = WrapText(text, it.wrap, [width](const QString& s) { return s.size() <= width; });
                    } else {
                        const QFontMetricsF fm(PageFont(ps_.fontFamily, p.fontSize, it.bold, it.italic, false));
                        // Otherwise the measured advance in the page font is compared with the
                        // item width times 100.
                        const double width = it.w * 100.0;
                        lines = WrapText(text, it.wrap,
                                         [&fm, width](const QString& s) { return fm.horizontalAdvance(s) <= width; });
                    }
                    for (int i = 0; i < lines.size(); ++i) {
                        Placed line = p;
                        line.text = lines.at(i);
                        // Each wrapped line is a copy of the item moved down by one item height:
                        // three lines with h 4 at y 2 sit at 2, 6 and 10, and the bottom becomes
                        // 14.
                        line.y = p.y + i * it.h;
                        box.items << line;
                    }
                    bottom = it.y + lines.size() * it.h;
                } else {
                    box.items << p;
                    // A horizontal line adds one row of height in grid layout and none otherwise;
                    // other kinds reach y + h.
                    if (grid() && it.kind == Item::Kind::HLine)
                        bottom = it.y + 1;
                    else if (it.kind == Item::Kind::HLine)
                        bottom = it.y;
                }
                height = qMax(height, bottom);
            }
            y += height;
        }
        box.height = y;
        return box;
    }

    // Both copies of a grid band side by side; as tall as the taller.
    Box layoutCopies(const Band& b)
    {
        Box all;
        if (!truth(b.when, b.sourceLine))
            return all;
        // Bands marked once, and every band outside grid layout, print one copy at offset 0. A
        // grid band prints one copy per offset in copies, with COPY set to 1, 2 and so on while
        // each copy is laid out.
        const QVector<int> offsets = (grid() && !b.once) ? ps_.copies : QVector<int>{0};
        for (int k = 0; k < offsets.size(); ++k) {
            copy_ = k + 1;
            const Box one = layoutBand(b, offsets.at(k));
            all.items += one.items;
            all.height = qMax(all.height, one.height);
        }
        // COPY goes back to 1 for expressions evaluated outside this layout.
        copy_ = 1;
        return all;
    }

    double measureFooters()
    {
        // Footers are measured as if on page 1; page_ goes back to 0 before any page exists.
        page_ = 1;
        double h = 0;
        for (const Band* b : t_.bandsOf(BandKind::PageFooter))
            h += layoutCopies(*b).height;
        page_ = 0;
        return h;
    }

    void openPage()
    {
        out_->pages.append(RenderedPage{});
        // PAGE becomes the 1-based number of the page just appended.
        page_ = out_->pageCount();
        pageOpen_ = true;
        cursor_ = 0;
        for (const Band* b : t_.bandsOf(BandKind::PageHeader)) {
            Box box = layoutCopies(*b);
            put(box);
        }
        // bodyTop_ marks where the body starts. A break happens only once the body holds
        // something, so a band taller than the space is placed anyway rather than causing endless
        // empty pages.
        bodyTop_ = cursor_;
    }

    void closePage()
    {
        RenderedPage& page = out_->pages.last();
        // The grid's rule column runs from the top of the page to the end of the body.
        if (grid() && ps_.ruleColumn >= 0 && cursor_ > 0) {
            Placed rule;
            rule.kind = Item::Kind::VLine;
            rule.x = ps_.ruleColumn;
            rule.y = 0;
            rule.w = 1;
            rule.h = cursor_;
            page.items << rule;
        }
        // Footers always start at the page height less their measured height, however much of the
        // body was used.
        cursor_ = ps_.pageUnits() - footerHeight_;
        for (const Band* b : t_.bandsOf(BandKind::PageFooter)) {
            Box box = layoutCopies(*b);
            put(box);
        }
        pageOpen_ = false;
    }

    void put(Box& box)
    {
        RenderedPage& page = out_->pages.last();
        for (Placed& p : box.items) {
            // Box items are relative to the band's top; here they move to the cursor.
            p.y += cursor_;
            page.items << p;
        }
        cursor_ += box.height;
    }

    void printBand(const Band& b)
    {
        Box box = layoutCopies(b);
        // A band whose conditions hid everything and that has no height prints nothing and opens
        // no page.
        if (box.items.isEmpty() && box.height <= 0)
            return;
        if (!pageOpen_)
            openPage();
        const double bottom = ps_.pageUnits() - footerHeight_;
        // A newPage band, or one that would pass the footer line (1e-6 allows for rounding),
        // breaks the page, but only when the body already holds something.
        if ((b.newPage && cursor_ > bodyTop_) || (cursor_ + box.height > bottom + 1e-6 && cursor_ > bodyTop_)) {
            closePage();
            openPage();
            box = layoutCopies(b); // PAGE may appear in it
        }
        put(box);
    }

    int findFrame(const QString& source) const
    {
        for (int i = static_cast<int>(frames_.size()) - 1; i >= 0; --i)
            if (frames_[i].source.compare(source, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    // Prints a row band over its table: its header bands; for each row the group footers that
    // close, the group headers that open, the row band and the nested detail bands; then the
    // remaining group footers and the footer bands. A band with a master and a registered detail
    // provider gets a table read for the master frame's current row; otherwise the named table is
    // used.
    void walk(const Band& rowBand)
    {
        const DataTable* table = nullptr;
        const QString dataName = rowBand.dataName();
        if (!rowBand.master.isEmpty()) {
            if (const DetailProvider* provider = d_.detail(dataName)) {
                const int m = findFrame(rowBand.master);
                auto detail = std::make_unique<DataTable>();
                QString err;
                if (m < 0 || !(*provider)(*frames_[m].table, frames_[m].row, detail.get(), &err))
                    throw RenderError{rowBand.sourceLine,
                                      QStringLiteral("the rows of %1 cannot be read: %2").arg(dataName, err)};
                table = detail.get();
                // The detail table is kept in owned_ for the rest of the pass, because lastRun_
                // and later aggregates can still point to it after this walk returns.
                owned_.push_back(std::move(detail));
            }
        }
        if (!table)
            table = d_.table(dataName);
        if (!table)
            throw RenderError{rowBand.sourceLine, QStringLiteral("no data for %1").arg(dataName)};

        const int n = table->size();
        QVector<int> all(n);
        std::iota(all.begin(), all.end(), 0);
        // The frame starts on row 0 (-1 when the table is empty), so header bands can read the
        // first row's fields; aggRows spans every row.
        frames_.push_back(Frame{rowBand.source, table, n > 0 ? 0 : -1, all});
        const size_t fi = frames_.size() - 1;

        for (const Band* b : t_.bandsOf(BandKind::Header, rowBand.source))
            printBand(*b);

        const QVector<const Band*> heads = t_.bandsOf(BandKind::GroupHeader, rowBand.source);
        const QVector<const Band*> foots = t_.bandsOf(BandKind::GroupFooter, rowBand.source);
        const int levels = heads.size();
        // The keys of every row are evaluated first, one level per group header, so a break only
        // compares stored values.
        QVector<QVector<QVariant>> keys(levels, QVector<QVariant>(n));
        for (int r = 0; r < n; ++r) {
            frames_[fi].row = r;
            for (int l = 0; l < levels; ++l)
                keys[l][r] = value(*heads[l]->groupBy, heads[l]->sourceLine);
        }
        // Two rows share a group at a level when every key from level 0 through that level
        // matches, so a change in an outer key also closes the inner groups.
        auto sameUpTo = [&](int a, int b, int level) {
            for (int l = 0; l <= level; ++l)
                if (!sameKey(keys[l][a], keys[l][b]))
                    return false;
            return true;
        };
        QVector<QVector<int>> groupRows(levels);
        // Footers print innermost first, down to level from, with the frame on the group's last
        // row and aggRows set to that group's rows.
        auto closeGroups = [&](int from, int lastRow) {
            frames_[fi].row = lastRow;
            for (int l = levels - 1; l >= from; --l) {
                frames_[fi].aggRows = groupRows[l];
                if (l < foots.size())
                    printBand(*foots[l]);
            }
        };

        for (int r = 0; r < n; ++r) {
            // open is the first level whose key differs from the previous row, and every level
            // from there on closes and reopens. Keys (A,x) then (A,y) give open = 1 at row 1, so
            // only the inner footer and header print.
            int open = 0;
            if (r > 0) {
                open = levels;
                for (int l = 0; l < levels; ++l) {
                    if (!sameKey(keys[l][r], keys[l][r - 1])) {
                        open = l;
                        break;
                    }
                }
                closeGroups(open, r - 1);
            }
            frames_[fi].row = r;
            for (int l = open; l < levels; ++l) {
                groupRows[l].clear();
                // A group's rows are the consecutive rows from r whose keys match up to this
                // level, so aggregates in a group header already see the whole group.
                for (int j = r; j < n && sameUpTo(j, r, l); ++j)
                    groupRows[l] << j;
                frames_[fi].aggRows = groupRows[l];
                printBand(*heads[l]);
            }
            // The row band aggregates over the whole table again.
            frames_[fi].aggRows = all;
            printBand(rowBand);
            for (const Band* child : t_.detailRows(rowBand.source))
                walk(*child);
        }
        // After the last row, every group closes.
        if (n > 0)
            closeGroups(0, n - 1);
        frames_[fi].aggRows = all;
        // Footers see the last row's fields and aggregates over every row.
        frames_[fi].row = n > 0 ? n - 1 : -1;
        for (const Band* b : t_.bandsOf(BandKind::Footer, rowBand.source))
            printBand(*b);
        // Kept so that an aggregate after this walk, for example in a summary band, still finds
        // this source's rows.
        lastRun_.insert(rowBand.source.toLower(), Run{table, all});
        frames_.pop_back();
    }

    const Template& t_;
    const ReportData& d_;
    PageSetup ps_;
    QHash<QString, ExprPtr> lets_;
    QSet<QString> params_;
    int totalPages_ = 0;

    RenderedReport* out_ = nullptr;
    bool pageOpen_ = false;
    // The y where the next band goes on the current page.
    double cursor_ = 0;
    double bodyTop_ = 0;
    double footerHeight_ = 0;
    int page_ = 0;
    int copy_ = 1;

    // Mutable because lookup and aggregate are const, yet they push frames and track the lets
    // under evaluation.
    mutable std::vector<Frame> frames_;
    mutable QSet<QString> evaluatingLets_;
    QHash<QString, Run> lastRun_;
    std::vector<std::unique_ptr<DataTable>> owned_;
};

} // namespace

// Both passes write into out, and the second rebuilds it from the start with PAGES known; on an
// error, out holds whatever the failing pass had produced.
bool Render(const Template& t, const ReportData& data, RenderedReport* out, QString* error)
{
    {
        Engine first(t, data, 0);
        if (!first.run(out, error))
            return false;
    }
    // Without page bands there is no second pass, so PAGES reads 0 in every band.
    const bool pageBands = !t.bandsOf(BandKind::PageHeader).isEmpty() || !t.bandsOf(BandKind::PageFooter).isEmpty();
    if (!pageBands)
        return true;
    // Page headers and footers may print the page count: lay out once more
    // now that it is known.
    Engine second(t, data, out->pageCount());
    return second.run(out, error);
}

} // namespace rpt
