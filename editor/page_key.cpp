/*
 * Parses the page's key report field by field and writes the result to out only once every field
 * has passed.
 */
#include "page_key.h"

#include <cstddef>

// Lower-case hexadecimal, one or two digits: the format has no other.
static const char* read_small_hex(const char* at, uint32_t* out)
{
    uint32_t value = 0;
    int digits = 0;
    // Reading up to a third digit lets a value of three or more digits be refused rather than cut
    // off; "1ff" ends with digits at 3 and gives null.
    for (; digits < 3; ++digits, ++at) {
        char c = *at;
        if (c >= '0' && c <= '9')
            value = value * 16 + (uint32_t)(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + (uint32_t)(c - 'a' + 10);
        else
            break;
    }
    if (digits == 0 || digits > 2)
        return nullptr;
    *out = value;
    return at;
}

static bool is_name_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

int page_key_parse(const char* text, page_key* out)
{
    page_key key = {};
    if ((text[0] != 'd' && text[0] != 'u') || text[1] != ' ')
        return -1;
    key.pressed = text[0] == 'd';
    const char* at = read_small_hex(text + 2, &key.key_code);
    if (!at || *at != ' ')
        return -1;
    at = read_small_hex(at + 1, &key.modifiers);
    // Only the five page_key_* bits may be set, and 0x1f is their union.
    if (!at || *at != ' ' || key.modifiers > 0x1f)
        return -1;
    ++at;
    std::size_t length = 0;
    for (; at[length]; ++length) {
        // The length + 1 test keeps at least one zeroed byte of code as the terminator, so at most
        // 31 name characters pass.
        if (length + 1 >= sizeof key.code || !is_name_char(at[length]))
            return -1;
        key.code[length] = at[length];
    }
    *out = key;
    return 0;
}
