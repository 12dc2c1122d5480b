#include "editor_scale.h"

static const int base_width = 800;
static const int base_height = 400;
static const float base_dpi = 96.0f;

// Per-monitor density is known to Windows 10 (1607) and later only; older
// systems have one density for all monitors.
float editor_window_scale(HWND window)
{
    typedef UINT(WINAPI * dpi_for_window_fn)(HWND);
    // Looked up each time: a function-local static would need the runtime's
    // guard, whose lock outlives the module in the host's process.
    dpi_for_window_fn dpi_for_window =
        (dpi_for_window_fn)(void*)GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    UINT dpi = window != nullptr && dpi_for_window != nullptr ? dpi_for_window(window) : 0;
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        if (screen != nullptr) {
            dpi = (UINT)GetDeviceCaps(screen, LOGPIXELSX);
            ReleaseDC(nullptr, screen);
        }
    }
    return dpi > 0 ? (float)dpi / base_dpi : 1.0f;
}

static int scaled(int size, float scale)
{
    return (int)((float)size * scale + 0.5f);
}

editor_size editor_default_size(void* parent, float host_scale)
{
    float scale = editor_scale_usable(host_scale) ? host_scale : editor_window_scale((HWND)parent);
    if (!editor_scale_usable(scale))
        scale = 1.0f;
    return editor_size{scaled(base_width, scale), scaled(base_height, scale)};
}
