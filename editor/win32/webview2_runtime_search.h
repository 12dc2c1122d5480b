// Which installed WebView2 runtimes to try, and in which order, decided from
// what was read off the system: the fixed-version folder the environment
// names, then each release channel's registration, machine-wide before
// per-user.  Only decisions; the reads and the loading are elsewhere.
#pragma once

#include <windows.h>

// The runtime type the runtime's own entry point is told.
enum {
    webview2_runtime_installed = 0,
    webview2_runtime_fixed_version = 1,
};

// Where a channel's runtime folder is registered: the REG_SZ value
// "EBWebView" of this key below root, in the 32-bit registry view.
struct webview2_registry_place {
    HKEY root;
    const wchar_t* key;
};

enum { webview2_registry_place_count = 8 };

// Stable, Beta, Dev, Canary; each under HKEY_LOCAL_MACHINE, then HKEY_CURRENT_USER.
extern const webview2_registry_place webview2_registry_places[webview2_registry_place_count];

// What was read: each text may be null (nothing there).
struct webview2_runtime_readings {
    const wchar_t* fixed_version_folder;  // WEBVIEW2_BROWSER_EXECUTABLE_FOLDER
    const wchar_t* registered[webview2_registry_place_count];  // in the order of webview2_registry_places
};

struct webview2_runtime_candidate {
    const wchar_t* folder;  // borrowed from the readings
    int runtime_type;
};

enum { webview2_runtime_candidate_max = webview2_registry_place_count + 1 };

// The folders worth trying, best first, into out; their number.  A
// fixed-version folder counts only as an absolute path; a registered folder
// only when its last component is a version no older than 86.0.616.0.
int webview2_runtime_candidates(const webview2_runtime_readings* readings,
                                webview2_runtime_candidate out[webview2_runtime_candidate_max]);

// 1 when the folder's last component is a four-part version of at least
// 86.0.616.0, the oldest runtime the WebView2 loaders accept.
int webview2_runtime_version_accepted(const wchar_t* folder);

// "<folder>\EBWebView\x64\EmbeddedBrowserWebView.dll", malloc'd; null when out of memory.
wchar_t* webview2_runtime_library_path(const wchar_t* folder);
