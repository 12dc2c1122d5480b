// The editor's UI thread: it owns the view window and every WebView2 object,
// runs the page dispatcher and carries out the commands of other threads.
#pragma once

#include <windows.h>

// The thread's body; startup is an editor_startup, read only until the
// start-up has ended.
DWORD WINAPI editor_ui_thread(void* startup);
