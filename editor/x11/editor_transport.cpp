// Linux's transport: the socket to the helper, one NUL-terminated page
// message after another in either direction.  Nothing here ever waits on the
// helper but its start: what goes out is queued and handed over as the
// socket takes it, what comes in is read as far as it has arrived.
#include "editor_transport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "editor_platform.h"
#include "monotonic_clock.h"
#include "page_dispatch.h"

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

// Each message goes with its terminating NUL; it is dropped when the helper
// is gone or has stopped taking what it is sent.
void editor_transport_send(editor* e, const char* prefix, const char* text)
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

bool editor_transport_await_window(editor* e, int timeout_ms)
{
    long long deadline = monotonic_ms() + timeout_ms;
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

void editor_transport_idle(editor* e)
{
    flush_outgoing(e);
    bool open = e->helper.channel >= 0 && read_incoming(e, most_read_per_idle);
    e->dispatching = 1;
    dispatch_incoming(e);
    e->dispatching = 0;
    if (!open)
        channel_close(e);
}
