/*
 * Implements the view fixture: SetUp copies the built bundle into its own folder, keeps APPDATA
 * inside that folder, optionally installs the WebView2 test double, loads the installed module and
 * starts the test host's user-interface thread. Every controller and view call then goes through
 * on_host, which runs a function on that thread and ends the process if it does not come back in
 * 20 seconds. Controllers made by new_controller are kept in a list so TearDown can release any
 * the test still holds. TearDown then checks the double's counters, stops the host, checks the
 * handler's count, unloads the module and deletes the folder, in that order, since each step needs
 * the ones before it done.
 */
#include "view_fixture.h"

#include <stdio.h>
#include <string.h>

#include "editor_platform.h"
#include "param_table.h"
#include "vst3_view.h"

ParamID id_of(int index)
{
    return param_table[index].vst3_id;
}

// The float's raw bits go out in hex so the page side gets the exact value with no decimal
// rounding: kind 'b', index 0 and 75.0f give "b 0 42960000".
std::wstring edit_message(char kind, uint32_t index, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    // The longest text is one char, two spaces, up to eight hex digits for the index and eight for
    // the bits, so 32 wide chars are enough.
    wchar_t text[32];
    swprintf(text, 32, L"%c %x %08x", (wchar_t)kind, (unsigned)index, (unsigned)bits);
    return text;
}

static std::wstring wide_of(const std::string& s)
{
    // A first call with no buffer returns the length including the terminator, so the string is
    // sized one less; a failed call returns 0 and gives an empty string.
    int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, NULL, 0);
    std::wstring out((size_t)(n > 0 ? n - 1 : 0), L'\0');
    if (n > 1)
        MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &out[0], n);
    return out;
}

void vst3_view_test::SetUp()
{
    // The bundle path comes as narrow text and is converted with the ANSI code page before the
    // install call.
    recording_handler_init(handler, 0);
    // The bundle as the build assembled it, copied where a user would put it.
    // Under a folder whose name no code page holds, as a user's may be.
    ASSERT_TRUE(vst3_install_bundle(wide_of(bundle_module_path()), L"vst3-view-\u00e9\u4e2d\u0416", install));
    ASSERT_TRUE(CreateDirectoryW((install.root + L"\\appdata").c_str(), NULL));
    // The news store writes below APPDATA: keep it inside the test's folder.
    SetEnvironmentVariableW(L"APPDATA", (install.root + L"\\appdata").c_str());
    // A subclass that returns false from loader_at_start runs without the double, and wv2 stays
    // null, so TearDown skips its checks.
    if (loader_at_start())
        install_loader();

    // The module is loaded from the installed copy, so it finds the double beside it rather than
    // any other loader.
    ASSERT_TRUE(vst3_test_module_load(module, install.module_file));
    factory = module.factory;
    ASSERT_EQ(editor_host_start(&host), 0);
    // The handler is told the host thread's id, the thread that makes every controller call.
    handler.host_thread_id = host.thread_id;
}

void vst3_view_test::install_loader()
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(NULL, exe, MAX_PATH);
    // The double is taken from the test executable's folder and copied next to the installed
    // module under the loader's file name.
    ASSERT_TRUE(vst3_install_loader(install, folder_of(exe) + L"\\WebView2Loader.dll"));
    // The same file the module will load, so the same loaded double.
    double_module = LoadLibraryW((install.module_folder + L"\\WebView2Loader.dll").c_str());
    ASSERT_TRUE(double_module != NULL);
    wv2_double_steering_fn steering =
        (wv2_double_steering_fn)(void*)GetProcAddress(double_module, "wv2_double_steering");
    ASSERT_TRUE(steering != NULL);
    wv2 = steering();
    // Called before SetUp loads the module, so the counts TearDown reads start with this test.
    wv2->reset();
}

