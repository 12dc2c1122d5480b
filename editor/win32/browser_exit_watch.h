// Tells an editor's UI thread when the browser processes of its WebView2
// environment have exited: until then they hold files in the user-data
// folder, and deleting it leaves part of it behind.  A plain record that
// implements the runtime's browser-process-exited handler.  It points to
// nothing of the editor's, so a call from the runtime at any moment touches
// only the record, which the runtime's own reference keeps alive.
#pragma once

#include <windows.h>

#include "webview2.h"

struct browser_exit_watch {
    ICoreWebView2BrowserProcessExitedEventHandler handler;  // the face the runtime holds
    volatile LONG ref_count;
    volatile LONG exited;                     // the runtime reported the exit
    ICoreWebView2Environment5* environment;   // while registered there; null otherwise
    EventRegistrationToken token;
};

// A watch with one reference, registered nowhere yet; null without memory.
browser_exit_watch* browser_exit_watch_create(void);

// UI thread, once the environment exists; does not block.  Registers the
// watch where the runtime offers the event (runtimes before 1.0.992 do not:
// the watch then stays unregistered).
void browser_exit_watch_attach(browser_exit_watch* w, ICoreWebView2Environment* environment);

// UI thread, after the control was closed.  Serves the thread's messages,
// through which the runtime reports, until the exit was reported (1) or
// timeout_ms have passed (0).  Only a registered watch can report.
int browser_exit_watch_wait(browser_exit_watch* w, DWORD timeout_ms);

// UI thread; does not block.  Unregisters the watch, lets go of the
// environment and drops the caller's reference.
void browser_exit_watch_release(browser_exit_watch* w);
