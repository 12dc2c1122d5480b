/*
 * Drives the plug-in's LV2 user interface on Windows as a host would. It copies the built bundle
 * into a new temporary folder whose name is outside any code page. It can place a loader double
 * there and load it first, so the test can steer it. Then it loads the UI binary and looks up
 * lv2ui_descriptor. The host runs an editor_host thread and builds a feature list from flags. It
 * runs instantiate, port_event and cleanup as jobs on that thread. The write and touch callbacks
 * record events under a critical section, and the test may read them from any thread. The expected
 * order is install, start, open, close, stop, and then uninstall.
 */
#include "lv2_ui_test_host.h"

#include <stdio.h>
#include <string.h>

#include <lv2/atom/atom.h>

#include "product_identity.h"
#include "windows_folders.h"

static std::wstring wide_path(const char* path)
{
    // Widens one byte at a time and turns forward slashes into backslashes.
    std::wstring out;
    for (const char* c = path; *c; ++c)
        out.push_back(*c == '/' ? L'\\' : (wchar_t)(unsigned char)*c);
    return out;
}

int lv2_ui_test_install_bundle(lv2_ui_test_install* install, int with_loader)
{
    // Cleared first, so uninstall frees only what was actually loaded, even after a failure
    // partway through.
    install->binary = NULL;
    install->entry = NULL;
    install->double_module = NULL;
    install->wv2 = NULL;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static int serial = 0;
    // A folder whose name no code page holds, as a user's may be.
    wchar_t name[64];
    swprintf(name, 64, L"vmo-lv2-ui-\u00e9\u4e2d\u0416-%lu-%d", GetCurrentProcessId(), ++serial);
    install->root = std::wstring(temp) + name;
    install->bundle = install->root + L"\\LV2\\" VMO_LV2_NAME L".lv2";
    // Each level is made in turn, and an existing folder counts as a failure.
    if (!CreateDirectoryW(install->root.c_str(), NULL) || !CreateDirectoryW((install->root + L"\\LV2").c_str(), NULL) ||
        !CreateDirectoryW(install->bundle.c_str(), NULL))
        return -1;
    if (!folder_copy_files(wide_path(VMO_LV2_BUNDLE_DIR), install->bundle))
        return -1;
    std::wstring loader = install->bundle + L"\\WebView2Loader.dll";
    // FALSE lets the copy overwrite a file of the same name.
    if (with_loader && !CopyFileW(wide_path(VMO_WV2_DOUBLE_FILE).c_str(), loader.c_str(), FALSE))
        return -1;

    // Hosts give the bundle's path with a trailing separator, as UTF-8.
    char narrow[MAX_PATH * 3];
    // A length of -1 converts the terminator too. Three bytes per UTF-16 unit are enough for any
    // character of the first plane.
    if (!WideCharToMultiByte(CP_UTF8, 0, install->bundle.c_str(), -1, narrow, MAX_PATH * 3, NULL, NULL))
        return -1;
    install->bundle_path = std::string(narrow) + "\\";

    // Loaded before the binary needs it: the binary's LoadLibrary then finds
    // this same module, which the tests steer.
    if (with_loader) {
        install->double_module = LoadLibraryW(loader.c_str());
        if (!install->double_module)
            return -1;
        wv2_double_steering_fn steering =
            (wv2_double_steering_fn)(void*)GetProcAddress(install->double_module, "wv2_double_steering");
        if (!steering)
            return -1;
        install->wv2 = steering();
        // Steering is reset before the binary loads, so nothing from an earlier test carries over.
        install->wv2->reset();
    }
    install->binary = LoadLibraryW((install->bundle + L"\\" VMO_LV2_BINARY_NAME).c_str());
    if (!install->binary)
        return -1;
    install->entry = (const LV2UI_Descriptor* (*)(uint32_t))(void*)GetProcAddress(install->binary, "lv2ui_descriptor");
    return install->entry ? 0 : -1;
}

void lv2_ui_test_uninstall(lv2_ui_test_install* install)
{
    if (install->binary)
        FreeLibrary(install->binary);
    if (install->double_module)
        FreeLibrary(install->double_module);
    folder_delete_tree(install->root);
}

static void record(lv2_ui_test_host* host, const lv2_ui_test_event& event)
{
    // Callbacks may arrive on any thread, so every access to the events goes through the lock.
    EnterCriticalSection(&host->lock);
    host->events.push_back(event);
    LeaveCriticalSection(&host->lock);
}

