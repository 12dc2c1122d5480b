// The window a host on Windows gives the plug view to live in: an HWND.
#pragma once

static const char vst3_view_window_type[] = "HWND";
