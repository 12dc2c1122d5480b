// The LV2 UI as a Windows LV2 host meets it: the binary loaded from an
// installed bundle with the WebView2 test double as its loader, the UI
// instantiated on the host's UI thread, page edits arriving as port writes
// and touch gestures, port events arriving on the page.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <lv2/atom/atom.h>
#include <lv2/ui/ui.h>

#include "process_counts.h"
#include "lv2_ui_test_host.h"
#include "page_keys.h"
#include "product_identity.h"
#include "webview2_runtime_install.h"

namespace {

static uint32_t bits_of(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A message as the page posts it: "b", "s" or "e", the index, the value's bits.
static std::wstring page_edit(char kind, uint32_t index, float value)
{
    wchar_t text[48];
    swprintf(text, 48, L"%c %x %08x", kind, (unsigned)index, (unsigned)bits_of(value));
    return text;
}

// A value message as the page receives it.
static std::wstring page_value(uint32_t index, float value)
{
    wchar_t text[48];
    swprintf(text, 48, L"s %08x %08x", (unsigned)index, (unsigned)bits_of(value));
    return text;
}

class lv2_ui_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(lv2_ui_test_install_bundle(&install, with_loader()), 0);
        ASSERT_EQ(lv2_ui_test_host_start(&host), 0);
        // The news store writes below APPDATA: keep it inside the install.
        SetEnvironmentVariableW(L"APPDATA", (install.root + L"\\appdata").c_str());
        CreateDirectoryW((install.root + L"\\appdata").c_str(), NULL);
    }

    void TearDown() override
    {
        if (install.wv2) {
            EXPECT_EQ(install.wv2->unexpected_calls(), 0) << install.wv2->last_unexpected_call();
        }
        lv2_ui_test_host_stop(&host);
        lv2_ui_test_uninstall(&install);
    }

    // 0: the bundle alone, as a user installs it on a machine with the runtime.
    virtual int with_loader() { return 1; }

    LV2UI_Handle open(int features)
    {
        return lv2_ui_test_open(&host, &install, features, &widget);
    }

    void close(LV2UI_Handle ui)
    {
        lv2_ui_test_close(&host, &install, ui);
    }

    int view() const
    {
        return install.wv2->find_view((HWND)widget);
    }

    void page_sends(const std::wstring& text)
    {
        EXPECT_EQ(install.wv2->deliver_string(view(), text.c_str()), S_OK) << text.c_str();
    }

    std::vector<std::wstring> page_received()
    {
        std::vector<std::wstring> out;
        int count = install.wv2->sent_count(view());
        for (int i = 0; i < count; ++i) {
            wchar_t text[4096];
            install.wv2->sent_text(view(), i, text, 4096);
            out.push_back(text);
        }
        return out;
    }

    // No window, thread, handle, placeholder, user-data folder or object of
    // the double more than before.
    void expect_nothing_left_since(const process_counts& before)
    {
        process_counts after = process_counts_now();
        EXPECT_EQ(after.windows, before.windows);
        EXPECT_EQ(after.threads, before.threads);
        EXPECT_EQ(after.handles, before.handles);
        EXPECT_EQ(after.placeholders, before.placeholders);
        EXPECT_EQ(after.user_data_folders, before.user_data_folders);
        EXPECT_EQ(install.wv2->live_objects(), 0);
        EXPECT_EQ(install.wv2->client_references(), 0);
    }

    lv2_ui_test_install install;
    lv2_ui_test_host host;
    LV2UI_Widget widget = NULL;
};

static void expect_write(const lv2_ui_test_event& e, uint32_t port, float value)
{
    EXPECT_EQ(e.kind, 'w');
    EXPECT_EQ(e.port, port);
    EXPECT_EQ(bits_of(e.value), bits_of(value)) << e.value << " instead of " << value;
    EXPECT_EQ(e.size, 4u);
    EXPECT_EQ(e.format, 0u);
    EXPECT_TRUE(e.on_host_thread);
}

static void expect_touch(const lv2_ui_test_event& e, uint32_t port, bool grabbed)
{
    EXPECT_EQ(e.kind, 't');
    EXPECT_EQ(e.port, port);
    EXPECT_EQ(e.grabbed, grabbed);
    EXPECT_TRUE(e.on_host_thread);
}

