/*
 * Sends synthetic pointer and key input through the XTest extension and reads key events back from
 * this connection's queue. The sending functions flush so the server gets the input at once;
 * x11_test_take_keys syncs before draining so events caused by earlier input have arrived, and
 * x11_test_keys_of turns those events into comparable keysym records.
 */
#include "x11_test_input.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

void x11_test_move_to(Display* display, Window window, int x, int y)
{
    int root_x = 0, root_y = 0;
    Window child;
    // XTestFakeMotionEvent takes root coordinates, so the point is translated from the window
    // first; screen -1 means the current screen.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &root_x, &root_y, &child);
    XTestFakeMotionEvent(display, -1, root_x, root_y, CurrentTime);
    XFlush(display);
}

void x11_test_click(Display* display, Window window, int x, int y)
{
    x11_test_move_to(display, window, x, y);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

void x11_test_type(Display* display, unsigned long keysym, const unsigned long* held)
{
    // Modifiers go down in list order and come up in that same order after the key; a null list,
    // or one starting with 0, sends the key alone.
    for (const unsigned long* k = held; k && *k; ++k)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *k), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), False, CurrentTime);
    for (const unsigned long* k = held; k && *k; ++k)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *k), False, CurrentTime);
    XFlush(display);
}

Window x11_test_focus(Display* display)
{
    Window window = None;
    int revert = 0;
    XGetInputFocus(display, &window, &revert);
    return window;
}

static Bool is_key_to(Display*, XEvent* event, XPointer window)
{
    return (event->type == KeyPress || event->type == KeyRelease) && event->xkey.window == *(Window*)window;
}

void x11_test_take_keys(Display* display, Window window, std::vector<XKeyEvent>* keys)
{
    // Syncing first lets pending events reach the queue; XCheckIfEvent then removes only matching
    // key events, without blocking, and leaves every other event queued.
    XSync(display, False);
    XEvent event;
    while (XCheckIfEvent(display, &event, is_key_to, (XPointer)&window))
        keys->push_back(event.xkey);
}

std::vector<x11_test_key> x11_test_keys_of(Display* display, const std::vector<XKeyEvent>& events)
{
    std::vector<x11_test_key> keys;
    for (const XKeyEvent& event : events)
        keys.push_back({event.type, XkbKeycodeToKeysym(display, (KeyCode)event.keycode, 0, 0), event.state});
    return keys;
}
