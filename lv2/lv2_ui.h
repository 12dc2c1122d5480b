// The LV2 UI: the editor in the window an LV2 host gives, as a thin adapter
// that turns page edits into control port writes (inside touch gestures when
// the host offers them) and shows the port values the host reports.  It
// never talks to the plug-in instance: everything goes through the host.
#pragma once

#include <cstdint>

#include <lv2/ui/ui.h>

struct editor;

struct lv2_ui {
    ::editor* editor;                   // lives exactly as long as the UI
    char* bundle_path;                  // holds "WebView2Loader.dll" and "index.html"; no trailing separator
    LV2UI_Write_Function write_function;
    LV2UI_Controller controller;        // first argument of every write
    uint8_t has_touch;                  // the host offered ui:touch
    LV2UI_Touch touch;                  // meaningful only with has_touch
};

// What the page's plain value for parameter index becomes on its control
// port (index + 2): Bypass inverted into the effect-on sense, then clamped
// to the port's range.
float lv2_ui_port_from_plain(uint32_t index, float plain);
// The other way, what a reported port value shows on the page, is the
// plug-in's own lv2_port_to_plain.