TEST_F(lv2_ui_test, the_binary_offers_one_ui_with_the_idle_interface)
{
    const LV2UI_Descriptor* d = install.entry(0);
    ASSERT_TRUE(d != NULL);
    EXPECT_STREQ(d->URI, VMO_LV2_UI_URI);
    EXPECT_STRNE(d->URI, VMO_LV2_PLUGIN_URI);
    EXPECT_TRUE(install.entry(1) == NULL);
    EXPECT_TRUE(d->extension_data(LV2_UI__showInterface) == NULL);
    EXPECT_TRUE(d->extension_data(LV2_UI__resize) == NULL);

    const LV2UI_Idle_Interface* idle = (const LV2UI_Idle_Interface*)d->extension_data(LV2_UI__idleInterface);
    ASSERT_TRUE(idle != NULL);
    LV2UI_Handle ui = open(lv2_ui_test_parent);
    ASSERT_TRUE(ui != NULL);
    EXPECT_EQ(idle->idle(ui), 0);
    close(ui);
}

TEST_F(lv2_ui_test, with_a_parent_the_editor_is_a_child_of_that_window)
{
    LV2UI_Handle ui = open(lv2_ui_test_parent | lv2_ui_test_touch);
    ASSERT_TRUE(ui != NULL);
    // The widget is the editor's view window: the one holding the page's control.
    ASSERT_GE(view(), 0);
    EXPECT_TRUE(GetAncestor((HWND)widget, GA_PARENT) == host.thread.window);
    EXPECT_EQ(GetWindowLongPtrW((HWND)widget, GWL_STYLE) & WS_CAPTION, 0);
    // The page is the bundle's own, found through the path the host gave.
    EXPECT_EQ(std::wstring(install.wv2->view(view())->navigated), install.bundle + L"\\index.html");
    close(ui);
    EXPECT_TRUE(FindWindowExW(host.thread.window, NULL, NULL, NULL) == NULL);
}

