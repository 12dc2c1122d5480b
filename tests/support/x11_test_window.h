// Plain X11 windows for the Linux editor tests: a host's parent window, and
// where a window sits in the tree. Errors about windows that are gone are
// counted instead of ending the test program.
#pragma once

#include <X11/Xlib.h>

// The display of $DISPLAY, with the counting error handler; null without one.
Display* x11_test_open();

// A mapped top-level window of the given size, as a host's parent window.
Window x11_test_parent_window(Display* display, int width, int height);

// A mapped window inside parent, at its top left corner.
Window x11_test_child_window(Display* display, Window parent, int width, int height);

// The window's parent, or 0 when the window does not exist.
Window x11_test_parent_of(Display* display, Window window);

// The window's size; false when it does not exist.
bool x11_test_size_of(Display* display, Window window, int* width, int* height);

// How many X errors arrived since the display was opened.
int x11_test_error_count();
