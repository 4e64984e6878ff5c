/*
 * Tests EvaluateExpression with tables of cases. Each case gives the text, the expected value and
 * the expected 1-based position where evaluation stopped. Values covers precedence, left
 * associativity, literal forms and the limits near 10^37, and function and constant names in any
 * letter case. Errors checks both the position and the value left behind when parsing or an
 * arithmetic step fails. LengthLimit checks the text length at kExpressionMaxLength.
 */
#include "util/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The L suffix keeps the literal at long double precision, so the pi cases are compared against
// more digits than a double holds.
const long double kPi = 3.14159265358979323846264338327950288L;

struct Case {
    std::string text;
    long double value;
    // 1-based: in "2 3" the stray '3' is the third character, so 3; one past the last character
    // marks the end of the text.
    unsigned errorPos; // 0: no error
};

void expectCases(std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        const ExpressionResult r = EvaluateExpression(c.text);
        EXPECT_EQ(r.errorPos, c.errorPos) << "«" << c.text << "»";
        // The tolerance is relative above magnitude 1 and a fixed 1e-17 below it: 1e37 allows a
        // difference of 1e20, and 0.5 allows 1e-17.
        const long double tolerance = 1e-17L * std::max(1.0L, std::fabs(c.value));
        // Values are printed as double in the message only; the comparison itself is done in long
        // double.
        EXPECT_LE(std::fabs(r.value - c.value), tolerance)
            << "«" << c.text << "» gave " << static_cast<double>(r.value) << ", expected "
            << static_cast<double>(c.value);
    }
}

} // namespace

TEST(Evaluator, Values)
{
    // Underflow is quiet: sqr(1e-19) is 1e-38, below 10^-37, so the result is 0 with no error. A
    // sum such as 9e36+9e35 stays inside the range and gives no error.
    expectCases({
        {"2+3*4", 14, 0},
        {"-2*3", -6, 0},
        {"+5", 5, 0},
        {"(1+2)*3", 9, 0},
        {"-(2+3)*2", -10, 0},
        {"10/4", 2.5, 0},
        {"1-2-3", -4, 0},
        {"8/2/2", 2, 0},
        {" ( ( 7 ) ) ", 7, 0},
        {"10 - 2 * 3", 4, 0},
        {"00012", 12, 0},
        {"3.25", 3.25, 0},
        {"1.5e2", 150, 0},
        {"1E+2", 100, 0},
        {"25e-1", 2.5, 0},
        {"1e37", 1e37L, 0},
        {"1e-37", 1e-37L, 0},
        {"0e37", 0, 0},
        {"9999999999999999999999999999999999999", 9999999999999999999999999999999999999.0L, 0}, // 37 digits
        {"0009999999999999999999999999999999999999", 9999999999999999999999999999999999999.0L, 0},
        {"0.01e-37", 0, 0},    // below 10^-37: 0, no error
        {"1e-20*1e-20", 0, 0},
        {"1e-30/1e10", 0, 0},
        {"9e36+9e35", 9.9e36L, 0},
        {"-9e36-9e35", -9.9e36L, 0},
        {"10000000000000000000000000000000000000", 1e37L, 0}, // 10^36 may take one more digit
        {"sqrt (16)", 4, 0},
        {"SqRt(2)*sqrt(2)", 2, 0},
        {"pi", kPi, 0},
        {"PI * 2", 2 * kPi, 0},
        {"arctan(1)*4", kPi, 0},
        {"abs(-3)", 3, 0},
        {"abs( -3 )", 3, 0},
        {"sqr(3)", 9, 0},
        {"sqr(0)", 0, 0},
        {"sqr(1e-19)", 0, 0},
        {"exp(0)", 1, 0},
        {"exp(1)", std::exp(1.0L), 0},
        {"exp(-100)", 0, 0},
        {"ln(exp(2))", 2, 0},
        {"sin(pi/2)", 1, 0},
        {"cos(0)", 1, 0},
        {"2*sqrt(ABS(-16))+1", 9, 0},
    });
}

TEST(Evaluator, Errors)
{
    // The arithmetic cases show that a failed step reports the position just past its right
    // operand. In "1/0*5" the division fails when '*' is reached at position 4, and in "1e37+1e37"
    // the overflow is found at the end, position 10.
    expectCases({
        // Syntax: the value is what the level of the error had accumulated.
        {"", 0, 1},
        {"   ", 0, 4},
        {"2 3", 2, 3},
        {"2)", 2, 2},
        {"2\t+3", 2, 2},      // only code 32 is a blank
        {"2*-3", 2, 3},       // no unary sign after an operator
        {"2+-3", 2, 3},
        {"--1", 0, 2},
        {"2+", 2, 3},
        {"2*", 2, 3},
        {"(", 0, 2},
        {")", 0, 1},
        {"(1+2", 3, 5},
        {"(1+2))", 3, 6},
        {"2*(3+", 2, 6},
        {"5.", 5, 3},
        {"5.x", 5, 3},
        {".5", 0, 1},
        {"1e", 1, 3},
        {"1ex", 1, 3},
        {"1e+", 1, 4},
        // Limits of literals.
        {"1e38", 1, 4},
        {"1e-38", 1, 5},
        {"99999999999999999999999999999999999999", 9999999999999999999999999999999999999.0L, 38}, // 38 digits
        {"1" + std::string(38, '0'), 1e37L, 39},
        {"10e37", 0, 6},
        // Arithmetic steps: a failing step gives 0, a failing right operand leaves the left one.
        {"1/0", 0, 4},
        {"1/0*5", 0, 4},
        {"5+1/0", 5, 6},
        {"1e37+1e37", 0, 10},
        {"-1e37-1e37", 0, 11},
        {"1e37-(-1e37)", 0, 13},
        {"5e36*3", 0, 7},
        {"1e30/1e-10", 0, 11},
        // Functions.
        {"PI(1)", 0, 3},
        {"pi ()", 0, 4},
        {"ABS(1,2)", 0, 6},
        {"ABS", 0, 4},
        {"ABS 1", 0, 5},
        {"abs()", 0, 5},
        {"sqrt(16", 0, 8},
        {"foo(1)", 0, 4},
        {"2*x", 2, 4},
        {"1+abs(2*)", 1, 9},
        {"ln(0)", 0, 6},
        {"ln(-1)", 0, 7},
        {"sqrt(-4)+1", 0, 9},
        {"3+sqrt(-4)", 3, 11},
        {"exp(100)", 0, 9},
        {"sqr(1e19)", 0, 10},
    });
}

TEST(Evaluator, LengthLimit)
{
    // 127 copies of "1+" plus a final "1" give 255 characters and a sum of 128, the longest text
    // that is accepted.
    std::string longest;
    for (int i = 0; i < 127; ++i)
        longest += "1+";
    longest += "1";
    ASSERT_EQ(longest.size(), kExpressionMaxLength);
    // One extra blank makes the text too long, so the error is at 256 with value 0. A '(' as the
    // 255th character runs into the end of a full-length text, which is also reported at 256.
    expectCases({
        {longest, 128, 0},
        {longest + " ", 0, 256},
        {std::string(254, ' ') + "(", 0, 256}, // end of a full-length text
    });
}