TEST_F(lv2_ui_test, without_a_parent_the_editor_is_a_top_level_window)
{
    LV2UI_Handle ui = open(lv2_ui_test_touch);
    ASSERT_TRUE(ui != NULL);
    ASSERT_GE(view(), 0);
    EXPECT_TRUE(GetAncestor((HWND)widget, GA_PARENT) == GetDesktopWindow());
    EXPECT_EQ(GetWindowLongPtrW((HWND)widget, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(IsWindowVisible((HWND)widget));
    close(ui);
    EXPECT_FALSE(IsWindow((HWND)widget));
}

TEST_F(lv2_ui_test, the_editor_opens_at_the_hosts_scale_factor)
{
    struct scale_case {
        const char* what;
        int features;
        float scale;
        const char* type;
        int width, height;
    };
    // Without a usable scale from the host, the monitor's: 96 dots per inch here.
    const scale_case cases[] = {
        {"one and a half", lv2_ui_test_scale, 1.5f, LV2_ATOM__Float, 1200, 600},
        {"two", lv2_ui_test_scale, 2.0f, LV2_ATOM__Float, 1600, 800},
        {"no options", 0, 1.5f, LV2_ATOM__Float, 800, 400},
        {"no map to name the option", lv2_ui_test_scale_without_map, 1.5f, LV2_ATOM__Float, 800, 400},
        {"a value that is not a float", lv2_ui_test_scale, 1.5f, LV2_ATOM__Int, 800, 400},
        {"a scale no screen has", lv2_ui_test_scale, 40.0f, LV2_ATOM__Float, 800, 400},
    };
    for (const scale_case& c : cases) {
        SCOPED_TRACE(c.what);
        host.scale_factor = c.scale;
        host.scale_type = c.type;
        LV2UI_Handle ui = open(lv2_ui_test_parent | c.features);
        ASSERT_TRUE(ui != NULL);
        RECT client = {};
        EXPECT_TRUE(GetClientRect((HWND)widget, &client));
        EXPECT_EQ(client.right, c.width);
        EXPECT_EQ(client.bottom, c.height);
        const wv2_double_view* v = install.wv2->view(view());
        EXPECT_EQ(v->bounds.right - v->bounds.left, c.width);
        EXPECT_EQ(v->bounds.bottom - v->bounds.top, c.height);
        close(ui);
    }
}

TEST_F(lv2_ui_test, a_later_feature_replaces_an_earlier_one_of_the_same_uri)
{
    LV2UI_Handle ui = open(lv2_ui_test_parent | lv2_ui_test_touch | lv2_ui_test_decoys_first);
    ASSERT_TRUE(ui != NULL);
    EXPECT_TRUE(GetAncestor((HWND)widget, GA_PARENT) == host.thread.window);
    EXPECT_TRUE(FindWindowExW(host.decoy_window, NULL, NULL, NULL) == NULL);
    page_sends(page_edit('b', 1, 20.0f));
    page_sends(page_edit('e', 1, 25.0f));
    std::vector<lv2_ui_test_event> events = lv2_ui_test_events(&host);
    ASSERT_EQ(events.size(), 4u);
    expect_touch(events[0], 3, true);
    expect_touch(events[3], 3, false);
    EXPECT_EQ(host.decoy_calls, 0);
    close(ui);
}

TEST_F(lv2_ui_test, a_drag_on_drive_is_one_touch_gesture_around_its_writes)
{
    for (bool touch : {true, false}) {
        SCOPED_TRACE(touch ? "with ui:touch" : "without ui:touch");
        lv2_ui_test_clear_events(&host);
        LV2UI_Handle ui = open(lv2_ui_test_parent | (touch ? lv2_ui_test_touch : 0));
        ASSERT_TRUE(ui != NULL);
        page_sends(page_edit('b', 0, 30.0f));
        page_sends(page_edit('s', 0, 40.0f));
        page_sends(page_edit('s', 0, 50.0f));
        page_sends(page_edit('e', 0, 60.0f));
        std::vector<lv2_ui_test_event> events = lv2_ui_test_events(&host);
        size_t first_write = touch ? 1 : 0;
        ASSERT_EQ(events.size(), touch ? 6u : 4u);
        if (touch) {
            expect_touch(events.front(), 2, true);
            expect_touch(events.back(), 2, false);
        }
        const float written[] = {30.0f, 40.0f, 50.0f, 60.0f};
        for (size_t i = 0; i < 4; ++i)
            expect_write(events[first_write + i], 2, written[i]);
        close(ui);
    }
}

TEST_F(lv2_ui_test, page_values_become_port_values)
{
    struct edit_case {
        const char* what;
        uint32_t index;
        float page;
        int port;  // -1: nothing is written
        float port_value;
    };
    const edit_case cases[] = {
        {"Bypass on turns the effect off", 5, 1.0f, 7, 0.0f},
        {"Bypass off turns the effect on", 5, 0.0f, 7, 1.0f},
        {"Volume above its range", 4, 250.0f, 6, 200.0f},
        {"Volume inside its range", 4, 150.0f, 6, 150.0f},
        {"Drive below its range", 0, -3.0f, 2, 0.0f},
        {"Drive above its range", 0, 101.0f, 2, 100.0f},
        {"Tone", 1, 12.5f, 3, 12.5f},
        {"Heat", 2, 77.0f, 4, 77.0f},
        {"Mix", 3, 0.0f, 5, 0.0f},
        {"an index past the last parameter", 6, 10.0f, -1, 0.0f},
        {"a far index", 0x7fffffff, 10.0f, -1, 0.0f},
    };
    LV2UI_Handle ui = open(lv2_ui_test_parent | lv2_ui_test_touch);
    ASSERT_TRUE(ui != NULL);
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.what);
        lv2_ui_test_clear_events(&host);
        page_sends(page_edit('s', c.index, c.page));
        std::vector<lv2_ui_test_event> events = lv2_ui_test_events(&host);
        if (c.port < 0) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        expect_write(events[0], (uint32_t)c.port, c.port_value);
    }
    close(ui);
}

TEST_F(lv2_ui_test, keys_the_page_leaves_reach_the_parent_window_and_typed_values_do_not)
{
    LV2UI_Handle ui = open(lv2_ui_test_parent | lv2_ui_test_touch);
    ASSERT_TRUE(ui != NULL);
    expect_space_and_ctrl_s_reach(&host.thread, [&](const wchar_t* text) { page_sends(text); });
    // "75" typed into Drive's value field: the page sends the value alone.
    lv2_ui_test_clear_events(&host);
    page_sends(page_edit('b', 0, 75.0f));
    page_sends(page_edit('e', 0, 75.0f));
    std::vector<lv2_ui_test_event> events = lv2_ui_test_events(&host);
    ASSERT_EQ(events.size(), 4u);  // touch, write, write, touch
    expect_write(events[1], 2, 75.0f);
    expect_write(events[2], 2, 75.0f);
    EXPECT_EQ(host_keys_taken(&host.thread), std::vector<editor_host_key>());
    close(ui);
}

