/*
 * Converts report values between numbers, text and truth values, parses expression text into
 * ExprNode trees and evaluates those trees against an ExprScope. The Parser reads one token ahead
 * and descends through the precedence levels "or", "and", "not", comparison, "+ -", "* /", unary
 * minus and primary; it keeps only the first error and its offset, which ParseExpr hands back to
 * the caller. Evaluation walks a tree recursively and throws EvalError on the first problem; only
 * Eval catches it, turning it into a null result plus a message. Names, aggregates and functions
 * that are not built in are resolved through the scope's lookup, aggregate and call.
 */
#include "reports/report_expr.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace rpt {

// ------------------------------------------------------------------ values

bool IsNumeric(const QVariant& v)
{
    // A null variant counts as not numeric even when its type is a number type, so callers handle
    // null separately.
    if (v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    // Bool counts as numeric, so true and false take part in arithmetic and comparison as 1 and 0.
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

double ToNumber(const QVariant& v)
{
    if (v.isNull())
        return 0.0;
    if (IsNumeric(v))
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

QString FormatNumber(double v, int decimals, QChar separator)
{
    // Infinity and NaN print as an empty text rather than as a number.
    if (!std::isfinite(v))
        return QString();
    QString s = QString::number(v, 'f', decimals);
    // Drops the sign of a negative value that rounds to zero: -0.001 with 2 decimals prints
    // "-0.00", and removing the sign, zeros and point leaves nothing, so the result is "0.00";
    // "-0.10" keeps its "1" and stays negative.
    if (s.startsWith(QLatin1Char('-')) && s.mid(1).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty())
        s.remove(0, 1); // no "-0.00"
    // QString::number with 'f' writes no group separators, so the only point is the decimal one
    // and this replaces just that.
    if (separator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), separator);
    return s;
}

QString ToText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: {
        const double d = v.toDouble();
        // A whole double below 1e15 prints without a fraction (3.0 gives "3"); any other double
        // prints with up to 15 significant digits (2.5 gives "2.5").
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qlonglong>(d));
        return QString::number(d, 'g', 15);
    }
    // Dates and times print in fixed formats that do not depend on the system locale.
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    default:
        return v.toString();
    }
}

bool ToBool(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return false;
    // Numbers are true when nonzero; every other value is true when its text is not empty, so the
    // number 0 is false but the text "0" is true.
    if (IsNumeric(v))
        return v.toDouble() != 0.0;
    return !v.toString().isEmpty();
}

// ------------------------------------------------------------------ parser

namespace {

struct Token {
    // value holds the parsed literal of Number and String tokens, text holds the name or operator,
    // and pos is where the token starts after leading blanks, which is what error positions
    // report.
    enum Type { End, Number, String, Name, Op, LParen, RParen, Comma, Dot };
    Type type = End;
    QString text;
    QVariant value;
    int pos = 0;
};

// Keeps exactly one token of lookahead in tok_: advance() replaces it with the next one, and the
// constructor reads the first so that every parse function starts on its current token. s_ refers
// to the caller's text, which must outlive the parser.
class Parser {
public:
    Parser(const QString& text, int pos) : s_(text), p_(pos) { advance(); }

    ExprPtr parseTop()
    {
        ExprPtr e = parseOr();
        return e;
    }
    bool failed() const { return !error_.isEmpty(); }
    QString error() const { return error_; }
    int errorPos() const { return errorPos_; }
    // The offset of the first token not consumed, where any following clause (such as "when")
    // begins.
    int stopPos() const { return tok_.pos; }
    bool atEnd() const { return tok_.type == Token::End; }
    // Lets an expression stop at a "when" keyword so the caller can go on parsing what follows it.
    bool atWhen() const { return tok_.type == Token::Name && tok_.text.compare(QLatin1String("when"), Qt::CaseInsensitive) == 0; }
    const Token& token() const { return tok_; }

