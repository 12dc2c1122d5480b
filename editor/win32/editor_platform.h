// The record of one open editor on Windows: a view window holding the
// WebView2 control that shows the plug-in's page, the editor's own UI
// thread, and the synchronous exchanges between that thread and the host's
// thread.  Besides the shared API (editor.h), only Windows resizes an open
// editor.
#pragma once

#include <cstdint>
#include <windows.h>

#include "editor.h"
#include "user_data_folder.h"

struct ICoreWebView2Controller;
struct browser_exit_watch;

// Window messages; a float travels as its bit pattern in the low half of lParam.
enum {
    EDITOR_MSG_READY = 0x8000,          // view window; wParam 1 ready, 0 failed
    EDITOR_MSG_QUIT = 0x8001,           // view window
    EDITOR_MSG_SET_PARAMETER = 0x8002,  // view window; wParam index
    EDITOR_MSG_SEND_TEXT = 0x8003,      // view window; lParam UTF-8 text
    EDITOR_MSG_BEGIN_EDIT = 0x8004,     // relay window; wParam index
    EDITOR_MSG_PERFORM_EDIT = 0x8005,   // relay window
    EDITOR_MSG_END_EDIT = 0x8006,       // relay window
    EDITOR_MSG_SET_SIZE = 0x8007,       // view window; wParam width, lParam height
};

struct editor {
    HWND view_window;       // what editor_view_window answers
    HWND host_window;       // the parent the host gave, which gets the keys the page leaves; or null
    HMODULE loader;         // "WebView2Loader.dll" beside the module, when there is one
    uint8_t holds_runtime;  // else the installed runtime, shared by the module's editors
    uint32_t host_thread_id;
    HANDLE reply_sem;  // UI thread: start-up ended, command done, thread exiting
    uint32_t ui_thread_id;
    ICoreWebView2Controller* controller;
    editor_callbacks callbacks;
    editor_page_callbacks page_callbacks;
    wchar_t relay_class_name[24];
    HWND relay_window;  // owned by the host thread
    HANDLE relay_sem;   // edit callback done, or a nested set handed over
    HANDLE channel_sem; // the token: its holder may start one synchronous exchange
    uint8_t in_host_callback;
    uint32_t pending_index;
    float pending_value;
    // Beyond the exchange itself:
    HANDLE ui_thread;              // waited for, so that none of our code runs once destroy returns
    volatile LONG relay_waiting;   // a relay waits for the relay window, which may be destroyed under it
    uint8_t ui_closing;            // the UI thread was told to close while busy
    // Reserved by editor_create; from the UI thread's start the UI thread's,
    // which deletes it once the browser has let go of it.
    user_data_folder user_data;
    browser_exit_watch* browser_exit;  // UI thread; null when none
};

