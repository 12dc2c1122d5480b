// A small LV2 UI host for tests on Windows: installs the built bundle into a
// folder of its own, with the WebView2 test double as "WebView2Loader.dll"
// beside the binary, as a user installs it with Microsoft's loader; loads the
// binary, finds lv2ui_descriptor, and instantiates the UI on a host UI
// thread with a window and a message loop, offering ui:parent and ui:touch.
// It records every port write and touch call in the order they came.
#pragma once

#include <windows.h>

#include <stdint.h>
#include <string>
#include <vector>

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "editor_host.h"
#include "webview2_double.h"

// One installed copy of the bundle and the binary loaded from it.
struct lv2_ui_test_install {
    std::wstring root;          // temporary folder holding everything below
    std::wstring bundle;        // root\LV2\<name>.lv2
    std::string bundle_path;    // what the host gives instantiate: the bundle with a trailing separator, UTF-8
    HMODULE binary;
    const LV2UI_Descriptor* (*entry)(uint32_t index);
    HMODULE double_module;      // the installed loader (or runtime), loaded too, to steer it
    const wv2_double_api* wv2;  // null when there is no double to steer
};

// with_loader 0 installs the bundle alone, as a user who forgot the loader.
// 0 on success; the install is left for lv2_ui_test_uninstall either way.
int lv2_ui_test_install_bundle(lv2_ui_test_install* install, int with_loader);
void lv2_ui_test_uninstall(lv2_ui_test_install* install);

struct lv2_ui_test_event {
    char kind;  // 'w' port write, 't' touch
    uint32_t port;
    float value;       // written value (writes)
    uint32_t size;     // buffer size (writes)
    uint32_t format;   // protocol (writes)
    bool grabbed;      // touches
    bool on_host_thread;
};

enum lv2_ui_test_features {
    lv2_ui_test_parent = 1,
    lv2_ui_test_touch = 2,
    // Each offered feature is offered twice, a decoy first: the later one must win.
    lv2_ui_test_decoys_first = 4,
    // The options feature with ui:scaleFactor (scale_factor, of type
    // scale_type), and a URID map that names them unless without_map.
    lv2_ui_test_scale = 8,
    lv2_ui_test_scale_without_map = 16,
};

struct lv2_ui_test_host {
    editor_host thread;  // the host's UI thread; its window is the parent offered
    HWND decoy_window;   // the earlier, losing parent
    CRITICAL_SECTION lock;
    std::vector<lv2_ui_test_event> events;
    int decoy_calls;     // calls that reached the decoy touch
    LV2UI_Touch touch;
    LV2UI_Touch decoy_touch;
    LV2_Feature parent_feature, decoy_parent_feature, touch_feature, decoy_touch_feature, other_feature;
    LV2_Feature options_feature, map_feature;
    const LV2_Feature* features[10];
    float scale_factor;
    const char* scale_type;  // a URI; LV2_ATOM__Float is the right one
    LV2_URID_Map map;
    std::vector<std::string> mapped;  // URID n names mapped[n - 1]
    LV2_Options_Option options[2];
};

int lv2_ui_test_host_start(lv2_ui_test_host* host);
void lv2_ui_test_host_stop(lv2_ui_test_host* host);

// Runs job on the host's UI thread; a job that does not return within 20 s
// ends the test program (the host thread is stuck, nothing can be cleaned up).
void lv2_ui_test_on_host(lv2_ui_test_host* host, editor_host_job job, void* context);

// instantiate on the host thread with the chosen features; the handle, or
// null, and the widget it gave.
LV2UI_Handle lv2_ui_test_open(lv2_ui_test_host* host, const lv2_ui_test_install* install, int features,
                              LV2UI_Widget* widget);
void lv2_ui_test_close(lv2_ui_test_host* host, const lv2_ui_test_install* install, LV2UI_Handle ui);
// port_event with one float in the float protocol, on the host thread.
void lv2_ui_test_port_event(lv2_ui_test_host* host, const lv2_ui_test_install* install, LV2UI_Handle ui,
                            uint32_t port, float value);

std::vector<lv2_ui_test_event> lv2_ui_test_events(lv2_ui_test_host* host);
void lv2_ui_test_clear_events(lv2_ui_test_host* host);