void vst3_view_test::TearDown()
{
    for (IEditController* c : controllers)
        release(c);
    controllers.clear();
    if (wv2 != nullptr) {
        // Checked after the leftover controllers are released, so only objects this test failed to
        // free are counted.
        EXPECT_EQ(wv2->unexpected_calls(), 0) << wv2->last_unexpected_call();
        EXPECT_EQ(wv2->live_objects(), 0);
        EXPECT_EQ(wv2->client_references(), 0);
    }
    // Stopped only after every on_host call, since release needs the host thread.
    editor_host_stop(&host);
    // One count remains once every controller that was given the handler has let it go.
    EXPECT_EQ(handler.ref_count, 1);
    // The module is unloaded before the test's own load of the double is freed, and the folder is
    // deleted last, after nothing has its files open.
    vst3_test_module_unload(module);
    if (double_module != NULL)
        FreeLibrary(double_module);
    SetEnvironmentVariableW(L"APPDATA", NULL);
    folder_delete_tree(install.root);
}

static void run_function(void* context)
{
    (*(const std::function<void()>*)context)();
}

void vst3_view_test::on_host(const std::function<void()>& f)
{
    if (!editor_host_run(&host, run_function, (void*)&f, 20000)) {
        fprintf(stderr, "FATAL: a call on the host thread did not return within 20 s\n");
        fflush(stderr);
        // Ending the process skips TearDown, whose calls would need the stuck host thread.
        TerminateProcess(GetCurrentProcess(), 3);
    }
}

IEditController* vst3_view_test::new_controller()
{
    IEditController* c = nullptr;
    on_host([&] {
        // A null controller is not initialized or added to the list, so new_controller returns
        // null and TearDown has nothing to release.
        c = create_controller(factory);
        if (c == nullptr)
            return;
        c->vtbl->initialize(c, nullptr);
        c->vtbl->setComponentHandler(c, &handler.face);
    });
    if (c != nullptr)
        controllers.push_back(c);
    return c;
}

IPlugView* vst3_view_test::create_view(IEditController* c)
{
    IPlugView* v = nullptr;
    // Views are asked for by the name "editor"; the lifecycle tests show a differently cased name
    // gives null.
    on_host([&] { v = c->vtbl->createView(c, "editor"); });
    return v;
}

tresult vst3_view_test::attach(IPlugView* v, HWND parent)
{
    tresult r = -1;
    // With no parent given, the view goes into the host's own window.
    on_host([&] { r = v->vtbl->attached(v, parent != nullptr ? parent : host.window, "HWND"); });
    return r;
}

void vst3_view_test::remove(IPlugView* v)
{
    on_host([&] { v->vtbl->removed(v); });
}

void vst3_view_test::release(IPlugView* v)
{
    on_host([&] { v->vtbl->release(v); });
}

void vst3_view_test::release(IEditController* c)
{
    on_host([&] {
        c->vtbl->terminate(c);
        c->vtbl->release(c);
    });
    // Removed from the list so TearDown does not release the same controller twice.
    for (size_t i = 0; i < controllers.size(); ++i) {
        if (controllers[i] == c) {
            controllers.erase(controllers.begin() + (long)i);
            break;
        }
    }
}

tresult vst3_view_test::set_normalized(IEditController* c, ParamID id, ParamValue value)
{
    tresult r = -1;
    on_host([&] { r = c->vtbl->setParamNormalized(c, id, value); });
    return r;
}

// Looked up in the view's record: a host never needs the window, a test does.
HWND vst3_view_test::view_window_of(IPlugView* v)
{
    // The host's view pointer is cast to the module's view record; the editor pointer is null
    // while the view is detached, giving NULL here.
    editor* e = ((vst3_view*)v)->editor;
    return e != nullptr ? e->view_window : NULL;
}

int vst3_view_test::double_view_of(IPlugView* v)
{
    HWND window = view_window_of(v);
    // -1 when the view has no window, otherwise the double's index of the page it shows.
    return window != NULL ? wv2->find_view(window) : -1;
}

std::vector<std::wstring> vst3_view_test::sent(int double_view)
{
    std::vector<std::wstring> out;
    int count = wv2->sent_count(double_view);
    for (int i = 0; i < count; ++i) {
        std::vector<wchar_t> text(4096);
        // A message longer than the 4096-wide-char buffer makes sent_text return its full length,
        // so the buffer grows to that length plus one and the text is read again: a 5000-char
        // message is read with a 5001-char buffer.
        int length = wv2->sent_text(double_view, i, text.data(), (int)text.size());
        if (length >= (int)text.size()) {
            text.resize((size_t)length + 1);
            wv2->sent_text(double_view, i, text.data(), (int)text.size());
        }
        out.push_back(text.data());
    }
    return out;
}
