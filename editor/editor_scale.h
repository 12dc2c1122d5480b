// The editor's size on screens of any pixel density: 800 x 400 at 96 dots
// per inch, times the scale the host gives or, without one, the scale of the
// monitor that shows the host's window.  Sizes are physical pixels, as
// window calls and both formats' hosts count them.
#pragma once

#include <windows.h>

struct editor_size {
    int width;
    int height;
};

// Whether a scale a host gives is one to follow: finite and within what
// screens offer (a quarter to eight times); anything else is ignored.
bool editor_scale_usable(float scale);

// Any thread; does not block.  The scale of the monitor showing window (the
// system's when window is null or the system cannot tell).
float editor_window_scale(HWND window);

// Any thread; does not block.  800 x 400 times host_scale when it is usable,
// else times the scale of parent's monitor.
editor_size editor_default_size(HWND parent, float host_scale);
