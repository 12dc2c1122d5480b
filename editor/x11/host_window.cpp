/*
 * Finds the host windows above a given X window by walking up the tree one XQueryTree call at a
 * time. parent_of gives each step's parent and root, and has_property tests whether a property is
 * present. The top-level search stops at the root's child, and the XEmbed search stops at the
 * first client it meets.
 */
#include "host_window.h"

#include <X11/Xatom.h>

// The window's parent, or None when the window is gone or is the root.
static Window parent_of(Display* display, Window window, Window* root)
{
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree fails for a window that no longer exists. The child list it allocates is not
    // needed and is freed at once.
    if (!XQueryTree(display, window, root, &parent, &children, &count))
        return None;
    if (children)
        XFree(children);
    return parent;
}

static bool has_property(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    // Asking for zero items reads no data, only the type, which is None when the window lacks the
    // property.
    if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &items, &left,
                           &data) != Success)
        return false;
    if (data)
        XFree(data);
    return type != None;
}

Window host_window_top_level(Display* display, Window window)
{
    Atom wm_state = XInternAtom(display, "WM_STATE", False);
    Window managed = None;
    for (;;) {
        Window root = None;
        Window parent = parent_of(display, window, &root);
        if (parent == None)
            return None;
        // Each higher match overwrites an earlier one, so the highest managed ancestor wins.
        if (has_property(display, window, wm_state))
            managed = window;
        if (parent == root)
            return managed != None ? managed : window;
        window = parent;
    }
}

Window host_window_xembed_embedder(Display* display, Window window)
{
    Atom xembed_info = XInternAtom(display, "_XEMBED_INFO", False);
    for (;;) {
        Window root = None;
        Window parent = parent_of(display, window, &root);
        if (parent == None || parent == root)
            return None;
        if (has_property(display, window, xembed_info))
            return parent;
        window = parent;
    }
}
