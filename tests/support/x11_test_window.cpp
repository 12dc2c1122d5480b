/*
 * Opens the display with a handler that counts X errors, and makes, maps and inspects plain
 * windows for the tests.
 */
#include "x11_test_window.h"

static int error_count = 0;

// Returning 0 lets the program go on where Xlib's default handler would exit; the count is one for
// the whole process, shared by every display.
static int count_error(Display*, XErrorEvent*)
{
    ++error_count;
    return 0;
}

Display* x11_test_open()
{
    Display* display = XOpenDisplay(NULL);
    if (display)
        XSetErrorHandler(count_error);
    return display;
}

Window x11_test_parent_window(Display* display, int width, int height)
{
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, (unsigned)width,
                                        (unsigned)height, 0, 0, 0x202020);
    XMapWindow(display, window);
    // XSync waits until the server has handled the create and map requests, so any error is
    // counted before the caller uses the window.
    XSync(display, False);
    return window;
}

Window x11_test_child_window(Display* display, Window parent, int width, int height)
{
    Window window = XCreateSimpleWindow(display, parent, 0, 0, (unsigned)width, (unsigned)height, 0, 0, 0x303030);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

Window x11_test_parent_of(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = NULL;
    unsigned count = 0;
    // For a window that is gone XQueryTree fails, giving 0 here, and the error also raises the
    // count.
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

bool x11_test_size_of(Display* display, Window window, int* width, int* height)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

int x11_test_error_count()
{
    return error_count;
}
