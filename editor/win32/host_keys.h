// The keys the page leaves to the host reach the window the host gave the
// editor as the key messages Windows would have sent it, had the page not
// had the keyboard.
#pragma once

#include <cstdint>
#include <windows.h>

struct page_key;

struct host_key_message {
    UINT message;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
    WPARAM virtual_key;
    LPARAM flags;  // repeat count, scan code, extended, context, previous state, transition
};

// The message Windows sends for the key.
host_key_message host_key_message_of(const page_key* key);

// UI thread, from the page dispatcher; never blocks. user_data is the
// editor. Posts the key's message to the host's window, where the host's
// thread takes it; without such a window (the editor is a window of its
// own), or for a key without a virtual-key code, nothing is posted.
void host_key_post(void* user_data, const page_key* key);
