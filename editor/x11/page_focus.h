// The keyboard between the page and the host. A window inside another
// client's window never gets the keyboard by itself: a window manager gives
// focus to top-level windows only, and without one a click gives it to no
// one. So the helper takes X input focus for its window when the page is
// clicked, and gives it back when the pointer leaves, unless the host has
// taken it meanwhile.
#pragma once

#include <X11/Xlib.h>

struct page_focus {
    Display* display;
    Window page;      // the helper's window
    Window previous;  // who had the focus before the click; None once given back
};

void page_focus_init(page_focus* focus, Display* display, Window page);

// A click on the page at the X time of the press: the page's window takes
// the focus, and an XEmbed embedder above it is asked for it as well, so
// that its own idea of the focus agrees (XEMBED_REQUEST_FOCUS). A page in a
// top-level window of its own leaves the focus to the window manager.
void page_focus_take(page_focus* focus, Time time);

// The pointer left the page: the focus the click took goes back where it
// was, or to the host's top-level window when that one is gone. Nothing
// happens when the page no longer holds the focus or did not take it.
void page_focus_give_back(page_focus* focus, Time time);
