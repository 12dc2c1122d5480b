// A plug-in host's user-interface thread for the editor's tests and bench: a
// thread with a top-level window and a message loop, on which a test runs
// jobs the way a host calls into a view, from inside its loop.
#pragma once

#include <windows.h>

// A key message as the host's window received it.
struct editor_host_key {
    UINT message;
    WPARAM virtual_key;
    LPARAM flags;
};

enum { editor_host_key_capacity = 64 };

struct editor_host {
    HANDLE thread;
    DWORD thread_id;
    HWND window;  // 1000 x 600, visible; the parent of child-mode views
    HANDLE started;
    // Sees, on the host thread, each message without a window that the loop
    // is about to dispatch (thread timers among them).  Null at start; set
    // and cleared from a job, so only the host thread touches it.
    void (*observe_thread_message)(const MSG* msg, void* context);
    void* observer_context;
    // The key messages that reached the window, in order; the host thread's,
    // read them with editor_host_keys.
    editor_host_key keys[editor_host_key_capacity];
    int key_count;
};

int editor_host_start(editor_host* host);
// Ends the loop and the thread; destroys the window if it still exists.
void editor_host_stop(editor_host* host);

typedef void (*editor_host_job)(void* context);
// Runs job(context) on the host thread; 1 once it has returned, 0 when it
// did not return within timeout_ms (the host thread is then stuck).
int editor_host_run(editor_host* host, editor_host_job job, void* context, DWORD timeout_ms);

// The key messages the window has taken from its queue so far (at most
// editor_host_key_capacity), and forgets them. Read on the host thread after
// everything posted to it before the call; -1 when the host thread is stuck.
int editor_host_keys(editor_host* host, editor_host_key* out);
