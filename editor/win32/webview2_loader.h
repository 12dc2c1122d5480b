// What editor_create prepares on the host thread before the UI thread starts:
// the loader library and its entry point, and the page's path.
#pragma once

#include <windows.h>

#include "webview2.h"

// Loads the library at path (a full path; what it needs beside it is looked
// for in its own folder first) and finds entry_name in it: the entry, with
// the library in *library, or null with nothing loaded.
FARPROC webview2_library_entry(const wchar_t* path, const char* entry_name, HMODULE* library);

// "WebView2Loader.dll" in binary_dir (UTF-8), loaded by its full path.
// 0 with the library and its entry point, else -1 with nothing loaded.
int webview2_loader_open(const char* binary_dir, HMODULE* library, create_environment_with_options_fn* entry);

// The wide path of "index.html" in resources_dir (UTF-8); null when the
// folder text is not valid UTF-8.  Freed with free().
wchar_t* webview2_page_path(const char* resources_dir);
