// The web editor of one open view: the plug-in's page in a window inside the
// host's, the same API on both platforms.
//
// Windows (win32/): the editor runs a UI thread of its own, which owns the
// view window and the WebView2 control showing the page; the host's thread
// and that thread exchange values and edits through window messages, so
// neither waits on the other for long.
// Linux (x11/): a helper program of ours shows the page with WebKitGTK in a
// window inside the host's X11 window; the host process loads nothing of GTK
// or WebKit. Plug-in and page talk over a socket, whose messages the host's
// UI thread takes in editor_idle.
//
// Both speak the same page protocol (page_post.h, page_dispatch.h); each
// platform's record of an open editor is its own (editor_platform.h in its
// folder).
#pragma once

#include <cstdint>

#include "editor_callbacks.h"

struct editor;

// Host thread, which must keep serving its window messages (on Linux: waits
// for the helper a few seconds at most). Opens the view, a child of parent
// when is_child, else a window of its own, and returns once the page's
// window is in place, or null, leaving nothing behind. parent is the native
// window as hosts pass it: an HWND on Windows, an X11 window id (as the
// pointer's value) on Linux.
editor* editor_create(uint8_t is_child, void* parent, const editor_callbacks* callbacks,
                      editor_message_handler handler, int width, int height, uint32_t param_count);

// Host thread; on Windows also after the view window is gone. Blocks until
// the UI thread (Windows) or the helper (Linux, a bounded wait) has ended,
// and frees all.
void editor_destroy(editor* e);

// The view's own window, as a format hands it to its host: an HWND on
// Windows, an X11 window id (as the pointer's value) on Linux.
void* editor_view_window(const editor* e);

// Windows: any thread; blocks until the value is on its way to the page.
// Linux: host thread; never blocks, the value is queued. 0 when sent or queued.
int editor_set_parameter(editor* e, uint32_t index, float value);

// Windows: any thread but not from inside an edit callback; blocks until the
// text is on its way. Linux: host thread, also from the message handler;
// never blocks. A text that is not valid UTF-8 is dropped.
void editor_send_message(editor* e, const char* text);

// Host thread; never blocks. Linux: hands queued messages to the helper and
// dispatches every whole message the page has sent, so the edit callbacks
// and the message handler run here. Windows: nothing, the UI thread runs its
// own loop.
void editor_idle(editor* e);

// Resizes the view's window to width x height physical pixels without
// waiting. Windows: any thread at any moment, even while the UI thread waits
// for the host. Linux: host thread; the size goes to the helper behind what
// is queued for the page. 0 when on its way.
int editor_set_size(editor* e, int width, int height);

// Host thread; never blocks. Linux: the descriptor that turns readable when
// the helper has sent something or has gone, for a host's run loop to watch
// and call editor_idle on; -1 once the helper is gone. Windows: -1, as the
// editor's UI thread waits for its own messages.
int editor_event_fd(const editor* e);

// Physical pixels, as window calls and both formats' hosts count them.
struct editor_size {
    int width;
    int height;
};

// Any thread. Whether a scale a host gives is one to follow: within what
// screens offer (a quarter to eight times); anything else, NaN too, is
// ignored.
inline bool editor_scale_usable(float scale)
{
    return scale >= 0.25f && scale <= 8.0f;
}

// Any thread; does not block. The size an editor opens at: 800 x 400 at 96
// dots per inch. Windows: times host_scale when it is usable, else times the
// scale of parent's monitor (editor_scale.h). Linux: 800 x 400, as the
// helper's toolkit follows the desktop's scale itself.
editor_size editor_default_size(void* parent, float host_scale);
