// A WebView2 runtime installed as Microsoft's updater installs one, with the
// test double as its library in "<root>\<version>\EBWebView\x64", and
// registered by its version folder in the REG_SZ value
// "EBWebView" of a release channel's key, machine-wide or per user, in the
// 32-bit registry view.  The registrations are the test's own: a scope saves
// and clears whatever was there (and the fixed-version variable), and puts it
// back when it ends, so a run leaves the Wine prefix as it found it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

enum runtime_channel { channel_stable, channel_beta, channel_dev, channel_canary };
enum runtime_hive { hive_machine, hive_user };

// Copies double_file into root\version\EBWebView\x64 under the runtime's
// library name; the version folder, or an empty text on failure.
std::wstring runtime_install(const std::wstring& root, const std::wstring& version, const std::wstring& double_file);

// That version folder's library path.
std::wstring runtime_library(const std::wstring& version_folder);

struct runtime_registration_saved {
    HKEY root;
    std::wstring key;
    bool had_value;
    std::wstring value;
    std::vector<std::wstring> created_keys;  // ours, deepest last
};

struct runtime_registry_scope;
// Puts back what begin found and removes the keys the scope made; nothing
// when the scope is not active.
void runtime_registry_end(runtime_registry_scope& scope);

struct runtime_registry_scope {
    std::vector<runtime_registration_saved> places;  // every channel in both hives
    bool had_fixed_folder = false;
    std::wstring fixed_folder;
    bool active = false;  // begun and not yet ended
    // A test that stops early still puts the prefix back.
    ~runtime_registry_scope() { runtime_registry_end(*this); }
};

// Saves and clears every registration and the fixed-version variable; false when one could not be cleared.
bool runtime_registry_begin(runtime_registry_scope& scope);
// Registers folder for channel in hive; false on failure.
bool runtime_register(runtime_registry_scope& scope, runtime_channel channel, runtime_hive hive,
                      const std::wstring& folder);
// Clears every registration again (between the cases of one scope).
void runtime_registry_clear(runtime_registry_scope& scope);
// The test's own setting of WEBVIEW2_BROWSER_EXECUTABLE_FOLDER (null clears it).
void runtime_set_fixed_folder(const wchar_t* folder);