static void write_port(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    lv2_ui_test_host* host = (lv2_ui_test_host*)controller;
    float value = 0.0f;
    // Only a four-byte buffer is read as a float; any other size records 0, with its size and
    // format kept.
    if (size == sizeof value)
        memcpy(&value, buffer, sizeof value);
    // The last field records whether the UI called back on the host's UI thread.
    record(host, {'w', port, value, size, format, false, GetCurrentThreadId() == host->thread.thread_id});
}

static void touch_port(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
{
    lv2_ui_test_host* host = (lv2_ui_test_host*)handle;
    record(host, {'t', port, 0.0f, 0, 0, grabbed, GetCurrentThreadId() == host->thread.thread_id});
}

// Only counts calls, so a test can tell whether the UI used the decoy's touch handle.
static void decoy_touch(LV2UI_Feature_Handle handle, uint32_t, bool)
{
    lv2_ui_test_host* host = (lv2_ui_test_host*)handle;
    EnterCriticalSection(&host->lock);
    host->decoy_calls++;
    LeaveCriticalSection(&host->lock);
}

static const wchar_t decoy_class[] = L"vmo_lv2_ui_decoy";

// Runs as a job, so the window belongs to the host thread. It is created without WS_VISIBLE.
static void create_decoy(void* context)
{
    lv2_ui_test_host* host = (lv2_ui_test_host*)context;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = decoy_class;
    RegisterClassExW(&wc);
    host->decoy_window = CreateWindowExW(0, decoy_class, L"decoy", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL, NULL,
                                         GetModuleHandleW(NULL), NULL);
}

static void destroy_decoy(void* context)
{
    lv2_ui_test_host* host = (lv2_ui_test_host*)context;
    DestroyWindow(host->decoy_window);
    // Unregistering lets a later start register the class again.
    UnregisterClassW(decoy_class, GetModuleHandleW(NULL));
}

// Called only from instantiate, on the host's UI thread.
static LV2_URID map_uri(LV2_URID_Map_Handle handle, const char* uri)
{
    lv2_ui_test_host* host = (lv2_ui_test_host*)handle;
    // URIDs are index plus one, so 0 is never returned. The first URI gives 1, the same string
    // again gives 1, and the next new one gives 2.
    for (size_t i = 0; i < host->mapped.size(); ++i)
        if (host->mapped[i] == uri)
            return (LV2_URID)(i + 1);
    host->mapped.push_back(uri);
    return (LV2_URID)host->mapped.size();
}

int lv2_ui_test_host_start(lv2_ui_test_host* host)
{
    InitializeCriticalSection(&host->lock);
    host->decoy_calls = 0;
    host->decoy_window = NULL;
    // The features hold pointers into host, so the struct must not move once started.
    host->touch = {host, touch_port};
    host->decoy_touch = {host, decoy_touch};
    if (editor_host_start(&host->thread) != 0)
        return -1;
    lv2_ui_test_on_host(host, create_decoy, host);
    // The decoy window must already exist at this point, because its handle goes into a feature.
    host->parent_feature = {LV2_UI__parent, host->thread.window};
    host->decoy_parent_feature = {LV2_UI__parent, host->decoy_window};
    host->touch_feature = {LV2_UI__touch, &host->touch};
    host->decoy_touch_feature = {LV2_UI__touch, &host->decoy_touch};
    // A feature with this URI but no data. It is placed first in every list.
    host->other_feature = {"http://lv2plug.in/ns/ext/urid#map", NULL};
    host->map = {host, map_uri};
    host->map_feature = {LV2_URID__map, &host->map};
    host->options_feature = {LV2_OPTIONS__options, host->options};
    // Defaults that a test may change before open, which reads them when it builds the options.
    host->scale_factor = 1.0f;
    host->scale_type = LV2_ATOM__Float;
    return host->decoy_window ? 0 : -1;
}

void lv2_ui_test_host_stop(lv2_ui_test_host* host)
{
    lv2_ui_test_on_host(host, destroy_decoy, host);
    editor_host_stop(&host->thread);
    DeleteCriticalSection(&host->lock);
}

void lv2_ui_test_on_host(lv2_ui_test_host* host, editor_host_job job, void* context)
{
    // A 20 s limit. On timeout the process ends with code 3, because the stuck job still holds the
    // caller's stack context.
    if (!editor_host_run(&host->thread, job, context, 20000)) {
        fprintf(stderr, "FATAL: a call on the host's UI thread did not return within 20 s\n");
        fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
}

struct open_call {
    lv2_ui_test_host* host;
    const lv2_ui_test_install* install;
    LV2UI_Widget widget;
    LV2UI_Handle result;
};

static void open_job(void* context)
{
    open_call* call = (open_call*)context;
    const LV2UI_Descriptor* descriptor = call->install->entry(0);
    // The sentinel shows whether instantiate left the widget untouched.
    call->widget = (LV2UI_Widget)(intptr_t)-1;  // instantiate must always set it
    call->result = descriptor->instantiate(descriptor, VMO_LV2_PLUGIN_URI, call->install->bundle_path.c_str(),
                                           write_port, call->host, &call->widget, call->host->features);
}

LV2UI_Handle lv2_ui_test_open(lv2_ui_test_host* host, const lv2_ui_test_install* install, int features,
                              LV2UI_Widget* widget)
{
    // The decoy goes before the real feature when decoys_first is set, so a UI that takes the
    // first matching URI gets the decoy.
    int n = 0;
    host->features[n++] = &host->other_feature;
    if ((features & lv2_ui_test_parent) && (features & lv2_ui_test_decoys_first))
        host->features[n++] = &host->decoy_parent_feature;
    if (features & lv2_ui_test_parent)
        host->features[n++] = &host->parent_feature;
    if ((features & lv2_ui_test_touch) && (features & lv2_ui_test_decoys_first))
        host->features[n++] = &host->decoy_touch_feature;
    if (features & lv2_ui_test_touch)
        host->features[n++] = &host->touch_feature;
    // Either scale flag adds the options, but only lv2_ui_test_scale adds the map feature. The
    // keys are mapped here, on the calling thread.
    if (features & (lv2_ui_test_scale | lv2_ui_test_scale_without_map)) {
        LV2_URID key = map_uri(host, LV2_UI__scaleFactor);
        LV2_URID type = map_uri(host, host->scale_type);
        host->options[0] = {LV2_OPTIONS_INSTANCE, 0, key, sizeof(float), type, &host->scale_factor};
        // The all-zero entry ends the options list.
        host->options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, NULL};
        host->features[n++] = &host->options_feature;
        if (features & lv2_ui_test_scale)
            host->features[n++] = &host->map_feature;
    }
    // At most seven features plus this null terminator.
    host->features[n] = NULL;

    open_call call = {host, install, NULL, NULL};
    lv2_ui_test_on_host(host, open_job, &call);
    *widget = call.widget;
    return call.result;
}

struct ui_call {
    const lv2_ui_test_install* install;
    LV2UI_Handle ui;
    uint32_t port;
    float value;
};

static void close_job(void* context)
{
    ui_call* call = (ui_call*)context;
    // The descriptor is fetched again from entry(0) on each call.
    call->install->entry(0)->cleanup(call->ui);
}

void lv2_ui_test_close(lv2_ui_test_host* host, const lv2_ui_test_install* install, LV2UI_Handle ui)
{
    ui_call call = {install, ui, 0, 0.0f};
    lv2_ui_test_on_host(host, close_job, &call);
}

static void port_event_job(void* context)
{
    ui_call* call = (ui_call*)context;
    // Sends the four bytes of the float with format 0.
    call->install->entry(0)->port_event(call->ui, call->port, sizeof call->value, 0, &call->value);
}

void lv2_ui_test_port_event(lv2_ui_test_host* host, const lv2_ui_test_install* install, LV2UI_Handle ui,
                            uint32_t port, float value)
{
    ui_call call = {install, ui, port, value};
    lv2_ui_test_on_host(host, port_event_job, &call);
}

std::vector<lv2_ui_test_event> lv2_ui_test_events(lv2_ui_test_host* host)
{
    EnterCriticalSection(&host->lock);
    // Returns a copy, so the caller can read it while callbacks keep appending.
    std::vector<lv2_ui_test_event> copy = host->events;
    LeaveCriticalSection(&host->lock);
    return copy;
}

void lv2_ui_test_clear_events(lv2_ui_test_host* host)
{
    EnterCriticalSection(&host->lock);
    host->events.clear();
    LeaveCriticalSection(&host->lock);
}
