/*
 * Lays out a fake WebView2 runtime on disk and registers it in the registry for a test, inside a
 * scope that saves, clears and later restores the registrations and the fixed-folder environment
 * variable. runtime_install builds the folder tree and copies the double into it.
 * runtime_registry_begin must run before runtime_register, which searches the places begin saved,
 * and runtime_registry_end (or the scope's destructor) undoes both. Every registry access goes
 * through the 32-bit view, and each place's created_keys records the keys the test made, so end
 * deletes only those.
 */
#include "webview2_runtime_install.h"

#include <algorithm>

// The channels' keys, written here from their published GUIDs.
static const wchar_t* const channel_keys[4] = {
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}",
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}",
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{65C35B14-6C1D-4122-AC46-7148CC9D6497}",
};
static const wchar_t fixed_folder_variable[] = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
// Added to every registry access in this file, so saving, clearing, registering and restoring all
// touch the same 32-bit view whatever the test program's bitness.
static const REGSAM view_32 = KEY_WOW64_32KEY;

std::wstring runtime_library(const std::wstring& version_folder)
{
    return version_folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
}

std::wstring runtime_install(const std::wstring& root, const std::wstring& version, const std::wstring& double_file)
{
    std::wstring folder = root + L"\\" + version;
    // Each level is made in turn because CreateDirectoryW makes only the last component of a path;
    // a level that already exists is accepted, so a second version can go under the same root.
    for (const std::wstring& level : {root, folder, folder + L"\\EBWebView", folder + L"\\EBWebView\\x64"}) {
        if (!CreateDirectoryW(level.c_str(), NULL) && GetLastError() != ERROR_ALREADY_EXISTS)
            return L"";
    }
    // FALSE lets the copy overwrite a library left by an earlier install of the same version.
    if (!CopyFileW(double_file.c_str(), runtime_library(folder).c_str(), FALSE))
        return L"";
    return folder;
}

static bool read_value(HKEY root, const std::wstring& key_path, std::wstring& value)
{
    HKEY key;
    if (RegOpenKeyExW(root, key_path.c_str(), 0, KEY_QUERY_VALUE | view_32, &key) != ERROR_SUCCESS)
        return false;
    wchar_t text[1024] = {};
    // Two bytes short of the buffer: text starts zeroed, so at most 1023 characters are read and
    // text[1023] stays a terminator even if the stored data has none.
    DWORD bytes = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    bool found = RegQueryValueExW(key, L"EBWebView", NULL, &type, (BYTE*)text, &bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    // Copied even when the query fails; a key without the value leaves text zeroed, so value comes
    // back empty.
    value = text;
    return found;
}

static void delete_value(HKEY root, const std::wstring& key_path)
{
    HKEY key;
    if (RegOpenKeyExW(root, key_path.c_str(), 0, KEY_SET_VALUE | view_32, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, L"EBWebView");
    RegCloseKey(key);
}

bool runtime_registry_begin(runtime_registry_scope& scope)
{
    scope.places.clear();
    // Set before anything can fail, so the destructor restores what was saved even when begin
    // returns false.
    scope.active = true;
    // Two hives times four channel keys give the eight places runtime_register later searches; a
    // place is saved even when its key is missing, with had_value false.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        for (const wchar_t* key : channel_keys) {
            runtime_registration_saved saved = {root, key, false, L"", {}};
            saved.had_value = read_value(root, key, saved.value);
            scope.places.push_back(saved);
        }
    }
    wchar_t text[1024];
    // GetEnvironmentVariableW returns the length without terminator when the value fits, and the
    // size it needs otherwise, so n below 1024 means text holds the whole value; a longer value is
    // treated as absent.
    DWORD n = GetEnvironmentVariableW(fixed_folder_variable, text, 1024);
    scope.had_fixed_folder = n > 0 && n < 1024;
    scope.fixed_folder = scope.had_fixed_folder ? text : L"";
    runtime_set_fixed_folder(NULL);
    runtime_registry_clear(scope);
    // Reads every place back; any value still readable after the clear makes begin return false.
    for (const runtime_registration_saved& saved : scope.places) {
        std::wstring left;
        if (read_value(saved.root, saved.key, left))
            return false;
    }
    return true;
}

