// Any text from the page, as the Linux helper reads a key report: no crash,
// no read outside the text, a report only of the form the page writes, and
// a report written back out reads as the same report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "key_report.h"

static bool same(const key_report& a, const key_report& b)
{
    return a.press == b.press && a.key_code == b.key_code && a.modifiers == b.modifiers &&
           strcmp(a.code, b.code) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The page's messages reach the helper as text without a NUL inside.
    std::string text((const char*)data, size);
    text = text.substr(0, text.find('\0'));
    key_report report;
    if (!key_report_parse(text.c_str(), &report))
        return 0;
    if (text.compare(0, 2, "k ") != 0 || report.press != (text[2] == 'd'))
        abort();
    size_t length = strlen(report.code);
    if (length >= sizeof report.code)
        abort();
    for (size_t i = 0; i < length; ++i)
        if (!isalnum((unsigned char)report.code[i]))
            abort();
    char written[64];
    snprintf(written, sizeof written, "k %c %x %x %s", report.press ? 'd' : 'u', report.key_code, report.modifiers,
             report.code);
    key_report again;
    if (!key_report_parse(written, &again) || !same(report, again))
        abort();
    key_report_keysym(&report);
    return 0;
}