    // Only the first failure is kept; later failures that follow from it leave the message and
    // position alone.
    void fail(const QString& msg, int at)
    {
        if (error_.isEmpty()) {
            error_ = msg;
            errorPos_ = at;
        }
    }

private:
    static bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    void advance()
    {
        while (p_ < s_.size() && s_.at(p_).isSpace())
            ++p_;
        tok_ = Token{};
        tok_.pos = p_;
        if (p_ >= s_.size())
            return;
        const QChar c = s_.at(p_);
        // A fraction is taken only when a digit follows the point, so "3." lexes as the number 3
        // and then a Dot. There is no sign here; "-" is always an operator. Whole numbers become
        // qlonglong, fractions double.
        if (c.isDigit()) {
            int q = p_;
            while (q < s_.size() && s_.at(q).isDigit())
                ++q;
            bool isDouble = false;
            if (q + 1 < s_.size() && s_.at(q) == QLatin1Char('.') && s_.at(q + 1).isDigit()) {
                isDouble = true;
                ++q;
                while (q < s_.size() && s_.at(q).isDigit())
                    ++q;
            }
            tok_.type = Token::Number;
            tok_.text = s_.mid(p_, q - p_);
            if (isDouble)
                tok_.value = tok_.text.toDouble();
            else
                tok_.value = tok_.text.toLongLong();
            p_ = q;
            return;
        }
        // Either quote opens a text, and a doubled quote inside stands for one: 'it''s' gives
        // it's.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString out;
            int q = p_ + 1;
            for (;;) {
                if (q >= s_.size()) {
                    fail(QStringLiteral("unterminated text"), p_);
                    tok_.type = Token::End;
                    // Jumping to the end makes every later advance() stay on End, so parsing stops
                    // at this error.
                    p_ = s_.size();
                    return;
                }
                if (s_.at(q) == c) {
                    if (q + 1 < s_.size() && s_.at(q + 1) == c) {
                        out += c;
                        q += 2;
                        continue;
                    }
                    ++q;
                    break;
                }
                out += s_.at(q++);
            }
            tok_.type = Token::String;
            tok_.value = out;
            p_ = q;
            return;
        }
        // Names start with a letter or underscore and go on with letters, digits or underscores;
        // keywords such as "and" lex as names too.
        if (isNameStart(c)) {
            int q = p_;
            while (q < s_.size() && isNameChar(s_.at(q)))
                ++q;
            tok_.type = Token::Name;
            tok_.text = s_.mid(p_, q - p_);
            p_ = q;
            return;
        }
        // Consumes the character first, so the two-character operators below look at p_ for their
        // second character.
        ++p_;
        switch (c.unicode()) {
        case '(': tok_.type = Token::LParen; return;
        case ')': tok_.type = Token::RParen; return;
        case ',': tok_.type = Token::Comma; return;
        case '.': tok_.type = Token::Dot; return;
        case '+': case '-': case '*': case '/': case '=':
            tok_.type = Token::Op;
            tok_.text = c;
            return;
        // "<" may pair with ">" or "=" to give "<>" or "<="; ">" pairs only with "=", so "=>"
        // lexes as "=" followed by ">".
        case '<':
            tok_.type = Token::Op;
            if (p_ < s_.size() && (s_.at(p_) == QLatin1Char('>') || s_.at(p_) == QLatin1Char('='))) {
                tok_.text = QString(c) + s_.at(p_++);
            } else {
                tok_.text = c;
            }
            return;
        case '>':
            tok_.type = Token::Op;
            if (p_ < s_.size() && s_.at(p_) == QLatin1Char('=')) {
                tok_.text = QStringLiteral(">=");
                ++p_;
            } else {
                tok_.text = c;
            }
            return;
        default:
            fail(QStringLiteral("unexpected character '%1'").arg(c), tok_.pos);
            tok_.type = Token::End;
            p_ = s_.size();
        }
    }

    bool isKeyword(const char* kw) const
    {
        // Keywords match case-insensitively, so AND, And and and are the same keyword.
        return tok_.type == Token::Name && tok_.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* op) const { return tok_.type == Token::Op && tok_.text == QLatin1String(op); }

    static ExprPtr binary(const QString& op, ExprPtr a, ExprPtr b)
    {
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Kind::Binary;
        n->op = op;
        n->args = {std::move(a), std::move(b)};
        return n;
    }

    // Every level of nesting (brackets, arguments, "-" and "not" in a row)
    // passes here; a text nested deeper than any template needs is refused
    // instead of exhausting the stack.
    struct Nesting {
        // The depth rises on entry and falls in the destructor, so every return path, including
        // early failures, undoes it.
        explicit Nesting(Parser& p) : p_(p) { ++p_.depth_; }
        ~Nesting() { --p_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        bool tooDeep() const
        {
            if (p_.depth_ <= kMaxNesting)
                return false;
            p_.fail(QStringLiteral("the expression is nested too deeply"), p_.tok_.pos);
            return true;
        }
        Parser& p_;
    };
    static constexpr int kMaxNesting = 100;