TEST_F(lv2_ui_test, port_events_show_on_the_page)
{
    struct event_case {
        const char* what;
        uint32_t port;
        float value;
        int index;  // -1: the page receives nothing
        float page;
    };
    const event_case cases[] = {
        {"effect on shows Bypass off", 7, 1.0f, 5, 0.0f},
        {"effect off shows Bypass on", 7, 0.0f, 5, 1.0f},
        {"Drive", 2, 42.0f, 0, 42.0f},
        {"Volume above its range", 6, 250.0f, 4, 200.0f},
        {"Mix below its range", 5, -1.0f, 3, 0.0f},
        {"the audio input", 0, 1.0f, -1, 0.0f},
        {"the audio output", 1, 1.0f, -1, 0.0f},
        {"a port past the last", 8, 1.0f, -1, 0.0f},
    };
    LV2UI_Handle ui = open(lv2_ui_test_parent | lv2_ui_test_touch);
    ASSERT_TRUE(ui != NULL);
    for (const event_case& c : cases) {
        SCOPED_TRACE(c.what);
        install.wv2->clear_sent(view());
        lv2_ui_test_port_event(&host, &install, ui, c.port, c.value);
        std::vector<std::wstring> received = page_received();
        if (c.index < 0) {
            EXPECT_TRUE(received.empty());
            continue;
        }
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0], page_value((uint32_t)c.index, c.page));
    }
    // A host reaction is no edit: nothing was written back.
    EXPECT_TRUE(lv2_ui_test_events(&host).empty());
    close(ui);
}

TEST_F(lv2_ui_test, the_page_reaches_the_news_store)
{
    LV2UI_Handle ui = open(lv2_ui_test_parent);
    ASSERT_TRUE(ui != NULL);
    page_sends(L"m kestaV1 newSid lv2-user");
    page_sends(L"m kestaV1 init vellomarquin");
    std::vector<std::wstring> received = page_received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0], L"m kestaV1 initSid lv2-user");
    EXPECT_EQ(received.back(), L"m kestaV1 initDone ");
    close(ui);
}

TEST_F(lv2_ui_test, instantiate_fails_cleanly_when_the_editor_cannot_start)
{
    // A bundle installed without the loader, on a machine without a runtime;
    // one failed search first: what the system sets up once is not a leak.
    runtime_registry_scope registry;
    ASSERT_TRUE(runtime_registry_begin(registry));
    lv2_ui_test_install bare;
    EXPECT_EQ(lv2_ui_test_install_bundle(&bare, 0), 0);
    EXPECT_TRUE(lv2_ui_test_open(&host, &bare, lv2_ui_test_parent, &widget) == NULL);
    process_counts before = process_counts_now();

    install.wv2->fail_at(wv2_fail_controller_completed);
    EXPECT_TRUE(open(lv2_ui_test_parent | lv2_ui_test_touch) == NULL);
    EXPECT_TRUE(widget == NULL);
    install.wv2->fail_at(wv2_fail_nothing);

    EXPECT_TRUE(lv2_ui_test_open(&host, &bare, lv2_ui_test_parent, &widget) == NULL);
    EXPECT_TRUE(widget == NULL);

    expect_nothing_left_since(before);
    EXPECT_TRUE(FindWindowExW(host.thread.window, NULL, NULL, NULL) == NULL);
    EXPECT_TRUE(lv2_ui_test_events(&host).empty());
    lv2_ui_test_uninstall(&bare);
}

TEST_F(lv2_ui_test, a_hundred_rounds_of_instantiate_and_cleanup_leave_nothing_behind)
{
    // One round first: whatever the system sets up once is not a leak.
    LV2UI_Handle ui = open(lv2_ui_test_parent | lv2_ui_test_touch);
    ASSERT_TRUE(ui != NULL);
    close(ui);
    process_counts before = process_counts_now();

    for (int round = 0; round < 100; ++round) {
        // Hosts give a parent; a few rounds go without. (Under Wine without a
        // window manager a top-level window takes seconds to map and unmap.)
        ui = open(round % 25 ? lv2_ui_test_parent | lv2_ui_test_touch : lv2_ui_test_touch);
        ASSERT_TRUE(ui != NULL) << "round " << round;
        close(ui);
    }

    expect_nothing_left_since(before);
}

