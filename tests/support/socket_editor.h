// The Linux editor with no helper program behind it: its channel is one end
// of a socket pair, and the caller plays the helper at the other end,
// writing what the page would send and reading what would reach the page.
// Lets the fuzz targets drive the editor's own reading and writing code.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "editor_platform.h"

struct socket_editor {
    editor* e;
    int page_end;  // the helper's end of the channel
};

// The callbacks are what dispatching the page's messages calls (a caller
// that never runs editor_idle may leave them empty); every call of the
// editor works as with a running helper. False when the socket pair or
// memory fails.
static inline bool socket_editor_open(socket_editor* s, const editor_page_callbacks& callbacks)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    s->e = (editor*)calloc(1, sizeof(editor));
    if (!s->e) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    s->e->helper.pidfd = -1;
    s->e->helper.channel = ends[0];
    s->e->page_callbacks = callbacks;
    s->page_end = ends[1];
    return true;
}

// Everything the editor has sent towards the page since the last take:
// what reached the page end, then what it still queues, which it forgets.
static inline std::string socket_editor_take(socket_editor* s)
{
    std::string taken;
    char chunk[16384];
    ssize_t got;
    while ((got = recv(s->page_end, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
        taken.append(chunk, (size_t)got);
    taken.append(s->e->outgoing.data ? s->e->outgoing.data : "", s->e->outgoing.length);
    s->e->outgoing.length = 0;
    return taken;
}

// Forgets what the editor holds in either direction, as a fresh editor would.
static inline void socket_editor_reset(socket_editor* s)
{
    socket_editor_take(s);
    s->e->incoming.length = 0;
}

static inline void socket_editor_close(socket_editor* s)
{
    if (s->e->helper.channel >= 0)
        close(s->e->helper.channel);
    close(s->page_end);
    free(s->e->incoming.data);
    free(s->e->outgoing.data);
    free(s->e);
}
