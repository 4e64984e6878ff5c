// libFuzzer target for the expression evaluator; built and run by tools/fuzz-expression.
// Besides the sanitizers' checks it asserts what every caller relies on: a finite
// value within the evaluator's limits, an error position inside the text (or just
// after it), and the same answer for the same expression written with extra
// blanks or in parentheses.

#include "util/expression.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void failCheck(const char* what, std::string_view text, const ExpressionResult& r)
{
    std::fprintf(stderr, "check failed: %s\ntext (%zu bytes): \"%.*s\"\nvalue %.21Lg, error position %u\n", what,
                 text.size(), static_cast<int>(text.size()), text.data(), r.value, unsigned(r.errorPos));
    std::abort();
}

void check(bool ok, const char* what, std::string_view text, const ExpressionResult& r)
{
    if (!ok)
        failCheck(what, text, r);
}

bool same(const ExpressionResult& a, const ExpressionResult& b)
{
    return a.errorPos == b.errorPos && a.value == b.value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ExpressionResult r = EvaluateExpression(text);

    check(std::isfinite(r.value), "value is finite", text, r);
    check(std::fabs(r.value) <= 1.000001e37L, "value within 10^37", text, r);
    if (size > kExpressionMaxLength) {
        check(r.errorPos == kExpressionMaxLength + 1 && r.value == 0, "too long a text is refused", text, r);
        return 0;
    }
    check(r.errorPos <= size + 1, "error position inside the text", text, r);
    check(same(r, EvaluateExpression(text)), "same answer twice", text, r);

    if (size + 1 <= kExpressionMaxLength) {
        // A leading blank moves an error one place right and changes nothing else;
        // a trailing blank changes nothing.
        const std::string led = " " + std::string(text);
        const ExpressionResult rl = EvaluateExpression(led);
        check(rl.value == r.value && rl.errorPos == (r.errorPos ? r.errorPos + 1 : 0), "leading blank", text, r);
        if (r.errorPos == 0)
            check(same(r, EvaluateExpression(std::string(text) + " ")), "trailing blank", text, r);
    }
    if (r.errorPos == 0 && size + 2 <= kExpressionMaxLength)
        check(same(r, EvaluateExpression("(" + std::string(text) + ")")), "in parentheses", text, r);
    return 0;
}
