// A class ID as hosts write it in text (moduleinfo.json, preset files): the
// four published words in upper-case hexadecimal, without separators.
#pragma once

#include <cstdio>

#include "vst3_interfaces.h"

// On Windows the bytes are in COM order: the first word and the two halves
// of the second are stored little-endian.  Elsewhere they are in text order.
static inline void vst3_uid_text(const vst3_uid& uid, char text[33])
{
#if defined(_WIN32)
    static const int text_order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
#else
    static const int text_order[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
#endif
    for (int i = 0; i < 16; ++i)
        snprintf(text + 2 * i, 3, "%02X", (unsigned)(unsigned char)uid.bytes[text_order[i]]);
}
