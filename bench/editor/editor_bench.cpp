// The editor under Wine with the WebView2 test double (indicative figures
// only): the time from editor_create to a ready control, and the round trip
// of one page edit to the host's callback and back to the page.
#include <algorithm>
#include <stdio.h>
#include <string>
#include <vector>

#include "editor_platform.h"
#include "editor_host.h"
#include "webview2_double.h"

// Shared state handed to every editor callback as user_data. folder holds the program's folder in
// UTF-8, e is set by create_job and read by on_perform, and wv2 is the steering table of the
// WebView2 test double.
struct bench_world {
    std::string folder;
    editor* e;
    const wv2_double_api* wv2;
};

// Serves both folder slots of the callbacks. The pointer stays valid as long as the world and its
// string live.
static const char* folder_of(void* user_data)
{
    return ((bench_world*)user_data)->folder.c_str();
}

// Fills the two callback slots that need no work, so only on_perform does anything while edits are
// timed.
static void on_edit(void*, uint32_t, float)
{
}

// The host echoes the change back, as a VST3 host's setParamNormalized does.
static void on_perform(void* user_data, uint32_t index, float value)
{
    editor_set_parameter(((bench_world*)user_data)->e, index, value);
}

// Carries the world and parent window into create_job through editor_host_run, and brings back the
// time editor_create took.
struct create_call {
    bench_world* world;
    HWND parent;
    double seconds;
};

// Divides the performance counter by its frequency. Only differences between two calls mean
// anything.
static double now_seconds(void)
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return (double)count.QuadPart / (double)frequency.QuadPart;
}

// Runs on the host's thread. Only editor_create is timed, and the result goes into the world so
// that on_perform and destroy_job reach this editor; main checks it for NULL.
static void create_job(void* context)
{
    create_call* call = (create_call*)context;
    editor_callbacks callbacks = {call->world, folder_of, folder_of, on_edit, on_perform, on_edit};
    double start = now_seconds();
    call->world->e = editor_create(1, call->parent, &callbacks, NULL, 800, 400, 6);
    call->seconds = now_seconds() - start;
}

// The context here is the editor itself, not a create_call.
static void destroy_job(void* context)
{
    editor_destroy((editor*)context);
}

// Sorts in place and picks by index. With 100 runs the median is element 50 and the 90% figure is
// element 90; with 2000 runs they are elements 1000 and 1800.
static void report(const char* what, std::vector<double>& seconds)
{
    std::sort(seconds.begin(), seconds.end());
    printf("%-34s median %8.1f us   min %8.1f us   90%% %8.1f us   (%zu runs)\n", what,
           seconds[seconds.size() / 2] * 1e6, seconds.front() * 1e6, seconds[seconds.size() * 9 / 10] * 1e6,
           seconds.size());
}

int main()
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(NULL, exe, MAX_PATH);
    *wcsrchr(exe, L'\\') = 0;
    // exe now holds only the program's folder. It is converted to UTF-8 for the folder callbacks.
    char folder[MAX_PATH];
    WideCharToMultiByte(CP_UTF8, 0, exe, -1, folder, MAX_PATH, NULL, NULL);
    std::wstring index = std::wstring(exe) + L"\\index.html";
    // Creates an empty index.html beside the program, truncating any earlier one. The handle is
    // closed at once, and the file is deleted at the end of main.
    HANDLE page = CreateFileW(index.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    CloseHandle(page);

    HMODULE loader = LoadLibraryW((std::wstring(exe) + L"\\WebView2Loader.dll").c_str());
    if (!loader) {
        fprintf(stderr, "editor_bench: the WebView2 test double is not beside the program\n");
        return 1;
    }
    // The steering table comes from the double's own export.
    bench_world world = {folder, NULL, ((wv2_double_steering_fn)(void*)GetProcAddress(loader, "wv2_double_steering"))()};
    editor_host host;
    if (editor_host_start(&host) != 0)
        return 1;

    std::vector<double> opening;
    // Each run creates the editor, records the time, destroys the editor and resets the double
    // before the next run.
    for (int run = 0; run < 100; ++run) {
        create_call call = {&world, host.window, 0.0};
        editor_host_run(&host, create_job, &call, INFINITE);
        if (!world.e)
            return 1;
        opening.push_back(call.seconds);
        editor_host_run(&host, destroy_job, world.e, INFINITE);
        world.wv2->reset();
    }
    report("editor_create to ready", opening);

    create_call call = {&world, host.window, 0.0};
    editor_host_run(&host, create_job, &call, INFINITE);
    // Maps the editor's view window to the double's view index that deliver_string and sent_count
    // take.
    int view = world.wv2->find_view(world.e->view_window);
    std::vector<double> round_trips;
    for (int run = 0; run < 2000; ++run) {
        wchar_t edit[32];
        // Each edit differs by run: run 5 gives "s 0 42000005".
        swprintf(edit, 32, L"s 0 %08x", 0x42000000u + (unsigned)run);
        double start = now_seconds();
        world.wv2->deliver_string(view, edit);  // returns once the echo is on its way to the page
        round_trips.push_back(now_seconds() - start);
    }
    // Each edit should come back as one echo through on_perform and editor_set_parameter. A
    // shortfall is only reported.
    if (world.wv2->sent_count(view) != 2000)
        fprintf(stderr, "editor_bench: %d echoes reached the page, not 2000\n", world.wv2->sent_count(view));
    report("page edit to host and back", round_trips);
    // The editor is destroyed on the host's thread before the host stops, and the loader is freed
    // before the page is deleted.
    editor_host_run(&host, destroy_job, world.e, INFINITE);

    editor_host_stop(&host);
    FreeLibrary(loader);
    DeleteFileW(index.c_str());
    return 0;
}
