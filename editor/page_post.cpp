// The page messages the native side writes, the same on both platforms; the
// platform's transport carries them.
#include "page_post.h"

#include <cstdio>

#include "editor_transport.h"
#include "float_bits.h"

void page_post_value(editor* e, uint32_t index, float value)
{
    char text[20];
    snprintf(text, sizeof text, "s %08x %08x", index, bits_of(value));
    editor_transport_send(e, "", text);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
static bool is_utf8(const unsigned char* text)
{
    while (*text) {
        unsigned char lead = *text++;
        if (lead < 0x80)
            continue;
        int extra;
        unsigned long code, lowest;
        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1, code = lead & 0x1F, lowest = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2, code = lead & 0x0F, lowest = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3, code = lead & 0x07, lowest = 0x10000;
        else
            return false;
        for (int i = 0; i < extra; ++i, ++text) {
            if ((*text & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (*text & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

void page_post_text(editor* e, const char* text)
{
    if (text && is_utf8((const unsigned char*)text))
        editor_transport_send(e, "m ", text);
}
