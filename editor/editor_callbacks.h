// The records by which a format layer and the page dispatcher reach the
// editor's user, the same on every platform.
#pragma once

#include <cstdint>

struct editor;
struct page_key;

// What the format layer gives editor_create; copied into the editor.
// The three edit callbacks always run on the host thread (on Linux inside
// editor_idle).
struct editor_callbacks {
    void* user_data;
    // The module's folder: on Windows UTF-8, with an optional
    // "WebView2Loader.dll" beside it; on Linux the helper program's.
    const char* (*get_binary_dir)(void* user_data);
    const char* (*get_resources_dir)(void* user_data);  // holds "index.html"; UTF-8
    void (*begin_edit)(void* user_data, uint32_t index, float value);
    void (*perform_edit)(void* user_data, uint32_t index, float value);
    void (*end_edit)(void* user_data, uint32_t index, float value);
};

// Sends one UTF-8 text to the page that sent the message being handled,
// before returning; only from inside the message handler.
typedef void (*editor_reply)(void* context, const char* text);

// Receives the payload of every page message tagged "m": on the editor's UI
// thread on Windows, on the host thread on Linux.  Answers the page through
// reply(reply_context, ...).
typedef void (*editor_message_handler)(const char* text, editor_reply reply, void* reply_context);

// What the page dispatcher calls: the edit callbacks (on Windows the
// editor's own relays to the host thread in their place), then the handler,
// the values the page was last shown, and where the keys the page leaves to
// the host go (page_key.h; null: nowhere, as on Linux, where the helper
// program hands them to the host itself).
struct editor_page_callbacks {
    void* user_data;
    void (*begin_edit)(void* user_data, uint32_t index, float value);
    void (*perform_edit)(void* user_data, uint32_t index, float value);
    void (*end_edit)(void* user_data, uint32_t index, float value);
    editor_message_handler message_handler;
    float* values;
    uint32_t param_count;
    void (*host_key)(void* user_data, const page_key* key);
};
