// The module installed as a user installs it, into a folder of its own with
// the WebView2 test double as "WebView2Loader.dll" beside the module file,
// loaded by our VST3 test host, whose user-interface thread (with a window
// and a message loop) makes every controller and view call.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor_host.h"
#include "page_value_message.h"
#include "vst3_install.h"
#include "vst3_recording_handler.h"
#include "vst3_test_host.h"
#include "webview2_double.h"

class vst3_view_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies the double beside the installed module and takes its steering
    // table; the fixture does it in SetUp unless the test wants no loader.
    void install_loader();
    virtual bool loader_at_start() { return true; }

    // Runs f on the host's user-interface thread; a call that does not come
    // back within 20 s ends the run (the host thread is stuck).
    void on_host(const std::function<void()>& f);

    // A new controller from the factory, initialized, with the handler set.
    IEditController* new_controller();
    IPlugView* create_view(IEditController* c);
    tresult attach(IPlugView* v, HWND parent = nullptr);
    void remove(IPlugView* v);
    void release(IPlugView* v);
    void release(IEditController* c);
    tresult set_normalized(IEditController* c, ParamID id, ParamValue value);

    // The double's view showing v's page, found through the host window's
    // children: the view window is the one our editor made.
    HWND view_window_of(IPlugView* v);
    int double_view_of(IPlugView* v);
    std::vector<std::wstring> sent(int double_view);

    vst3_install install;
    vst3_test_module module = {};
    IPluginFactory* factory = nullptr;
    HMODULE double_module = nullptr;
    const wv2_double_api* wv2 = nullptr;
    editor_host host = {};
    recording_handler handler;
    std::vector<IEditController*> controllers;  // released in TearDown if still held
};

// The VST3 parameter id of a parameter index.
ParamID id_of(int index);
// A page edit message: kind 'b', 's' or 'e'.
std::wstring edit_message(char kind, uint32_t index, float value);
