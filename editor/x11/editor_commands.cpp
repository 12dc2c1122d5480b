// What the format layers call on an open editor on Linux.  Everything runs
// on the host's UI thread: the page's edits are dispatched from editor_idle,
// so the edit callbacks run there directly, and what goes to the page is
// queued and handed to the helper without ever waiting for it.
#include <cstdint>
#include <cstdio>

#include "editor_platform.h"
#include "editor_transport.h"
#include "page_post.h"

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

void editor_idle(editor* e)
{
    if (!e || e->dispatching)
        return;
    if (e->helper.channel >= 0)
        editor_transport_idle(e);
    if (e->helper.channel < 0)
        helper_has_ended(&e->helper);
}

// The helper takes "z WIDTH HEIGHT" for itself; no message for the page
// begins so. An X11 window has at least one pixel each way.
int editor_set_size(editor* e, int width, int height)
{
    if (!e || width <= 0 || height <= 0)
        return -1;
    char size[32];
    snprintf(size, sizeof size, "%d %d", width, height);
    editor_transport_send(e, "z ", size);
    return e->helper.channel >= 0 ? 0 : -1;
}

int editor_event_fd(const editor* e)
{
    return e ? e->helper.channel : -1;
}

bool editor_is_alive(const editor* e)
{
    return e && e->helper.channel >= 0;
}

void* editor_view_window(const editor* e)
{
    return (void*)(uintptr_t)e->view_window;
}
