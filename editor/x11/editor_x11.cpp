// The editor's operations on Linux. Everything runs on the host's UI
// thread: the page's edits are dispatched from editor_idle, so the edit
// callbacks run there directly, and what goes to the page is queued and
// handed to the helper without ever waiting for it.
#include "editor.h"

#include <cerrno>
#include <climits>
#include <poll.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "monotonic_clock.h"
#include "page_dispatch.h"
#include "page_post.h"
#include "temp_folder.h"
#include "float_bits.h"

// The helper shows its window within this time, or the editor is not made:
// WebKit's first start on a busy machine takes a few seconds.
static const int start_timeout_ms = 20000;
// Closing waits this long for the helper to end by itself, then kills it.
static const int end_timeout_ms = 3000;
// A page message or a queue longer than this means the other side is broken.
static const size_t longest_message = (size_t)16 << 20;
// Taken from the helper per idle call, so a flood cannot hold the host.
static const size_t most_read_per_idle = (size_t)256 << 10;

static bool bytes_append(editor_bytes* bytes, const char* data, size_t length)
{
    if (length == 0)
        return true;
    if (bytes->length + length > bytes->capacity) {
        size_t capacity = bytes->capacity ? bytes->capacity : 4096;
        while (capacity < bytes->length + length)
            capacity *= 2;
        char* grown = (char*)realloc(bytes->data, capacity);
        if (!grown)
            return false;
        bytes->data = grown;
        bytes->capacity = capacity;
    }
    memcpy(bytes->data + bytes->length, data, length);
    bytes->length += length;
    return true;
}

static void bytes_drop_front(editor_bytes* bytes, size_t count)
{
    if (count == 0)
        return;
    memmove(bytes->data, bytes->data + count, bytes->length - count);
    bytes->length -= count;
}

// The helper is not heard any more; closing our end also tells it to end.
static void channel_close(editor* e)
{
    if (e->helper.channel >= 0)
        close(e->helper.channel);
    e->helper.channel = -1;
    e->outgoing.length = 0;
}

// Hands the helper what it takes now. send with MSG_NOSIGNAL: a helper that
// has gone gives an error here, never a SIGPIPE that would end the host.
static void flush_outgoing(editor* e)
{
    size_t sent = 0;
    while (e->helper.channel >= 0 && sent < e->outgoing.length) {
        ssize_t put = send(e->helper.channel, e->outgoing.data + sent, e->outgoing.length - sent,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0)
            sent += (size_t)put;
        else if (put < 0 && errno == EINTR)
            continue;
        else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        else
            channel_close(e);
    }
    if (e->helper.channel >= 0)
        bytes_drop_front(&e->outgoing, sent);
}

// One message and its terminating NUL; dropped when the helper is gone or
// has stopped taking what it is sent.
static void queue_message(editor* e, const char* prefix, const char* text)
{
    if (e->helper.channel < 0)
        return;
    size_t prefix_length = strlen(prefix);
    size_t text_length = strlen(text);
    if (e->outgoing.length + prefix_length + text_length + 1 > longest_message)
        return;
    size_t kept = e->outgoing.length;
    if (!bytes_append(&e->outgoing, prefix, prefix_length) || !bytes_append(&e->outgoing, text, text_length + 1)) {
        e->outgoing.length = kept;
        return;
    }
    flush_outgoing(e);
}

void page_post_value(editor* e, uint32_t index, float value)
{
    char text[20];
    snprintf(text, sizeof text, "s %08x %08x", index, bits_of(value));
    queue_message(e, "", text);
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
        queue_message(e, "m ", text);
}

// Reads what the helper has sent, up to limit bytes. False once the
// channel has ended (or failed).
static bool read_incoming(editor* e, size_t limit)
{
    char chunk[16384];
    size_t taken = 0;
    while (taken < limit) {
        ssize_t got = recv(e->helper.channel, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            if (!bytes_append(&e->incoming, chunk, (size_t)got))
                return false;
            taken += (size_t)got;
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        } else {
            return false;
        }
    }
    return true;
}

// The helper's first message: "w" and its window's id, once the window is
// in place. False when it ends, fails or takes too long.
static bool await_window(editor* e)
{
    long long deadline = monotonic_ms() + start_timeout_ms;
    for (;;) {
        char* end = e->incoming.length ? (char*)memchr(e->incoming.data, 0, e->incoming.length) : nullptr;
        if (end) {
            unsigned long window = 0;
            char tail = 0;
            bool parsed = sscanf(e->incoming.data, "w %lu%c", &window, &tail) == 1 && window != 0;
            bytes_drop_front(&e->incoming, (size_t)(end - e->incoming.data) + 1);
            e->view_window = window;
            return parsed;
        }
        long long left = deadline - monotonic_ms();
        if (left <= 0 || e->incoming.length > longest_message)
            return false;
        struct pollfd readable = {e->helper.channel, POLLIN, 0};
        if (poll(&readable, 1, (int)left) < 0 && errno != EINTR)
            return false;
        if (!read_incoming(e, longest_message))
            return false;
    }
}

