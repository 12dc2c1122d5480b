#include "webview2_runtime.h"

#include <cstdlib>

#include "product_identity.h"
#include "webview2_loader.h"
#include "webview2_runtime_search.h"

// The runtime's own documented entry point, which takes the place of the loader's function.
typedef HRESULT(STDAPICALLTYPE* create_environment_internal_fn)(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
typedef HRESULT(STDAPICALLTYPE* can_unload_now_fn)(void);

struct loaded_runtime {
    HMODULE library;
    create_environment_internal_fn create;
    int runtime_type;
    int holders;
};

// Changed only under the lock; the library and its entry point only while no
// editor holds them.  An editor's UI thread reads them after its host thread
// acquired them, and before that thread releases them.
static SRWLOCK runtime_lock = SRWLOCK_INIT;
static loaded_runtime runtime;

// Runs on an editor's UI thread, which holds the runtime for its whole life.
static HRESULT STDAPICALLTYPE create_through_runtime(LPCWSTR, LPCWSTR user_data_folder,
    ICoreWebView2EnvironmentOptions* options, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
{
    // Another process already running the same runtime on the same folder takes over, as with the loader.
    return runtime.create(true, runtime.runtime_type, user_data_folder, options, handler);
}

// The variable's text, malloc'd; null when it is not set.  Only read: the
// process is the host's, shared with other plug-ins.
static wchar_t* read_fixed_version_folder(void)
{
    static const wchar_t name[] = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return nullptr;
    wchar_t* text = (wchar_t*)malloc(size * sizeof(wchar_t));
    if (text && GetEnvironmentVariableW(name, text, size) + 1 != size) {
        free(text);
        return nullptr;
    }
    return text;
}

// The place's "EBWebView" text in the 32-bit view, where the runtime's
// updater registers it, malloc'd; null when absent or not a REG_SZ.
static wchar_t* read_registered_folder(const webview2_registry_place* place)
{
    HKEY key;
    if (RegOpenKeyExW(place->root, place->key, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return nullptr;
    DWORD type = 0;
    DWORD bytes = 0;
    wchar_t* text = nullptr;
    if (RegQueryValueExW(key, L"EBWebView", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ) {
        // The stored text need not end with its terminator: room for one more.
        text = (wchar_t*)calloc(bytes / sizeof(wchar_t) + 1, sizeof(wchar_t));
        if (text && (RegQueryValueExW(key, L"EBWebView", nullptr, &type, (BYTE*)text, &bytes) != ERROR_SUCCESS ||
                     type != REG_SZ)) {
            free(text);
            text = nullptr;
        }
    }
    RegCloseKey(key);
    return text;
}

// 0 when the candidate's library loads and has the entry point.
static int load_candidate(const webview2_runtime_candidate* candidate)
{
    wchar_t* path = webview2_runtime_library_path(candidate->folder);
    if (!path)
        return -1;
    HMODULE library = nullptr;
    FARPROC entry = webview2_library_entry(path, "CreateWebViewEnvironmentWithOptionsInternal", &library);
    free(path);
    if (!entry)
        return -1;
    runtime.library = library;
    runtime.create = (create_environment_internal_fn)(void*)entry;
    runtime.runtime_type = candidate->runtime_type;
    return 0;
}

static int find_and_load(void)
{
    wchar_t* fixed = read_fixed_version_folder();
    wchar_t* registered[webview2_registry_place_count];
    for (int i = 0; i < webview2_registry_place_count; ++i)
        registered[i] = read_registered_folder(&webview2_registry_places[i]);
    webview2_runtime_readings readings = {fixed, {}};
    for (int i = 0; i < webview2_registry_place_count; ++i)
        readings.registered[i] = registered[i];

    webview2_runtime_candidate candidates[webview2_runtime_candidate_max];
    int count = webview2_runtime_candidates(&readings, candidates);
    int loaded = -1;
    for (int i = 0; i < count && loaded != 0; ++i)
        loaded = load_candidate(&candidates[i]);

    for (int i = webview2_registry_place_count - 1; i >= 0; --i)
        free(registered[i]);
    free(fixed);
    return loaded;
}

int webview2_runtime_acquire(create_environment_with_options_fn* create_environment)
{
    AcquireSRWLockExclusive(&runtime_lock);
    int found = runtime.library ? 0 : find_and_load();
    if (found == 0)
        ++runtime.holders;
    ReleaseSRWLockExclusive(&runtime_lock);
    if (found != 0) {
        // The host shows nothing of ours without an editor; a debugger or a
        // debug-output viewer shows why.
        OutputDebugStringA(VMO_PRODUCT_NAME ": no WebView2 runtime found, so the editor cannot open. "
                                            "Install Microsoft's Evergreen WebView2 Runtime.\n");
        return -1;
    }
    *create_environment = create_through_runtime;
    return 0;
}

void webview2_runtime_release(void)
{
    AcquireSRWLockExclusive(&runtime_lock);
    if (runtime.holders > 0 && --runtime.holders == 0) {
        // The browser's own threads may still call into the library after the
        // last of our objects is gone; the runtime knows when they are done.
        can_unload_now_fn can_unload_now = (can_unload_now_fn)(void*)GetProcAddress(runtime.library, "DllCanUnloadNow");
        if (can_unload_now && can_unload_now() == S_OK) {
            FreeLibrary(runtime.library);
            runtime = {};
        }
    }
    ReleaseSRWLockExclusive(&runtime_lock);
}
