// The payload of a check-and-replace: "<tag> <text>" replaces a file that
// begins with the 8-character revision tag (or is empty), "- <text>" only an
// empty one.  Shared by the Windows and POSIX news files.
#pragma once

#include <cstddef>
#include <cstring>

static const int news_tag_length = 8;

// "- <text>" needs two characters before its text, "<tag> <text>" nine.
// Looks no further than the end of the payload.
static inline bool news_payload_has_room(const char* payload)
{
    if (payload[0] == '-')
        return payload[1] != 0;
    return strnlen(payload, news_tag_length + 1) == (size_t)news_tag_length + 1;
}

static inline bool news_payload_expects_nothing(const char* payload)
{
    return payload[0] == '-';
}

// The text to store; call only after news_payload_has_room.
static inline const char* news_payload_text(const char* payload)
{
    return news_payload_expects_nothing(payload) ? payload + 2 : payload + news_tag_length + 1;
}
