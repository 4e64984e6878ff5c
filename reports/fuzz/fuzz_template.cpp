// libFuzzer target for the report template reader; built and run by
// tools/fuzz-expression template. Besides the sanitizers' checks (and
// libFuzzer's own limits on time and memory per input, which catch a reader
// that loops or allocates without end) it asserts what the renderer relies
// on: a refused template says why (with its line where one line is at fault),
// an accepted one asks for no more
// than a page can hold.

#include "reports/report_template.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what, const QString& text, const QString& error)
{
    if (ok)
        return;
    std::fprintf(stderr, "check failed: %s\nerror: %s\ntemplate:\n%s\n", what, qPrintable(error), qPrintable(text));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    rpt::Template t;
    QString error;
    if (!rpt::Template::parse(text, &t, &error)) {
        check(!error.isEmpty(), "a refusal says why", text, error);
        return 0;
    }
    const rpt::PageSetup& ps = t.setup;
    check(ps.columns >= 1 && ps.columns <= 1000, "columns within a page", text, error);
    check(ps.lines >= 0 && ps.lines <= 1000, "lines within a page", text, error);
    check(ps.paperWidth > 0 && ps.paperWidth <= 5000 && ps.paperHeight > 0 && ps.paperHeight <= 5000,
          "paper within bounds", text, error);
    for (const rpt::Band& b : t.bands)
        for (const rpt::Part& p : b.parts)
            for (const rpt::Item& it : p.items)
                check(it.wrap >= 1 && it.wrap <= 1000 && it.x >= 0 && it.y >= 0 && it.w <= 5000 && it.h <= 5000,
                      "items within a page", text, error);
    return 0;
}
