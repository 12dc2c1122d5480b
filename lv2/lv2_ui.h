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
