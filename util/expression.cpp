/*
 * Evaluates arithmetic text in long double: +, -, *, /, parentheses, decimal numbers with an
 * exponent and nine named functions. EvaluateExpression rejects over-long text and otherwise runs
 * an Evaluator, a recursive descent in which expression reads sums, term reads products, and
 * factor reads numbers, brackets and calls. Each arithmetic step checks its result's decimal
 * exponent against 37: an overflow is an error, an underflow yields 0. The error is the 1-based
 * position where reading failed, and the first failure is the one kept.
 */
#include "util/expression.h"

#include <array>
#include <cmath>
#include <string>

namespace {

// Bounds for the size of sums, the significant digits of an integer part, the exponent after e,
// and the decimal exponent of products, quotients and function results.
constexpr long double kMaxSum = 1e37L;
constexpr int kMaxIntegerDigits = 37;
constexpr int kMaxExponent = 37;
constexpr long double kMaxDecimalExponent = 37.0L;

enum class Function { Abs, Arctan, Cos, Exp, Ln, Pi, Sin, Sqr, Sqrt };

struct FunctionName {
    std::string_view name;
    Function function;
};

// Names are compared after upper-casing, so sin, Sin and SIN all match.
constexpr std::array<FunctionName, 9> kFunctions = {{
    {"ABS", Function::Abs},
    {"ARCTAN", Function::Arctan},
    {"COS", Function::Cos},
    {"EXP", Function::Exp},
    {"LN", Function::Ln},
    {"PI", Function::Pi},
    {"SIN", Function::Sin},
    {"SQR", Function::Sqr},
    {"SQRT", Function::Sqrt},
}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char toUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Recursive descent over the text; every parse function returns the value its
// level has accumulated and, after an error, returns at once.
class Evaluator {
public:
    explicit Evaluator(std::string_view text) : text_(text) {}

    ExpressionResult run()
    {
        const long double value = expression();
        if (!failed()) {
            skipBlanks();
            // Anything left after a complete expression, such as a stray ")" or a second number,
            // is an error at its position.
            if (!atEnd())
                fail();
        }
        // After a failure the value is whatever the failing level had reached, so the error must
        // be checked first.
        return {value, error_};
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0; // 0-based index of the character being read
    std::uint16_t error_ = 0;

    bool failed() const { return error_ != 0; }
    void fail()
    {
        if (!failed())
            error_ = static_cast<std::uint16_t>(pos_ + 1);
    }
    bool atEnd() const { return pos_ >= text_.size(); }
    bool at(char c) const { return !atEnd() && text_[pos_] == c; }
    bool atDigit() const { return !atEnd() && isDigit(text_[pos_]); }
    bool atLetter() const { return !atEnd() && isLetter(text_[pos_]); }
    int digit() const { return text_[pos_] - '0'; }
    void skipBlanks()
    {
        while (at(' '))
            ++pos_;
    }

    long double expression()
    {
        skipBlanks();
        bool negate = false;
        // One leading sign is taken and it negates the first term, so "-2*3" is -(2*3). A second
        // sign, as in "--2" or "2*-3", fails in factor, while "2*(-3)" works.
        if (at('+') || at('-')) {
            negate = at('-');
            ++pos_;
        }
        long double acc = term();
        if (failed())
            return acc;
        if (negate)
            acc = -acc;
        for (;;) {
            skipBlanks();
            if (!at('+') && !at('-'))
                return acc;
            const bool plus = at('+');
            ++pos_;
            const long double rhs = term();
            if (failed())
                return acc;
            acc = plus ? add(acc, rhs) : subtract(acc, rhs);
            if (failed())
                return acc;
        }
    }

    long double term()
    {
        skipBlanks();
        long double acc = factor();
        if (failed())
            return acc;
        for (;;) {
            skipBlanks();
            if (!at('*') && !at('/'))
                return acc;
            // Operators are applied left to right, so 8/2/2 is 2.
            const bool times = at('*');
            ++pos_;
            const long double rhs = factor();
            if (failed())
                return acc;
            acc = times ? multiply(acc, rhs) : divide(acc, rhs);
            if (failed())
                return acc;
        }
    }

    long double factor()
    {
        skipBlanks();
        if (at('(')) {
            ++pos_;
            const long double value = expression();
            if (failed())
                return value;
            skipBlanks();
            if (!at(')')) {
                fail();
                return value;
            }
            ++pos_;
            return value;
        }
        if (atDigit())
            return number();
        if (atLetter())
            return call();
        fail();
        return 0.0L;
    }

    long double number()
    {
        // The integer part may not pass 10^36 before another digit is added.
        // Decided on the digits rather than on the rounded extended value, so
        // that every integer part of 37 digits is read.
        long double mantissa = 0.0L;
        int significant = 0;     // digits after leading zeros
        bool powerOfTen = false; // the significant digits are 1 and zeros
        while (atDigit()) {
            // The check runs before each digit, and leading zeros do not count. With 37
            // significant digits read, one more is taken only if they are exactly 1 followed by 36
            // zeros; so 37 nines are read, but a 38th digit after them fails.
            if (significant > kMaxIntegerDigits || (significant == kMaxIntegerDigits && !powerOfTen)) {
                fail();
                return mantissa;
            }
            const int d = digit();
            if (significant > 0 || d != 0) {
                powerOfTen = significant == 0 ? d == 1 : powerOfTen && d == 0;
                ++significant;
            }
            mantissa = mantissa * 10.0L + d;
            ++pos_;
        }
        if (at('.')) {
            ++pos_;
            // A point must be followed by a digit, so "3." fails; ".5" fails in factor because it
            // does not start with a digit.
            if (!atDigit()) {
                fail();
                return mantissa;
            }
            long double scale = 1.0L;
            while (atDigit()) {
                scale /= 10.0L;
                mantissa += digit() * scale;
                ++pos_;
            }
        }
        if (!at('e') && !at('E'))
            return mantissa;
        ++pos_;
        bool negative = false;
        if (at('+') || at('-')) {
            negative = at('-');
            ++pos_;
        }
        if (!atDigit()) {
            fail();
            return mantissa;
        }
        int exponent = 0;
        while (atDigit()) {
            exponent = exponent * 10 + digit();
            // The exponent is checked digit by digit, so "1e38" fails at the 8, while leading
            // zeros as in "1e037" pass.
            if (exponent > kMaxExponent) {
                fail();
                return mantissa;
            }
            ++pos_;
        }
        // Zero with any exponent is 0 and skips the range check.
        if (mantissa == 0.0L)
            return 0.0L;
        long double power = 1.0L;
        for (int i = 0; i < exponent; ++i)
            power *= 10.0L;
        if (negative)
            power = 1.0L / power;
        // multiply applies the decimal-exponent rule: 5e37 fails, while 0.001e-37 (exponent -40)
        // reads as 0.
        return multiply(mantissa, power);
    }

    long double call()
    {
        const std::size_t start = pos_;
        while (atLetter())
            ++pos_;
        // Only letters make the name, so in "LN2" reading stops at the 2; LN then fails because no
        // "(" follows.
        std::string name(text_.substr(start, pos_ - start));
        for (char& c : name)
            c = toUpper(c);
        const FunctionName* found = nullptr;
        for (const FunctionName& f : kFunctions) {
            if (f.name == name)
                found = &f;
        }
        if (!found) {
            fail();
            return 0.0L;
        }
        skipBlanks();
        if (found->function == Function::Pi) {
            if (at('(')) { // PI takes no argument
                fail();
                return 0.0L;
            }
            // PI must stand without brackets; its value is 4·atan(1) in long double.
            return 4.0L * std::atan(1.0L);
        }
        if (!at('(')) { // missing argument
            fail();
            return 0.0L;
        }
        ++pos_;
        const long double x = expression();
        if (failed())
            return 0.0L;
        skipBlanks();
        if (!at(')')) { // an extra argument after ",", or no ")"
            fail();
            return 0.0L;
        }
        ++pos_;
        return apply(found->function, x);
    }

    long double apply(Function f, long double x)
    {
        switch (f) {
        case Function::Abs: return std::fabs(x);
        case Function::Arctan: return std::atan(x);
        case Function::Cos: return std::cos(x);
        case Function::Sin: return std::sin(x);
        // The result's decimal exponent is x / ln 10, so EXP(100) (about 43.4) fails, while
        // EXP(-100) gives 0.
        case Function::Exp: return withinDecimalExponent(x / std::log(10.0L)) ? std::exp(x) : 0.0L;
        case Function::Ln:
            if (x <= 0.0L) {
                fail();
                return 0.0L;
            }
            return std::log(x);
        case Function::Sqr:
            if (x == 0.0L)
                return 0.0L;
            // Squaring doubles the decimal exponent: SQR(1e19) fails at 38, and SQR(1e-19) is 0 at
            // -38.
            return withinDecimalExponent(2.0L * std::log10(std::fabs(x))) ? x * x : 0.0L;
        case Function::Sqrt:
            if (x < 0.0L) {
                fail();
                return 0.0L;
            }
            return std::sqrt(x);
        case Function::Pi: break;
        }
        return 0.0L;
    }

    // The decimal-exponent rule: true when a result of that decimal exponent
    // may be computed; false for an overflow (an error) or an underflow (0).
    bool withinDecimalExponent(long double exponent)
    {
        // Exactly 37 passes, so 1e37 can be formed; anything larger fails.
        if (exponent > kMaxDecimalExponent) {
            fail();
            return false;
        }
        return exponent >= -kMaxDecimalExponent;
    }

    long double add(long double a, long double b)
    {
        // Checked before adding, so a sum of one sign past 1e37 in size fails, and exactly 1e37
        // passes; opposite signs cannot overflow.
        if ((a > 0 && b > 0 && a > kMaxSum - b) || (a < 0 && b < 0 && a < -kMaxSum - b)) {
            fail();
            return 0.0L;
        }
        return a + b;
    }

    long double subtract(long double a, long double b)
    {
        // Subtraction can overflow only when the signs differ, since the size then grows.
        if ((a < 0 && b > 0 && a < b - kMaxSum) || (a > 0 && b < 0 && a > b + kMaxSum)) {
            fail();
            return 0.0L;
        }
        return a - b;
    }

    long double multiply(long double a, long double b)
    {
        // Zero returns early because log10(0) would be minus infinity.
        if (a == 0.0L || b == 0.0L)
            return 0.0L;
        return withinDecimalExponent(std::log10(std::fabs(a)) + std::log10(std::fabs(b))) ? a * b : 0.0L;
    }

    long double divide(long double a, long double b)
    {
        // Division by zero is an error; 0 divided by anything else is 0.
        if (b == 0.0L) {
            fail();
            return 0.0L;
        }
        if (a == 0.0L)
            return 0.0L;
        // For example, 1e-30 / 1e10 has decimal exponent -40 and gives 0.
        return withinDecimalExponent(std::log10(std::fabs(a)) - std::log10(std::fabs(b))) ? a / b : 0.0L;
    }
};

} // namespace

ExpressionResult EvaluateExpression(std::string_view text)
{
    // Text longer than kExpressionMaxLength is rejected before parsing, with the error one past
    // the limit.
    if (text.size() > kExpressionMaxLength)
        return {0.0L, static_cast<std::uint16_t>(kExpressionMaxLength + 1)};
    return Evaluator(text).run();
}