void runtime_registry_clear(runtime_registry_scope& scope)
{
    for (const runtime_registration_saved& saved : scope.places)
        delete_value(saved.root, saved.key);
}

bool runtime_register(runtime_registry_scope& scope, runtime_channel channel, runtime_hive hive,
                      const std::wstring& folder)
{
    // Finds the one saved place for this hive and channel; channel indexes channel_keys in the
    // enum's order.
    for (runtime_registration_saved& saved : scope.places) {
        if (saved.root != (hive == hive_machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER) ||
            saved.key != channel_keys[channel])
            continue;
        // One level at a time, to know which keys are ours to remove.
        HKEY key = NULL;
        // Walks the key's prefixes: the first find starts at 1 and ends the level "Software", then
        // "Software\Microsoft" and so on; when find returns npos, substr takes the whole key and
        // the loop ends with the full key's handle open.
        size_t at = 0;
        while (at != std::wstring::npos) {
            at = saved.key.find(L'\\', at + 1);
            std::wstring level = saved.key.substr(0, at);
            DWORD disposition = 0;
            // The previous level's handle is closed before the next is opened, so only the deepest
            // stays open after the loop.
            if (key)
                RegCloseKey(key);
            if (RegCreateKeyExW(saved.root, level.c_str(), 0, NULL, 0, KEY_SET_VALUE | view_32, NULL, &key,
                                &disposition) != ERROR_SUCCESS)
                return false;
            // Only keys this call made are recorded, shallow to deep; registering the same place
            // again finds them existing and adds nothing, so end deletes only keys the scope made.
            if (disposition == REG_CREATED_NEW_KEY)
                saved.created_keys.push_back(level);
        }
        // The size counts the terminating NUL: a 10-character folder is written as 22 bytes.
        LONG status = RegSetValueExW(key, L"EBWebView", 0, REG_SZ, (const BYTE*)folder.c_str(),
                                     (DWORD)((folder.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }
    return false;
}

void runtime_registry_end(runtime_registry_scope& scope)
{
    if (!scope.active)
        return;
    scope.active = false;
    // Clearing first removes what the test registered, so places that had no value at begin end
    // with none.
    runtime_registry_clear(scope);
    for (runtime_registration_saved& saved : scope.places) {
        // A place that had a value already had its key at begin, so RegCreateKeyExW opens it
        // rather than making it.
        if (saved.had_value) {
            HKEY key;
            if (RegCreateKeyExW(saved.root, saved.key.c_str(), 0, NULL, 0, KEY_SET_VALUE | view_32, NULL, &key,
                                NULL) == ERROR_SUCCESS) {
                RegSetValueExW(key, L"EBWebView", 0, REG_SZ, (const BYTE*)saved.value.c_str(),
                               (DWORD)((saved.value.size() + 1) * sizeof(wchar_t)));
                RegCloseKey(key);
            }
        }
    }
    // Channels share the levels above their own keys: the deepest go first.
    std::vector<std::pair<HKEY, std::wstring>> created;
    for (runtime_registration_saved& saved : scope.places) {
        for (const std::wstring& key : saved.created_keys)
            created.push_back({saved.root, key});
        saved.created_keys.clear();
    }
    // Sorting by path length puts each key before its ancestors, whose paths are strict prefixes;
    // RegDeleteKeyExW removes only keys without subkeys, so a level still holding another key
    // stays.
    std::sort(created.begin(), created.end(),
              [](const std::pair<HKEY, std::wstring>& a, const std::pair<HKEY, std::wstring>& b) {
                  return a.second.size() > b.second.size();
              });
    for (const std::pair<HKEY, std::wstring>& key : created)
        RegDeleteKeyExW(key.first, key.second.c_str(), view_32, 0);
    // Puts the variable back as begin found it, or removes it when it was absent.
    runtime_set_fixed_folder(scope.had_fixed_folder ? scope.fixed_folder.c_str() : NULL);
}

void runtime_set_fixed_folder(const wchar_t* folder)
{
    SetEnvironmentVariableW(fixed_folder_variable, folder);
}
