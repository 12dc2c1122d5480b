// Numbers written in hexadecimal into wide-character text: the Windows
// editor's window class names and page messages.
#pragma once

#include <cstdint>

static const wchar_t hex_lower[] = L"0123456789abcdef";
static const wchar_t hex_upper[] = L"0123456789ABCDEF";

// value, most significant digit first, zero-padded to at least min_digits;
// out needs room for 16 digits.  The number of digits written, no terminator.
static inline int put_hex(wchar_t* out, uint64_t value, int min_digits, const wchar_t* digits)
{
    wchar_t reversed[16];
    int n = 0;
    do {
        reversed[n++] = digits[value & 15];
        value >>= 4;
    } while (value || n < min_digits);
    for (int i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    return n;
}
