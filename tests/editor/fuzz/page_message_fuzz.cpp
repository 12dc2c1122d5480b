// Any bytes from the helper, as the page's messages reach the plug-in: the
// editor reads them from its channel and dispatches each NUL-terminated
// message. No crash, no read outside a message, an edit only of an existing
// control with a finite value, each "m" message to the handler whole, each
// "g" answered with every value, a key only from a "k" message and only with
// a code, modifiers and a name the format allows, and an unfinished message
// kept for later.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "page_key.h"
#include "socket_editor.h"

static const uint32_t control_count = 6;
static float page_values[control_count];

// What the handler was given, in order.
static std::vector<std::string> handled;

static void check_edit(void*, uint32_t index, float value)
{
    if (index >= control_count || !std::isfinite(value) || page_values[index] != value)
        abort();
}

static void keep_message(const char* text, editor_reply, void*)
{
    handled.push_back(text);
}

static size_t keys_handed;

static void check_key(void*, const page_key* key)
{
    if (key->pressed > 1 || key->key_code > 0xff || key->modifiers > 0x1f)
        abort();
    size_t length = strnlen(key->code, sizeof key->code);
    if (length == sizeof key->code)
        abort();
    for (size_t i = 0; i < length; ++i)
        if (!isalnum((unsigned char)key->code[i]))
            abort();
    ++keys_handed;
}

static socket_editor* channel()
{
    static socket_editor s;
    static bool opened = false;
    if (!opened) {
        editor_page_callbacks callbacks = {nullptr, check_edit, check_edit, check_edit, keep_message,
                                           page_values, control_count, check_key};
        if (!socket_editor_open(&s, callbacks))
            abort();
        opened = true;
    }
    return &s;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    socket_editor* s = channel();
    socket_editor_reset(s);
    handled.clear();
    keys_handed = 0;
    if (size > 0 && send(s->page_end, data, size, MSG_NOSIGNAL) != (ssize_t)size)
        abort();

    // What the dispatcher should see: whole messages; of the "m" ones the
    // text after the tag and its space.
    size_t gets = 0, key_messages = 0, unfinished = 0;
    std::vector<std::string> messages;
    for (size_t start = 0; start < size;) {
        const uint8_t* end = (const uint8_t*)memchr(data + start, 0, size - start);
        if (!end) {
            unfinished = size - start;
            break;
        }
        size_t length = (size_t)(end - data) - start;
        gets += data[start] == 'g';
        key_messages += length > 1 && data[start] == 'k' && data[start + 1] == ' ';
        if (data[start] == 'm')
            messages.push_back(length > 1 ? std::string((const char*)data + start + 2, length - 2) : "");
        start = (size_t)(end - data) + 1;
    }

    editor_idle(s->e);
    if (!editor_is_alive(s->e) || handled != messages || keys_handed > key_messages ||
        s->e->incoming.length != unfinished)
        abort();
    // Each value goes out as "s <index> <bits>" in 19 characters and a NUL.
    if (socket_editor_take(s).size() != gets * control_count * 20)
        abort();
    return 0;
}