    // Each level loops left-associatively: "a or b or c" builds (a or b) or c. A null operand from
    // a lower level stops the loop and passes null upward, with the error already recorded.
    ExprPtr parseOr()
    {
        const Nesting nesting(*this);
        if (nesting.tooDeep())
            return nullptr;
        ExprPtr a = parseAnd();
        while (a && isKeyword("or")) {
            advance();
            ExprPtr b = parseAnd();
            if (!b)
                return nullptr;
            a = binary(QStringLiteral("or"), a, b);
        }
        return a;
    }
    ExprPtr parseAnd()
    {
        ExprPtr a = parseNot();
        while (a && isKeyword("and")) {
            advance();
            ExprPtr b = parseNot();
            if (!b)
                return nullptr;
            a = binary(QStringLiteral("and"), a, b);
        }
        return a;
    }
    // "not" binds looser than comparison: "not a = b" means not (a = b), and "not not x" nests one
    // level per "not".
    ExprPtr parseNot()
    {
        if (isKeyword("not")) {
            advance();
            const Nesting nesting(*this);
            if (nesting.tooDeep())
                return nullptr;
            ExprPtr a = parseNot();
            if (!a)
                return nullptr;
            auto n = std::make_shared<ExprNode>();
            n->kind = ExprNode::Kind::Unary;
            n->op = QStringLiteral("not");
            n->args = {a};
            return n;
        }
        return parseCmp();
    }
    // At most one comparison per level, with no chaining: in "a < b < c" the second "<" is left
    // unconsumed and ParseExpr reports it as unexpected.
    ExprPtr parseCmp()
    {
        ExprPtr a = parseAdd();
        if (a && tok_.type == Token::Op
            && (tok_.text == QLatin1String("=") || tok_.text == QLatin1String("<>") || tok_.text == QLatin1String("<")
                || tok_.text == QLatin1String(">") || tok_.text == QLatin1String("<=") || tok_.text == QLatin1String(">="))) {
            const QString op = tok_.text;
            advance();
            ExprPtr b = parseAdd();
            if (!b)
                return nullptr;
            a = binary(op, a, b);
        }
        return a;
    }
    // Left-associative: "10 - 3 - 2" builds (10 - 3) - 2, which evaluates to 5.
    ExprPtr parseAdd()
    {
        ExprPtr a = parseMul();
        while (a && (isOp("+") || isOp("-"))) {
            const QString op = tok_.text;
            advance();
            ExprPtr b = parseMul();
            if (!b)
                return nullptr;
            a = binary(op, a, b);
        }
        return a;
    }
    ExprPtr parseMul()
    {
        ExprPtr a = parseUnary();
        while (a && (isOp("*") || isOp("/"))) {
            const QString op = tok_.text;
            advance();
            ExprPtr b = parseUnary();
            if (!b)
                return nullptr;
            a = binary(op, a, b);
        }
        return a;
    }
    // Unary minus binds tighter than "*" and "/": "-2 * 3" is (-2) * 3. Every "-" in a row adds a
    // level of nesting.
    ExprPtr parseUnary()
    {
        if (isOp("-")) {
            advance();
            const Nesting nesting(*this);
            if (nesting.tooDeep())
                return nullptr;
            ExprPtr a = parseUnary();
            if (!a)
                return nullptr;
            auto n = std::make_shared<ExprNode>();
            n->kind = ExprNode::Kind::Unary;
            n->op = QStringLiteral("-");
            n->args = {a};
            return n;
        }
        return parsePrimary();
    }
    ExprPtr parsePrimary()
    {
        auto n = std::make_shared<ExprNode>();
        switch (tok_.type) {
        case Token::Number:
        case Token::String:
            n->kind = ExprNode::Kind::Literal;
            n->value = tok_.value;
            advance();
            return n;
        // Brackets produce no node of their own; the inner tree is returned as it stands.
        case Token::LParen: {
            advance();
            ExprPtr e = parseOr();
            if (!e)
                return nullptr;
            if (tok_.type != Token::RParen) {
                fail(QStringLiteral("')' expected"), tok_.pos);
                return nullptr;
            }
            advance();
            return e;
        }
        case Token::Name: {
            // Keywords are refused where a value should start, so "a and or b" fails at "or" with
            // a clear message.
            if (isKeyword("when") || isKeyword("and") || isKeyword("or") || isKeyword("not")) {
                fail(QStringLiteral("a value expected before '%1'").arg(tok_.text), tok_.pos);
                return nullptr;
            }
            const QString first = tok_.text;
            advance();
            // A name directly followed by "(" is a call; its arguments are full expressions
            // separated by commas, and an empty list such as today() is allowed.
            if (tok_.type == Token::LParen) {
                advance();
                n->kind = ExprNode::Kind::Call;
                n->name = first;
                if (tok_.type != Token::RParen) {
                    for (;;) {
                        ExprPtr a = parseOr();
                        if (!a)
                            return nullptr;
                        n->args.push_back(a);
                        if (tok_.type == Token::Comma) {
                            advance();
                            continue;
                        }
                        break;
                    }
                }
                if (tok_.type != Token::RParen) {
                    fail(QStringLiteral("')' or ',' expected"), tok_.pos);
                    return nullptr;
                }
                advance();
                return n;
            }
            // "source.field" keeps the source in qualifier and the field in name; only one dot is
            // taken.
            n->kind = ExprNode::Kind::Name;
            if (tok_.type == Token::Dot) {
                advance();
                if (tok_.type != Token::Name) {
                    fail(QStringLiteral("a field name expected after '.'"), tok_.pos);
                    return nullptr;
                }
                n->qualifier = first;
                n->name = tok_.text;
                advance();
            } else {
                n->name = first;
            }
            return n;
        }
        case Token::End:
            fail(QStringLiteral("unexpected end of expression"), tok_.pos);
            return nullptr;
        default:
            fail(QStringLiteral("unexpected '%1'").arg(s_.mid(tok_.pos, 1)), tok_.pos);
            return nullptr;
        }
    }

