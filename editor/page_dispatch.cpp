#include "page_dispatch.h"

#include <cmath>
#include <cstdint>

#include "ascii_space.h"
#include "editor.h"
#include "float_bits.h"
#include "page_key.h"
#include "page_post.h"

static int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One number as "%x" reads it (leading white space, an optional 0x, either
// case), except that a number beyond 32 bits is refused rather than cut.
static const char* read_hex(const char* at, uint32_t* out)
{
    while (ascii_is_space((unsigned char)*at))
        ++at;
    if (at[0] == '0' && (at[1] == 'x' || at[1] == 'X') && hex_digit(at[2]) >= 0)
        at += 2;
    if (hex_digit(*at) < 0)
        return nullptr;
    uint64_t value = 0;
    for (; hex_digit(*at) >= 0; ++at) {
        value = value * 16 + (uint64_t)hex_digit(*at);
        if (value > 0xFFFFFFFFu)
            return nullptr;
    }
    *out = (uint32_t)value;
    return at;
}

// The message handler's answers go straight out: dispatching runs where
// the page's messages are posted from.
static void reply_to_page(void* e, const char* text)
{
    page_post_text((editor*)e, text);
}

void page_dispatch(editor* e, const editor_page_callbacks* page, const char* text)
{
    const char* payload = text[0] && text[1] ? text + 2 : "";
    void (*relay)(void*, uint32_t, float) = nullptr;
    switch (text[0]) {
    case 'b':
        relay = page->begin_edit;
        break;
    case 's':
        relay = page->perform_edit;
        break;
    case 'e':
        relay = page->end_edit;
        break;
    case 'g':
        for (uint32_t i = 0; i < page->param_count; ++i)
            page_post_value(e, i, page->values[i]);
        return;
    case 'm':
        if (page->message_handler)
            page->message_handler(payload, reply_to_page, e);
        return;
    case 'k': {
        page_key key;
        if (page->host_key && text[1] == ' ' && page_key_parse(payload, &key) == 0)
            page->host_key(page->user_data, &key);
        return;
    }
    default:
        return;
    }
    uint32_t index, bits;
    const char* at = read_hex(payload, &index);
    if (!at || !read_hex(at, &bits) || index >= page->param_count)
        return;
    float value = float_of(bits);
    // No plain value is infinite or NaN; such an edit would reach the host.
    if (!std::isfinite(value))
        return;
    page->values[index] = value;
    relay(page->user_data, index, value);
}
