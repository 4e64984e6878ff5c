#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

// The small expression language of report templates.
//
//   Price_Pr + DopSumma            numbers add; if either side is text, the texts join
//   'Бронь ' + NameTo_St           text literals in single or double quotes ('' inside for ')
//   sheet.TRANSIT = 'T'            a field of a named source
//   iif(PREV_TICKET = 3, '', money(Price_Pr))
//   sum(tickets, DopSumma + Price_Bg)        aggregates over a source's rows in scope
//
// Operators, loosest first: or; and; not; = <> < > <= >=; + -; * /; unary -.
// Names and keywords ignore letter case. Null takes part in arithmetic as 0 and
// in text as "". The built-in functions are listed in reports/templates/FORMAT.md.
namespace rpt {

struct ExprNode;
using ExprPtr = std::shared_ptr<const ExprNode>;

struct ExprNode {
    enum class Kind { Literal, Name, Unary, Binary, Call };
    Kind kind = Kind::Literal;
    QVariant value;              // Literal
    QString qualifier;           // Name: "sheet" of sheet.TRANSIT, else empty
    QString name;                // Name, Call (as written)
    QString op;                  // Unary, Binary: lower case ("and", "<>", "-")
    std::vector<ExprPtr> args;   // operands or call arguments
};

// What an expression asks of the report while it is evaluated.
class ExprScope {
public:
    virtual ~ExprScope() = default;
    // The value of a name; false when the name is unknown.
    virtual bool lookup(const QString& qualifier, const QString& name, QVariant* out) const = 0;
    // sum/count/min/max over the rows of `source` that are in scope; `arg` and
    // `cond` (either may be null) are evaluated per row. False with *error set
    // when the source is unknown here.
    virtual bool aggregate(const QString& fn, const QString& source, const ExprNode* arg,
                           const ExprNode* cond, QVariant* out, QString* error) const = 0;
    // A function the screen registered (ROUND_2, RETSTRSUM...); false when unknown.
    virtual bool call(const QString& name, const QVariantList& args, QVariant* out) const = 0;
};

// Parses `text` from *pos. Stops at the end or before the keyword `when` at
// the top level (the condition clause of a template item). On error returns
// null and sets *error; *pos then points at the offending character.
ExprPtr ParseExpr(const QString& text, int* pos, QString* error);
// The whole text must be one expression.
ExprPtr ParseExpr(const QString& text, QString* error);

// Evaluates; on error returns an invalid variant and sets *error.
QVariant Eval(const ExprNode& e, const ExprScope& scope, QString* error);

// Value conversions shared by the report layer.
bool IsNumeric(const QVariant& v);       // int, double... (not text, not null)
double ToNumber(const QVariant& v);      // null and non-numbers give 0
QString ToText(const QVariant& v);       // null ""; whole doubles without decimals; dd.MM.yyyy; HH:mm
bool ToBool(const QVariant& v);          // null false; numbers non-zero; text non-empty
QString FormatNumber(double v, int decimals, QChar separator = QLatin1Char('.'));

} // namespace rpt
