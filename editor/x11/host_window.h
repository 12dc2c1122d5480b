// The windows above the helper's own in the host's tree.
#pragma once

#include <X11/Xlib.h>

// The host's top-level window above window: the highest ancestor a window
// manager manages (it carries WM_STATE), else the ancestor that is a child
// of the root, as without a window manager. None when window is gone.
Window host_window_top_level(Display* display, Window window);

// The XEmbed embedder that window sits in: the parent of the nearest
// ancestor (window included) that is an XEmbed client (it carries
// _XEMBED_INFO). None when no ancestor is one.
Window host_window_xembed_embedder(Display* display, Window window);