    const QString& s_;
    int p_;
    Token tok_;
    QString error_;
    int errorPos_ = 0;
    int depth_ = 0;
};

} // namespace

ExprPtr ParseExpr(const QString& text, int* pos, QString* error)
{
    // Parsing starts at *pos, so one text can hold several expressions parsed one after another.
    Parser p(text, *pos);
    ExprPtr e = p.parseTop();
    // Stopping at the end or at "when" is success; any other leftover token is an error at that
    // token.
    if (!p.failed() && e && !p.atEnd() && !p.atWhen())
        p.fail(QStringLiteral("unexpected '%1'").arg(text.mid(p.token().pos, 1)), p.token().pos);
    // On failure *pos is the error offset, or the stop position when no message was recorded, and
    // the message falls back to "expression expected".
    if (p.failed() || !e) {
        if (error)
            *error = p.error().isEmpty() ? QStringLiteral("expression expected") : p.error();
        *pos = p.failed() ? p.errorPos() : p.stopPos();
        return nullptr;
    }
    *pos = p.stopPos();
    return e;
}

ExprPtr ParseExpr(const QString& text, QString* error)
{
    int pos = 0;
    ExprPtr e = ParseExpr(text, &pos, error);
    // The whole text must be one expression, so a trailing "when" clause is refused here: "a when
    // b" gives "unexpected 'when b'". Trailing blanks pass because the lookahead already skipped
    // them.
    if (e && pos < text.size()) {
        if (error)
            *error = QStringLiteral("unexpected '%1'").arg(text.mid(pos).trimmed());
        return nullptr;
    }
    return e;
}

// ------------------------------------------------------------------ evaluation

