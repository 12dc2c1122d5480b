// A value message of the page protocol, "s <index> <float bits>" in
// hexadecimal, as the page sends it and is sent it: for the tests that play
// the page through the WebView2 double.
#pragma once

#include <stdint.h>
#include <string.h>
#include <wchar.h>

#include <string>

inline std::wstring value_message(uint32_t index, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    wchar_t text[32];
    swprintf(text, 32, L"s %08x %08x", (unsigned)index, (unsigned)bits);
    return text;
}
