/*
 * Plays an LV2 host for the UI tests on the test's own thread. start loads the binary with dlopen
 * and fetches descriptor 0 and its idle interface; open builds a null-terminated feature list and
 * instantiates; port_event, idle and close go straight to the descriptor. The controller and the
 * touch handle are the host itself, so both recorders append to host->events in call order, with
 * no lock. start must succeed before any other call, and stop releases the binary and the window.
 */
#include "lv2_ui_test_host_x11.h"

#include <dlfcn.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>

#include "monotonic_clock.h"
#include "x11_test_window.h"

static void record_write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                         const void* buffer)
{
    lv2_ui_test_host* host = (lv2_ui_test_host*)controller;
    // A write whose size is not that of one float keeps value 0 but still records size and format,
    // so a test can see a write in another protocol.
    lv2_ui_test_event event = {'w', port, 0.0f, size, format, false};
    if (size == sizeof(float))
        memcpy(&event.value, buffer, sizeof(float));
    host->events.push_back(event);
}

static void record_touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
{
    lv2_ui_test_host* host = (lv2_ui_test_host*)handle;
    host->events.push_back({'t', port, 0.0f, 0, 0, grabbed});
}

int lv2_ui_test_host_start(lv2_ui_test_host* host, const std::string& bundle_dir, const char* binary_name)
{
    host->display = x11_test_open();
    if (!host->display) {
        fprintf(stderr, "no X display\n");
        return -1;
    }
    host->parent = x11_test_parent_window(host->display, 800, 400);
    host->bundle_path = bundle_dir + "/";
    std::string binary = bundle_dir + "/" + binary_name;
    host->binary = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!host->binary) {
        fprintf(stderr, "%s\n", dlerror());
        return -1;
    }
    typedef const LV2UI_Descriptor* (*entry)(uint32_t);
    entry find = (entry)dlsym(host->binary, "lv2ui_descriptor");
    // Only descriptor index 0 is looked at; a missing entry point leaves descriptor null, which
    // fails the check below.
    host->descriptor = find ? find(0) : NULL;
    host->idle = host->descriptor && host->descriptor->extension_data
                     ? (const LV2UI_Idle_Interface*)host->descriptor->extension_data(LV2_UI__idleInterface)
                     : NULL;
    if (!host->descriptor || !host->idle) {
        fprintf(stderr, "no UI with an idle interface in %s\n", binary.c_str());
        return -1;
    }
    host->touch = {host, record_touch};
    return 0;
}

void lv2_ui_test_host_stop(lv2_ui_test_host* host)
{
    if (host->binary)
        dlclose(host->binary);
    if (host->display) {
        XDestroyWindow(host->display, host->parent);
        XCloseDisplay(host->display);
    }
}

LV2UI_Handle lv2_ui_test_open(lv2_ui_test_host* host, int features, LV2UI_Widget* widget)
{
    int count = 0;
    // An unknown URI comes first in every list, so the UI has to skip features it does not know.
    host->other_feature = {"urn:vmo-test:not-a-feature", NULL};
    host->features[count++] = &host->other_feature;
    if (features & lv2_ui_test_parent) {
        host->parent_feature = {LV2_UI__parent, (void*)(uintptr_t)host->parent};
        host->features[count++] = &host->parent_feature;
    }
    if (features & lv2_ui_test_touch) {
        host->touch_feature = {LV2_UI__touch, &host->touch};
        host->features[count++] = &host->touch_feature;
    }
    // At most three features plus this terminator, which fits features[4].
    host->features[count] = NULL;
    return host->descriptor->instantiate(host->descriptor, "urn:morvo-phonics:vellomarquin-overdrive",
                                         host->bundle_path.c_str(), record_write, host, widget, host->features);
}

void lv2_ui_test_close(lv2_ui_test_host* host, LV2UI_Handle ui)
{
    host->descriptor->cleanup(ui);
}

void lv2_ui_test_port_event(lv2_ui_test_host* host, LV2UI_Handle ui, uint32_t port, float value)
{
    // Format 0 is the float protocol, with a 4-byte buffer.
    host->descriptor->port_event(ui, port, sizeof value, 0, &value);
}

long long lv2_ui_test_now_ms()
{
    return monotonic_ms();
}

void lv2_ui_test_idle_once(lv2_ui_test_host* host, LV2UI_Handle ui)
{
    host->idle->idle(ui);
    // poll with no descriptors only waits, here 5 ms between idle calls.
    poll(NULL, 0, 5);
}

bool lv2_ui_test_idle_until_released(lv2_ui_test_host* host, LV2UI_Handle ui, uint32_t port)
{
    return lv2_ui_test_idle_until(host, ui, [&] {
        // Every event since start is scanned, so a release recorded before this call ends the wait
        // at once.
        for (const lv2_ui_test_event& e : host->events)
            if (e.kind == 't' && e.port == port && !e.grabbed)
                return true;
        return false;
    });
}
