// The record of one open editor on Linux: the plug-in's page shown by a
// helper program of ours (GTK and WebKitGTK), whose window sits inside the
// host's X11 window. The host process loads nothing of GTK or WebKit: page
// and plug-in talk over a socket pair, one NUL-terminated page message after
// another (editor_transport.cpp), and the page's messages are taken in
// editor_idle on the host's UI thread.  Besides the shared API (editor.h),
// only Linux can tell whether its helper still runs.
#pragma once

#include <cstdint>
#include <sys/types.h>

#include "editor.h"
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
    editor_window view_window;  // the helper's window: what editor_view_window answers
    helper_process helper;      // its channel is -1 once the helper is gone
    char* temp_folder;          // the helper's browser data, removed by editor_destroy
    editor_page_callbacks page_callbacks;
    editor_bytes incoming;      // the start of a message not yet whole
    editor_bytes outgoing;      // what the helper has not taken yet
    uint8_t dispatching;        // inside editor_idle's dispatch
};

// Host thread, during editor_create: waits for the helper's first message,
// "w" and its window's id, once the window is in place.  False when the
// helper ends, fails or takes longer than timeout_ms.
bool editor_transport_await_window(editor* e, int timeout_ms);

// Host thread, from editor_idle while the channel is open; never blocks.
// Hands the helper what it takes of the queue, reads what it has sent (a
// bounded amount per call) and dispatches each whole message; closes the
// channel once the helper has gone or broken the protocol.
void editor_transport_idle(editor* e);

// Host thread: whether the helper still runs (false once it was seen to end).
bool editor_is_alive(const editor* e);
