// The editor through the VST3 module, as a host drives it, under Wine with
// the WebView2 test double (indicative figures only): attached to the page
// ready, and a page edit to the component handler, the host's echo through
// setParamNormalized and back to the page.  Each is set beside the same
// exchange with the editor alone, measured in the same run.
#include <algorithm>
#include <stdio.h>
#include <string>
#include <vector>

#include "editor_platform.h"
#include "editor_host.h"
#include "vst3_install.h"
#include "vst3_interfaces.h"
#include "webview2_double.h"

static double now_seconds(void)
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return (double)count.QuadPart / (double)frequency.QuadPart;
}

// Takes its vector by value, so the caller's samples stay unsorted. The median is the element at
// size / 2.
static double median(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// Also works on a copy. The last figure is this median over baseline: a median of 300 us against a
// baseline of 200 us prints 1.50x.
static void report(const char* what, std::vector<double> seconds, double baseline)
{
    std::sort(seconds.begin(), seconds.end());
    double m = seconds[seconds.size() / 2];
    printf("%-40s median %8.1f us   min %8.1f us   90%% %8.1f us   %5.2fx the editor alone (%zu runs)\n", what,
           m * 1e6, seconds.front() * 1e6, seconds[seconds.size() * 9 / 10] * 1e6, m / baseline, seconds.size());
}

// Turns any callable into the void* callback that editor_host_run takes. The captureless lambda
// becomes a plain function pointer and casts the context back to F; the context is the address of
// on_host's own copy f.
template <class F>
static void on_host(editor_host& host, F f)
{
    editor_host_run(&host, [](void* c) { (*(F*)c)(); }, &f, INFINITE);
}

// The baseline: the editor alone, with a host that echoes each edit.
struct plain_world {
    // folder is read by both folder callbacks, and e is read by plain_echo.
    std::string folder;
    editor* e;
};

static const char* plain_folder(void* user_data)
{
    return ((plain_world*)user_data)->folder.c_str();
}

static void plain_edit(void*, uint32_t, float)
{
}

// Echoes each edit straight back into the plain editor, in the way handler_perform does through
// the controller.
static void plain_echo(void* user_data, uint32_t index, float value)
{
    editor_set_parameter(((plain_world*)user_data)->e, index, value);
}

// The VST3 host's side: a component handler that echoes each edit to the
// controller, as hosts do.
struct echo_handler {
    // face comes first, so the IComponentHandler pointer the controller passes back can be cast to
    // echo_handler in handler_perform.
    IComponentHandler face;
    IEditController* controller;
};

// Answers no interface for every id and clears obj.
static tresult handler_query(IComponentHandler*, const TUID, void** obj)
{
    *obj = nullptr;
    return kNoInterface;
}

// Fills both reference-count slots. The handler lives on main's stack, so the count is a constant
// 1.
static uint32_t handler_count(IComponentHandler*)
{
    return 1;
}

static tresult handler_edge(IComponentHandler*, ParamID)
{
    return kResultOk;
}

// Passes the same id and value to the controller's setParamNormalized, closing the loop from page
// to handler and back to the page.
static tresult handler_perform(IComponentHandler* self, ParamID id, ParamValue value)
{
    IEditController* c = ((echo_handler*)self)->controller;
    return c->vtbl->setParamNormalized(c, id, value);
}

static tresult handler_restart(IComponentHandler*, int32_t)
{
    return kResultOk;
}

// The order must match the vtable's layout: query, the two count slots, edge, perform, edge,
// restart.
static const IComponentHandlerVtbl echo_handler_table = {
    handler_query, handler_count, handler_count, handler_edge, handler_perform, handler_edge, handler_restart,
};

// The same edit strings as the plain loop, so both loops send identical text.
static std::wstring page_edit(int run)
{
    wchar_t edit[32];
    swprintf(edit, 32, L"s 0 %08x", 0x42000000u + (unsigned)run);
    return edit;
}

int main()
{
    // The build gives a path with forward slashes, and this turns them into backslashes.
    std::wstring built_module = VST3_MODULE_FILE;
    std::replace(built_module.begin(), built_module.end(), L'/', L'\\');
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(NULL, exe, MAX_PATH);
    vst3_install install;
    // Installs the bundle and copies the test double beside it. Either failure gives the same
    // message.
    if (!vst3_install_bundle(built_module, L"vst3-bench", install) ||
        !vst3_install_loader(install, folder_of(exe) + L"\\WebView2Loader.dll")) {
        fprintf(stderr, "vst3_view_bench: cannot install the bundle from %ls\n", built_module.c_str());
        return 1;
    }
    // Loads the double's copy beside the installed module, not the copy beside the program.
    HMODULE loader = LoadLibraryW((install.module_folder + L"\\WebView2Loader.dll").c_str());
    const wv2_double_api* wv2 = ((wv2_double_steering_fn)(void*)GetProcAddress(loader, "wv2_double_steering"))();
    char module_path[MAX_PATH];
    // Converted to the ANSI code page because LoadLibraryA takes the path.
    WideCharToMultiByte(CP_ACP, 0, install.module_file.c_str(), -1, module_path, MAX_PATH, NULL, NULL);
    HMODULE module = LoadLibraryA(module_path);
    typedef IPluginFactory* (*get_plugin_factory_fn)();
    // GetPluginFactory is looked up only if the module loaded, so one check covers both failures.
    get_plugin_factory_fn get_factory =
        module ? (get_plugin_factory_fn)(void*)GetProcAddress(module, "GetPluginFactory") : NULL;
    if (!get_factory) {
        fprintf(stderr, "vst3_view_bench: cannot load %s\n", module_path);
        return 1;
    }
    IPluginFactory* factory = get_factory();
    editor_host host;
    if (editor_host_start(&host) != 0)
        return 1;

    // Opening: the editor alone, then through the view.
    char folder[MAX_PATH];
    // The plain editor is pointed at the installed module's folder.
    WideCharToMultiByte(CP_UTF8, 0, install.module_folder.c_str(), -1, folder, MAX_PATH, NULL, NULL);
    plain_world plain = {folder, NULL};
    editor_callbacks callbacks = {&plain, plain_folder, plain_folder, plain_edit, plain_echo, plain_edit};
    std::vector<double> plain_opening, view_opening;
    // Each run creates, times and destroys the plain editor inside one host job. The destroy falls
    // outside the timing.
    for (int run = 0; run < 100; ++run) {
        on_host(host, [&] {
            double start = now_seconds();
            plain.e = editor_create(1, host.window, &callbacks, NULL, 800, 400, 6);
            plain_opening.push_back(now_seconds() - start);
            editor_destroy(plain.e);
        });
        wv2->reset();
    }

    // The controller's class, as a host finds it: the factory's second class.
    PClassInfo controller_class = {};
    // The class index is 1, the second class.
    factory->vtbl->getClassInfo(factory, 1, &controller_class);
    IEditController* controller = nullptr;
    factory->vtbl->createInstance(factory, controller_class.cid, iid_IEditController.bytes, (void**)&controller);
    // The handler keeps the controller so that its echoes reach it.
    echo_handler handler = {{&echo_handler_table}, controller};
    // The controller is initialized and given its handler on the host's thread before any view is
    // created.
    on_host(host, [&] {
        controller->vtbl->initialize(controller, nullptr);
        controller->vtbl->setComponentHandler(controller, &handler.face);
    });
    // Only attached is timed. createView, removed and release fall outside the timing.
    for (int run = 0; run < 100; ++run) {
        on_host(host, [&] {
            IPlugView* view = controller->vtbl->createView(controller, "editor");
            double start = now_seconds();
            tresult attached = view->vtbl->attached(view, host.window, "HWND");
            view_opening.push_back(now_seconds() - start);
            if (attached != kResultOk)
                fprintf(stderr, "vst3_view_bench: attached failed\n");
            view->vtbl->removed(view);
            view->vtbl->release(view);
        });
        wv2->reset();
    }
    // Both reports use the plain median as the baseline, so the first one prints about 1.00x.
    double plain_open = median(plain_opening);
    report("editor_create to ready (editor alone)", plain_opening, plain_open);
    report("attached to page ready (VST3 view)", view_opening, plain_open);

    // Round trips: a page edit, the host's echo, the value back on the page.
    const int edits = 2000;
    std::vector<double> plain_trips, view_trips;
    // One plain editor serves all 2000 edits. Its page index comes from find_view.
    on_host(host, [&] { plain.e = editor_create(1, host.window, &callbacks, NULL, 800, 400, 6); });
    int page = wv2->find_view(plain.e->view_window);
    for (int run = 0; run < edits; ++run) {
        std::wstring edit = page_edit(run);
        double start = now_seconds();
        wv2->deliver_string(page, edit.c_str());
        plain_trips.push_back(now_seconds() - start);
    }
    if (wv2->sent_count(page) != edits)
        fprintf(stderr, "vst3_view_bench: %d echoes reached the plain page, not %d\n", wv2->sent_count(page), edits);
    // The plain editor is destroyed and the double reset before the view is attached.
    on_host(host, [&] { editor_destroy(plain.e); });
    wv2->reset();

    IPlugView* view = nullptr;
    on_host(host, [&] {
        view = controller->vtbl->createView(controller, "editor");
        view->vtbl->attached(view, host.window, "HWND");
    });
    // The view's page is taken as the last view the double knows of. If the reset leaves none,
    // view_count is 1 and page is 0.
    page = wv2->view_count() - 1;
    for (int run = 0; run < edits; ++run) {
        std::wstring edit = page_edit(run);
        double start = now_seconds();
        wv2->deliver_string(page, edit.c_str());  // returns once the echo is on its way to the page
        view_trips.push_back(now_seconds() - start);
    }
    // The six values of attached, then one echo per edit.
    if (wv2->sent_count(page) != 6 + edits)
        fprintf(stderr, "vst3_view_bench: %d messages reached the page, not %d\n", wv2->sent_count(page), 6 + edits);
    // The plain round trip is the baseline for both round-trip reports.
    double plain_trip = median(plain_trips);
    report("page edit and echo (editor alone)", plain_trips, plain_trip);
    report("page edit to handler and back (VST3)", view_trips, plain_trip);

    // The view is released first, then the controller is terminated and released, all on the
    // host's thread. Only then do the host stop, the module and the loader go, and the install
    // tree get deleted.
    on_host(host, [&] {
        view->vtbl->release(view);
        controller->vtbl->terminate(controller);
        controller->vtbl->release(controller);
    });
    editor_host_stop(&host);
    FreeLibrary(module);
    FreeLibrary(loader);
    folder_delete_tree(install.root);
    return 0;
}
