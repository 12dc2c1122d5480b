// What editor_create hands its new UI thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "webview2.h"

struct editor;

// Built on editor_create's stack; the UI thread reads it only until its
// start-up has ended (the control is ready and parented, or it failed).
struct editor_startup {
    editor* owner;
    uint8_t is_child;
    HWND parent;
    int width;
    int height;
    create_environment_with_options_fn create_environment;
    const wchar_t* page_path;
};
