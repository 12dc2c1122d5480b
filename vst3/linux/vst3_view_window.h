// The window a host on Linux gives the plug view to live in: an X11 window,
// its id as the pointer's value, into which the view embeds its own.  Sizes
// are physical pixels.
#pragma once

static const char vst3_view_window_type[] = "X11EmbedWindowID";
