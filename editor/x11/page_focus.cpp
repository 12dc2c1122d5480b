#include "page_focus.h"

#include <cstring>

#include "host_window.h"

static const long xembed_request_focus = 3;

void page_focus_init(page_focus* focus, Display* display, Window page)
{
    focus->display = display;
    focus->page = page;
    focus->previous = None;
}

static Window focus_now(Display* display)
{
    Window window = None;
    int revert = 0;
    XGetInputFocus(display, &window, &revert);
    return window;
}

// An XEmbed message goes to the embedder with no event mask: its owner
// gets it whatever it selected.
static void request_focus_from_embedder(Display* display, Window embedder, Time time)
{
    XEvent message;
    memset(&message, 0, sizeof message);
    message.xclient.type = ClientMessage;
    message.xclient.window = embedder;
    message.xclient.message_type = XInternAtom(display, "_XEMBED", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = (long)time;
    message.xclient.data.l[1] = xembed_request_focus;
    XSendEvent(display, embedder, False, NoEventMask, &message);
}

void page_focus_take(page_focus* focus, Time time)
{
    // A window of its own, outside any host's, gets the keyboard from the
    // window manager.
    if (host_window_top_level(focus->display, focus->page) == focus->page)
        return;
    Window embedder = host_window_xembed_embedder(focus->display, focus->page);
    if (embedder != None)
        request_focus_from_embedder(focus->display, embedder, time);
    Window holder = focus_now(focus->display);
    if (holder == focus->page)
        return;
    focus->previous = holder;
    XSetInputFocus(focus->display, focus->page, RevertToParent, time);
    XFlush(focus->display);
}

void page_focus_give_back(page_focus* focus, Time time)
{
    Window previous = focus->previous;
    focus->previous = None;
    if (previous == None || focus_now(focus->display) != focus->page)
        return;
    // PointerRoot, the X server's own default, is given back as it was.
    Window target = previous;
    XWindowAttributes attributes;
    if (target != PointerRoot &&
        (!XGetWindowAttributes(focus->display, target, &attributes) || attributes.map_state != IsViewable))
        target = host_window_top_level(focus->display, focus->page);
    if (target != None)
        XSetInputFocus(focus->display, target, RevertToPointerRoot, time);
    XFlush(focus->display);
}
