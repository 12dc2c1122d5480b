// The web editor of one open view on Linux: the plug-in's page shown by a
// helper program of ours (GTK and WebKitGTK), whose window sits inside the
// host's X11 window. The host process loads nothing of GTK or WebKit: page
// and plug-in talk over a socket pair, one NUL-terminated page message after
// another, and the page's messages are taken in editor_idle on the host's
// UI thread.
#pragma once

#include <cstdint>
#include <sys/types.h>

#include "editor_callbacks.h"
#include "helper_process.h"

// An X11 window id.
typedef unsigned long editor_window;

// Bytes on their way through the socket, in either direction.
struct editor_bytes {
    char* data;
    size_t length;
    size_t capacity;
};

struct editor {
    editor_window view_window;  // first: the helper's window, the LV2 widget
    helper_process helper;      // its channel is -1 once the helper is gone
    char* temp_folder;          // the helper's browser data, removed by editor_destroy
    editor_page_callbacks page_callbacks;
    editor_bytes incoming;      // the start of a message not yet whole
    editor_bytes outgoing;      // what the helper has not taken yet
    uint8_t dispatching;        // inside editor_idle's dispatch
};

// Host thread: starts the helper, which shows the page in a window inside
// parent (when is_child; else a top-level window of its own), and returns
// once that window is in place, or null, leaving nothing behind. Waits for
// the helper at most a few seconds.
editor* editor_create(uint8_t is_child, editor_window parent, const editor_callbacks* callbacks,
                      editor_message_handler handler, int width, int height, uint32_t param_count);

// Host thread: ends the helper (waiting for it a bounded time) and frees all.
void editor_destroy(editor* e);

// Host thread; never blocks: queues the value for the page. 0 when queued.
int editor_set_parameter(editor* e, uint32_t index, float value);

// Host thread, also from the message handler; never blocks: queues the
// text for the page. A text that is not valid UTF-8 is dropped.
void editor_send_message(editor* e, const char* text);

// Host thread, from the UI's idle: hands queued messages to the helper and
// dispatches every whole message the page has sent. Never blocks.
void editor_idle(editor* e);

// Host thread: whether the helper still runs (false once it was seen to end).
bool editor_is_alive(const editor* e);