// The bundle alone, no loader beside the binary: the editor finds the
// runtime Windows has installed (the test double, installed and registered
// as the runtime's updater does, machine-wide in the Beta channel).
class lv2_ui_with_installed_runtime : public lv2_ui_test {
protected:
    int with_loader() override { return 0; }

    void SetUp() override
    {
        lv2_ui_test::SetUp();
        ASSERT_TRUE(runtime_registry_begin(registry));
        runtime_folder = runtime_install(install.root + L"\\runtime", L"121.0.2277.83",
                                         wide_of(VMO_WV2_RUNTIME_DOUBLE_FILE));
        ASSERT_FALSE(runtime_folder.empty());
        ASSERT_TRUE(runtime_register(registry, channel_beta, hive_machine, runtime_folder));
    }

    static std::wstring wide_of(const char* path)
    {
        std::wstring out;
        for (const char* c = path; *c; ++c)
            out.push_back(*c == '/' ? L'\\' : (wchar_t)(unsigned char)*c);
        return out;
    }

    // Once the editor has loaded the runtime: a reference of the test's own,
    // so that it can be steered and looked at after the editor let it go.
    void take_runtime()
    {
        std::wstring library = runtime_library(runtime_folder);
        ASSERT_TRUE(GetModuleHandleW(library.c_str()) != NULL);
        install.double_module = LoadLibraryW(library.c_str());
        ASSERT_TRUE(install.double_module != NULL);
        wv2_double_steering_fn steering =
            (wv2_double_steering_fn)(void*)GetProcAddress(install.double_module, "wv2_double_steering");
        wv2_runtime_double_fn runtime_state =
            (wv2_runtime_double_fn)(void*)GetProcAddress(install.double_module, "wv2_runtime_double");
        ASSERT_TRUE(steering != NULL && runtime_state != NULL);
        install.wv2 = steering();
        runtime = runtime_state();
    }

    runtime_registry_scope registry;  // ends with the fixture
    std::wstring runtime_folder;
    wv2_runtime_double_state* runtime = nullptr;
};

TEST_F(lv2_ui_with_installed_runtime, the_editor_opens_takes_values_and_edits_and_closing_leaves_nothing)
{
    // Counted over the second round: the first leaves what the system keeps for good.
    process_counts before = {};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1)
            before = process_counts_now();
        lv2_ui_test_clear_events(&host);
        LV2UI_Handle ui = open(lv2_ui_test_parent | lv2_ui_test_touch);
        ASSERT_TRUE(ui != NULL);
        EXPECT_EQ(GetAncestor((HWND)widget, GA_PARENT), host.thread.window);
        if (round == 0)
            take_runtime();
        EXPECT_EQ(runtime->calls, round + 1);
        EXPECT_EQ(runtime->runtime_type, 0);
        EXPECT_EQ(runtime->check_running_instance, 1);

        // The host's first values reach the page.
        const float ports[6] = {10.0f, 20.0f, 30.0f, 40.0f, 150.0f, 1.0f};
        for (uint32_t i = 0; i < 6; ++i)
            lv2_ui_test_port_event(&host, &install, ui, i + 2, ports[i]);
        std::vector<std::wstring> received = page_received();
        ASSERT_EQ(received.size(), 6u);
        for (uint32_t i = 0; i < 5; ++i)
            EXPECT_EQ(received[i], page_value(i, ports[i]));
        EXPECT_EQ(received[5], page_value(5, 0.0f));  // effect on: Bypass off

        // A drag of Heat: one touch gesture around its writes, on the host's thread.
        page_sends(page_edit('b', 2, 31.0f));
        page_sends(page_edit('s', 2, 35.0f));
        page_sends(page_edit('e', 2, 40.0f));
        std::vector<lv2_ui_test_event> events = lv2_ui_test_events(&host);
        ASSERT_EQ(events.size(), 5u);
        expect_touch(events[0], 4, true);
        expect_write(events[1], 4, 31.0f);
        expect_write(events[2], 4, 35.0f);
        expect_write(events[3], 4, 40.0f);
        expect_touch(events[4], 4, false);

        LONG asked = runtime->unload_asked;
        close(ui);
        // The last editor gone, the editor offered the runtime back.
        EXPECT_EQ(runtime->unload_asked, asked + 1);
    }
    expect_nothing_left_since(before);
}

}  // namespace
