// A small LV2 UI host for tests on Linux: loads the plug-in's binary from a
// bundle folder, finds lv2ui_descriptor, and instantiates the UI in an X11
// window of its own, offering ui:parent and ui:touch. It records every port
// write and touch call in the order they came, and runs the UI's idle, as
// X11 hosts do on their UI thread (this one: the test's thread).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <lv2/ui/ui.h>

struct lv2_ui_test_event {
    char kind;  // 'w' port write, 't' touch
    uint32_t port;
    float value;      // written value (writes)
    uint32_t size;    // buffer size (writes)
    uint32_t format;  // protocol (writes)
    bool grabbed;     // touches
};

enum lv2_ui_test_features {
    lv2_ui_test_parent = 1,
    lv2_ui_test_touch = 2,
};

struct lv2_ui_test_host {
    Display* display;
    Window parent;  // the window offered as ui:parent
    void* binary;
    const LV2UI_Descriptor* descriptor;
    const LV2UI_Idle_Interface* idle;
    std::string bundle_path;  // with the trailing separator hosts give
    std::vector<lv2_ui_test_event> events;
    LV2UI_Touch touch;
    LV2_Feature parent_feature, touch_feature, other_feature;
    const LV2_Feature* features[4];
};

// Loads the binary of the bundle folder; 0, or -1 with a message on stderr.
int lv2_ui_test_host_start(lv2_ui_test_host* host, const std::string& bundle_dir, const char* binary_name);
void lv2_ui_test_host_stop(lv2_ui_test_host* host);

// instantiate with the chosen features; the handle, or null, and the widget.
LV2UI_Handle lv2_ui_test_open(lv2_ui_test_host* host, int features, LV2UI_Widget* widget);
void lv2_ui_test_close(lv2_ui_test_host* host, LV2UI_Handle ui);

// port_event with one float in the float protocol.
void lv2_ui_test_port_event(lv2_ui_test_host* host, LV2UI_Handle ui, uint32_t port, float value);

// Runs idle (and lets time pass between calls) until done returns true or
// timeout_ms have passed. A guard against a hang, not a measure of speed.
template <typename condition>
bool lv2_ui_test_idle_until(lv2_ui_test_host* host, LV2UI_Handle ui, condition done, int timeout_ms = 60000);

// Idles until a touch release of port has been recorded.
bool lv2_ui_test_idle_until_released(lv2_ui_test_host* host, LV2UI_Handle ui, uint32_t port);

// One idle call and a pause of a few milliseconds.
void lv2_ui_test_idle_once(lv2_ui_test_host* host, LV2UI_Handle ui);
long long lv2_ui_test_now_ms();

template <typename condition>
bool lv2_ui_test_idle_until(lv2_ui_test_host* host, LV2UI_Handle ui, condition done, int timeout_ms)
{
    long long deadline = lv2_ui_test_now_ms() + timeout_ms;
    while (!done()) {
        if (lv2_ui_test_now_ms() > deadline)
            return false;
        lv2_ui_test_idle_once(host, ui);
    }
    return true;
}
