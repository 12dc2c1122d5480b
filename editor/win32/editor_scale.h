// The editor's size on Windows screens of any pixel density: 800 x 400 at
// 96 dots per inch, times the scale the host gives or, without one, the
// scale of the monitor that shows the host's window (editor_default_size,
// editor.h).  Sizes are physical pixels, as window calls and both formats'
// hosts count them.
#pragma once

#include <windows.h>

#include "editor.h"

// Any thread; does not block.  The scale of the monitor showing window (the
// system's when window is null or the system cannot tell).
float editor_window_scale(HWND window);