// binary_dir/morvo-vellomarquin-overdrive-editor, or null.
static char* joined_path(const char* folder, const char* name)
{
    if (!folder)
        return nullptr;
    size_t length = strlen(folder) + 1 + strlen(name);
    char* path = (char*)malloc(length + 1);
    if (path)
        snprintf(path, length + 1, "%s/%s", folder, name);
    return path;
}

static void free_editor(editor* e)
{
    if (e->temp_folder) {
        temp_folder_remove(e->temp_folder);
        free(e->temp_folder);
    }
    free(e->incoming.data);
    free(e->outgoing.data);
    free(e->page_callbacks.values);
    free(e);
}

editor* editor_create(uint8_t is_child, editor_window parent, const editor_callbacks* callbacks,
                      editor_message_handler handler, int width, int height, uint32_t param_count)
{
    // Without a display there is nothing to show the page on; the host
    // keeps its own controls.
    const char* display = getenv("DISPLAY");
    if (!callbacks || !display || !display[0] || (is_child && !parent) || width <= 0 || height <= 0)
        return nullptr;
    editor* e = (editor*)calloc(1, sizeof(editor));
    if (!e)
        return nullptr;
    e->helper.channel = -1;
    e->page_callbacks.user_data = callbacks->user_data;
    e->page_callbacks.begin_edit = callbacks->begin_edit;
    e->page_callbacks.perform_edit = callbacks->perform_edit;
    e->page_callbacks.end_edit = callbacks->end_edit;
    e->page_callbacks.message_handler = handler;
    e->page_callbacks.param_count = param_count;
    e->page_callbacks.values = (float*)calloc(param_count ? param_count : 1, sizeof(float));
    e->temp_folder = temp_folder_create();
    char* program = joined_path(callbacks->get_binary_dir(callbacks->user_data), VMO_EDITOR_HELPER_NAME);
    char* page = joined_path(callbacks->get_resources_dir(callbacks->user_data), "index.html");
    bool started = false;
    if (e->page_callbacks.values && e->temp_folder && program && page) {
        char parent_text[24], width_text[16], height_text[16];
        snprintf(parent_text, sizeof parent_text, "%lu", is_child ? parent : 0ul);
        snprintf(width_text, sizeof width_text, "%d", width);
        snprintf(height_text, sizeof height_text, "%d", height);
        char* argv[] = {program, parent_text, width_text, height_text, page, e->temp_folder, nullptr};
        started = helper_start(&e->helper, program, argv) == 0;
    }
    free(program);
    free(page);
    if (!started) {
        free_editor(e);
        return nullptr;
    }
    if (!await_window(e)) {
        helper_end(&e->helper, 0);
        free_editor(e);
        return nullptr;
    }
    return e;
}

void editor_destroy(editor* e)
{
    if (!e)
        return;
    // Its browser data goes only once the helper can no longer write there.
    helper_end(&e->helper, end_timeout_ms);
    free_editor(e);
}

int editor_set_parameter(editor* e, uint32_t index, float value)
{
    if (!e || index >= e->page_callbacks.param_count)
        return -1;
    e->page_callbacks.values[index] = value;
    page_post_value(e, index, value);
    return e->helper.channel >= 0 ? 0 : -1;
}

void editor_send_message(editor* e, const char* text)
{
    if (e)
        page_post_text(e, text);
}

// Each whole message the helper has sent goes to the page dispatcher, which
// calls the edit callbacks and the message handler right here.
static void dispatch_incoming(editor* e)
{
    size_t at = 0;
    while (at < e->incoming.length) {
        char* end = (char*)memchr(e->incoming.data + at, 0, e->incoming.length - at);
        if (!end)
            break;
        page_dispatch(e, &e->page_callbacks, e->incoming.data + at);
        at = (size_t)(end - e->incoming.data) + 1;
    }
    bytes_drop_front(&e->incoming, at);
    if (e->incoming.length > longest_message)
        channel_close(e);
}

void editor_idle(editor* e)
{
    if (!e || e->dispatching)
        return;
    if (e->helper.channel >= 0) {
        flush_outgoing(e);
        bool open = e->helper.channel >= 0 && read_incoming(e, most_read_per_idle);
        e->dispatching = 1;
        dispatch_incoming(e);
        e->dispatching = 0;
        if (!open)
            channel_close(e);
    }
    if (e->helper.channel < 0)
        helper_has_ended(&e->helper);
}

bool editor_is_alive(const editor* e)
{
    return e && e->helper.channel >= 0;
}
