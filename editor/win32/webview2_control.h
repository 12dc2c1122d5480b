// The WebView2 control in the view window, driven from the UI thread: start
// the environment, show, focus and size the control, and stop it all again.
#pragma once

#include <windows.h>

struct editor;
struct editor_startup;
class WebView2Handler;
class WebView2EnvironmentOptions;
struct browser_exit_watch;

// What the UI thread holds while the control lives.  The user-data folder
// is the editor's own (editor_platform.h).
struct webview2_session {
    WebView2EnvironmentOptions* options;
    WebView2Handler* handler;
    browser_exit_watch* browser_exit;
};

// From here on the handler posts EDITOR_MSG_READY exactly once.  0 started.
int webview2_start(editor* e, webview2_session* session, const editor_startup* startup);

// Closes the control, deletes the user-data folder once the browser has let
// go of it (waiting a few seconds at most, serving the thread's messages),
// and drops every reference, as far as webview2_start got.
void webview2_stop(editor* e, webview2_session* session);

int webview2_show(editor* e);
void webview2_focus(editor* e);
void webview2_fit_to_window(editor* e);
