#pragma once

// The calculator behind every number field: one line of arithmetic with
// + - * /, parentheses and the functions ABS, ARCTAN, COS, EXP, LN, PI, SIN,
// SQR, SQRT (names in any case). Standard library only, no state between calls.
//
//   EvaluateExpression("2+3*4")     -> {14, 0}
//   EvaluateExpression("2 3")       -> {2, 3}   the "3" at position 3 is left over
//   EvaluateExpression("1/0")       -> {0, 4}
//
// Grammar (blanks, code 32 only, may stand between tokens, never inside a number
// or a name):
//   expression := ["+" | "-"] term { ("+" | "-") term }   the sign only before the first term
//   term       := factor { ("*" | "/") factor }
//   factor     := "(" expression ")" | number | name [ "(" expression ")" ]
//   number     := digits [ "." digits ] [ ("e" | "E") ["+" | "-"] digits ]
//
// Arithmetic is in long double (80-bit extended). Limits: the integer part of a
// number may not pass 10^36 before another digit is added (at most 37 digits);
// an exponent is at most 37; sums and differences may not pass 10^37 in
// absolute value; for products, quotients, exponents of numbers, EXP and SQR the
// decimal exponent of the result (from logarithms) above 37 is an overflow, below
// -37 gives 0 without error.
//
// Errors: evaluation stops at the first one and errorPos is the 1-based position
// of the character being read when it was found (length + 1 at the end of the
// text). The value is what the level of the error had accumulated: a failing
// right operand leaves the left operand, a failing arithmetic step gives 0, a
// failing function call (unknown name, wrong number of arguments, an error in
// the argument, LN or SQRT out of domain) gives 0. Any character left after a
// complete expression is an error at its position, with the value of the
// expression. Positions count bytes: the grammar is plain ASCII, and any other
// byte is an error.
//
// A text longer than kExpressionMaxLength is not evaluated: value 0, error at
// position kExpressionMaxLength + 1.

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr std::size_t kExpressionMaxLength = 255;

struct ExpressionResult {
    long double value = 0.0L;
    std::uint16_t errorPos = 0; // 0: no error
};

ExpressionResult EvaluateExpression(std::string_view text);