namespace {

// Thrown from anywhere inside eval and caught only in Eval, so the first error ends the whole
// evaluation without passing a status through every call.
struct EvalError {
    QString message;
};

QVariant eval(const ExprNode& e, const ExprScope& scope);

// A null or invalid value counts as numeric here, so a missing value acts as 0 in "+" and in
// comparisons.
bool bothNumeric(const QVariant& a, const QVariant& b)
{
    const bool an = IsNumeric(a) || a.isNull() || !a.isValid();
    const bool bn = IsNumeric(b) || b.isNull() || !b.isValid();
    return an && bn;
}

// Two dates, two times or two date-times compare as such when neither is null. Otherwise values
// compare as numbers when both are numeric or null, or when one is numeric and the other not null
// (so 5 = "5" is true and 0 = "abc" is true too); the rest compare as case-sensitive text, where
// null = "" is true.
int compare(const QVariant& a, const QVariant& b)
{
    const int ta = a.typeId(), tb = b.typeId();
    if (!a.isNull() && !b.isNull()) {
        if (ta == QMetaType::QDate && tb == QMetaType::QDate)
            return a.toDate() < b.toDate() ? -1 : (a.toDate() > b.toDate() ? 1 : 0);
        if (ta == QMetaType::QTime && tb == QMetaType::QTime)
            return a.toTime() < b.toTime() ? -1 : (a.toTime() > b.toTime() ? 1 : 0);
        if (ta == QMetaType::QDateTime && tb == QMetaType::QDateTime)
            return a.toDateTime() < b.toDateTime() ? -1 : (a.toDateTime() > b.toDateTime() ? 1 : 0);
    }
    if (bothNumeric(a, b) || (IsNumeric(a) && !b.isNull()) || (IsNumeric(b) && !a.isNull())) {
        const double x = ToNumber(a), y = ToNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(ToText(a), ToText(b));
}

void needArgs(const ExprNode& e, int min, int max)
{
    const int n = static_cast<int>(e.args.size());
    if (n < min || n > max)
        throw EvalError{QStringLiteral("%1: wrong number of arguments").arg(e.name)};
}

// Accepts a date, a date-time or a text in dd.MM.yyyy form; anything unparsable gives an empty
// text. The C locale keeps names such as months in one fixed language.
QString dateText(const QVariant& v, const QString& fmt)
{
    if (v.isNull() || !v.isValid())
        return QString();
    QDate d;
    if (v.typeId() == QMetaType::QDateTime)
        d = v.toDateTime().date();
    else if (v.typeId() == QMetaType::QDate)
        d = v.toDate();
    else
        d = QDate::fromString(v.toString().trimmed(), QStringLiteral("dd.MM.yyyy"));
    return d.isValid() ? QLocale::c().toString(d, fmt) : QString();
}

QString timeText(const QVariant& v, const QString& fmt)
{
    if (v.isNull() || !v.isValid())
        return QString();
    QTime t;
    if (v.typeId() == QMetaType::QDateTime)
        t = v.toDateTime().time();
    else if (v.typeId() == QMetaType::QTime)
        t = v.toTime();
    else
        t = QTime::fromString(v.toString().trimmed(), QStringLiteral("HH:mm"));
    return t.isValid() ? QLocale::c().toString(t, fmt) : QString();
}

// Takes the first character of the argument's text; a missing or empty argument means a point.
QChar separatorArg(const ExprNode& e, int index, const ExprScope& scope)
{
    if (static_cast<int>(e.args.size()) <= index)
        return QLatin1Char('.');
    const QString s = ToText(eval(*e.args[index], scope));
    return s.isEmpty() ? QLatin1Char('.') : s.at(0);
}

// fn arrives lowercased. Arguments are evaluated only when used through arg(), so iif evaluates
// only the branch it returns. *known is set false when fn is not built in, letting the caller try
// the scope.
QVariant callBuiltin(const ExprNode& e, const QString& fn, const ExprScope& scope, bool* known)
{
    *known = true;
    auto arg = [&](int i) { return eval(*e.args[i], scope); };
    if (fn == QLatin1String("iif")) {
        needArgs(e, 3, 3);
        return ToBool(arg(0)) ? arg(1) : arg(2);
    }
    if (fn == QLatin1String("sum") || fn == QLatin1String("count") || fn == QLatin1String("min")
        || fn == QLatin1String("max")) {
        const bool isCount = fn == QLatin1String("count");
        needArgs(e, 1, isCount ? 2 : 3);
        // The first argument names a data source and is never evaluated. The value and the
        // condition are handed over as unevaluated nodes for the scope to work out: count(source[,
        // condition]), and sum, min or max(source, value[, condition]).
        if (e.args[0]->kind != ExprNode::Kind::Name || !e.args[0]->qualifier.isEmpty())
            throw EvalError{QStringLiteral("%1: the first argument names a data source").arg(e.name)};
        if (!isCount && e.args.size() < 2)
            throw EvalError{QStringLiteral("%1: a value to add up is missing").arg(e.name)};
        const ExprNode* value = isCount ? nullptr : e.args[1].get();
        const ExprNode* cond = isCount ? (e.args.size() > 1 ? e.args[1].get() : nullptr)
                                       : (e.args.size() > 2 ? e.args[2].get() : nullptr);
        QVariant out;
        QString err;
        if (!scope.aggregate(fn, e.args[0]->name, value, cond, &out, &err))
            throw EvalError{err};
        return out;
    }
    if (fn == QLatin1String("trim")) {
        needArgs(e, 1, 1);
        return ToText(arg(0)).trimmed();
    }
    if (fn == QLatin1String("upper")) {
        needArgs(e, 1, 1);
        return ToText(arg(0)).toUpper();
    }
    if (fn == QLatin1String("lower")) {
        needArgs(e, 1, 1);
        return ToText(arg(0)).toLower();
    }
    if (fn == QLatin1String("len")) {
        needArgs(e, 1, 1);
        return static_cast<qlonglong>(ToText(arg(0)).size());
    }
    if (fn == QLatin1String("left")) {
        needArgs(e, 2, 2);
        return ToText(arg(0)).left(static_cast<int>(ToNumber(arg(1))));
    }
    if (fn == QLatin1String("right")) {
        needArgs(e, 2, 2);
        return ToText(arg(0)).right(static_cast<int>(ToNumber(arg(1))));
    }
    if (fn == QLatin1String("substr")) {
        needArgs(e, 2, 3);
        const QString s = ToText(arg(0));
        // Positions count from 1, and a start below 1 becomes 1; a missing length takes the rest
        // of the text: substr("report", 2, 3) gives "epo".
        const int start = qMax(1, static_cast<int>(ToNumber(arg(1))));
        const int n = e.args.size() > 2 ? static_cast<int>(ToNumber(arg(2))) : -1;
        return s.mid(start - 1, n);
    }
    if (fn == QLatin1String("str")) {
        needArgs(e, 1, 1);
        return ToText(arg(0));
    }
    if (fn == QLatin1String("money")) {
        needArgs(e, 1, 2);
        // Always two decimals; money(1234.5, ",") gives "1234,50".
        return FormatNumber(ToNumber(arg(0)), 2, separatorArg(e, 1, scope));
    }
    if (fn == QLatin1String("num")) {
        needArgs(e, 2, 3);
        // The decimal count is clamped to 0 through 10 before formatting.
        return FormatNumber(ToNumber(arg(0)), qBound(0, static_cast<int>(ToNumber(arg(1))), 10),
                            separatorArg(e, 2, scope));
    }
    if (fn == QLatin1String("int")) {
        needArgs(e, 1, 1);
        // Truncates toward zero: int(-2.7) gives -2.
        return static_cast<qlonglong>(std::trunc(ToNumber(arg(0))));
    }
    if (fn == QLatin1String("round")) {
        needArgs(e, 1, 2);
        const int dec = e.args.size() > 1 ? qBound(0, static_cast<int>(ToNumber(arg(1))), 10) : 0;
        // Rounds by formatting with dec decimals and reading the text back as a double:
        // round(2.345, 1) gives 2.3.
        return FormatNumber(ToNumber(arg(0)), dec).toDouble();
    }
    if (fn == QLatin1String("abs")) {
        needArgs(e, 1, 1);
        return std::fabs(ToNumber(arg(0)));
    }
    if (fn == QLatin1String("date")) {
        needArgs(e, 1, 2);
        const QString fmt = e.args.size() > 1 ? ToText(arg(1)) : QStringLiteral("dd.MM.yyyy");
        return dateText(arg(0), fmt);
    }
    if (fn == QLatin1String("time")) {
        needArgs(e, 1, 2);
        const QString fmt = e.args.size() > 1 ? ToText(arg(1)) : QStringLiteral("HH:mm");
        return timeText(arg(0), fmt);
    }
    if (fn == QLatin1String("nz")) {
        needArgs(e, 2, 2);
        const QVariant v = arg(0);
        return (v.isNull() || !v.isValid()) ? arg(1) : v;
    }
    if (fn == QLatin1String("isempty")) {
        needArgs(e, 1, 1);
        // Text of only blanks counts as empty; the result is 1 or 0.
        return ToText(arg(0)).trimmed().isEmpty() ? 1 : 0;
    }
    if (fn == QLatin1String("today")) {
        needArgs(e, 0, 0);
        return QDate::currentDate();
    }
    if (fn == QLatin1String("now")) {
        needArgs(e, 0, 0);
        return QDateTime::currentDateTime();
    }
    *known = false;
    return {};
}

QVariant eval(const ExprNode& e, const ExprScope& scope)
{
    switch (e.kind) {
    case ExprNode::Kind::Literal:
        return e.value;
    case ExprNode::Kind::Name: {
        QVariant v;
        // The qualifier is empty for a plain name; the scope decides what each name means and
        // reports unknown ones.
        if (!scope.lookup(e.qualifier, e.name, &v))
            throw EvalError{QStringLiteral("unknown name %1")
                                .arg(e.qualifier.isEmpty() ? e.name : e.qualifier + QLatin1Char('.') + e.name)};
        return v;
    }
    case ExprNode::Kind::Unary: {
        const QVariant a = eval(*e.args[0], scope);
        if (e.op == QLatin1String("not"))
            return ToBool(a) ? 0 : 1;
        // Negating a whole number keeps it whole; anything else, text included, goes through
        // ToNumber and comes back as a double.
        if (a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Int)
            return -a.toLongLong();
        return -ToNumber(a);
    }
    case ExprNode::Kind::Binary: {
        // "and" and "or" short-circuit: the right side is not evaluated when the left already
        // decides, so an error there (such as division by zero) does not fire.
        if (e.op == QLatin1String("and"))
            return (ToBool(eval(*e.args[0], scope)) && ToBool(eval(*e.args[1], scope))) ? 1 : 0;
        if (e.op == QLatin1String("or"))
            return (ToBool(eval(*e.args[0], scope)) || ToBool(eval(*e.args[1], scope))) ? 1 : 0;
        const QVariant a = eval(*e.args[0], scope);
        const QVariant b = eval(*e.args[1], scope);
        if (e.op == QLatin1String("+")) {
            // When both sides are numeric or null, "+" adds, staying whole only when both are
            // integers or null (2 + null gives 2; 2 + 0.5 gives 2.5; true + 1 gives the double 2).
            // Otherwise it joins the texts: "No. " + 5 gives "No. 5".
            if (bothNumeric(a, b)) {
                const bool ints = (a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Int || a.isNull())
                                  && (b.typeId() == QMetaType::LongLong || b.typeId() == QMetaType::Int || b.isNull());
                if (ints)
                    return a.toLongLong() + b.toLongLong();
                return ToNumber(a) + ToNumber(b);
            }
            return ToText(a) + ToText(b);
        }
        // These three always compute in doubles, with text converted by ToNumber; only an exact
        // zero divisor is refused.
        if (e.op == QLatin1String("-") || e.op == QLatin1String("*") || e.op == QLatin1String("/")) {
            const double x = ToNumber(a), y = ToNumber(b);
            if (e.op == QLatin1String("-"))
                return x - y;
            if (e.op == QLatin1String("*"))
                return x * y;
            if (y == 0.0)
                throw EvalError{QStringLiteral("division by zero")};
            return x / y;
        }
        // Every comparison yields 1 or 0.
        const int c = compare(a, b);
        bool r = false;
        if (e.op == QLatin1String("="))
            r = c == 0;
        else if (e.op == QLatin1String("<>"))
            r = c != 0;
        else if (e.op == QLatin1String("<"))
            r = c < 0;
        else if (e.op == QLatin1String(">"))
            r = c > 0;
        else if (e.op == QLatin1String("<="))
            r = c <= 0;
        else if (e.op == QLatin1String(">="))
            r = c >= 0;
        return r ? 1 : 0;
    }
    case ExprNode::Kind::Call: {
        // Built-ins match regardless of case; the scope's call receives the name as written, with
        // its arguments already evaluated.
        const QString fn = e.name.toLower();
        // Built-in functions first; then those the screen registered for the run.
        bool known = false;
        QVariant out = callBuiltin(e, fn, scope, &known);
        if (known)
            return out;
        QVariantList values;
        for (const ExprPtr& a : e.args)
            values << eval(*a, scope);
        if (scope.call(e.name, values, &out))
            return out;
        throw EvalError{QStringLiteral("unknown function %1").arg(e.name)};
    }
    }
    return {};
}

} // namespace

QVariant Eval(const ExprNode& e, const ExprScope& scope, QString* error)
{
    // Returns a null QVariant on error; *error is written only on failure and is not cleared on
    // success.
    try {
        return eval(e, scope);
    } catch (const EvalError& err) {
        if (error)
            *error = err.message;
        return QVariant();
    }
}

} // namespace rpt
