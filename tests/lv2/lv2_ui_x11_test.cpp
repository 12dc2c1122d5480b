// The LV2 UI on Linux with a host of our own under Xvfb: the real binary,
// the real helper program, and a stand-in page that answers each value it
// is shown with a gesture (tests/support/web/echo_page).
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>

#include "lv2_ui_x11_fixture.h"
#include "product_identity.h"
#include "x11_test_window.h"

namespace {

TEST_F(lv2_ui_x11, the_binary_offers_one_ui_with_the_idle_interface)
{
    EXPECT_STREQ(host.descriptor->URI, VMO_LV2_UI_URI);
    typedef const LV2UI_Descriptor* (*entry)(uint32_t);
    entry find = (entry)dlsym(host.binary, "lv2ui_descriptor");
    EXPECT_EQ(find(1), nullptr);
    EXPECT_EQ(host.descriptor->extension_data("urn:vmo-test:other"), nullptr);
}

// The core: the helper's window inside the parent, port events
// reaching the page, and the page's "b", "s", "e" becoming a touch grab,
// writes and a touch release on the port, in order.
TEST_F(lv2_ui_x11, the_page_sits_in_the_parent_and_its_gestures_are_framed_by_touch)
{
    LV2UI_Handle ui = open(lv2_ui_test_parent | lv2_ui_test_touch);
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(x11_test_parent_of(host.display, (Window)(uintptr_t)widget), host.parent);
    ASSERT_TRUE(idle_until_loaded(ui));
    // GTK and WebKit stay in the helper: none of it is in the host's process.
    std::string maps = file_text("/proc/self/maps");
    for (const char* library : {"libgtk", "libgdk", "libwebkit", "libjavascriptcore", "libglib"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library;

    host.events.clear();
    lv2_ui_test_port_event(&host, ui, 2, 12.5f);
    ASSERT_TRUE(lv2_ui_test_idle_until_released(&host, ui, 2));
    ASSERT_EQ(host.events.size(), 5u);
    EXPECT_EQ(host.events[0].kind, 't');
    EXPECT_TRUE(host.events[0].grabbed);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(host.events[i].kind, 'w');
        EXPECT_EQ(host.events[i].port, 2u);
        EXPECT_EQ(host.events[i].value, 12.5f);
        EXPECT_EQ(host.events[i].size, 4u);
        EXPECT_EQ(host.events[i].format, 0u);
    }
    EXPECT_EQ(host.events[4].kind, 't');
    EXPECT_EQ(host.events[4].port, 2u);
    EXPECT_FALSE(host.events[4].grabbed);

    // Port 7 carries the effect-on sense both ways: the page shows Bypass.
    for (float enabled : {1.0f, 0.0f}) {
        host.events.clear();
        lv2_ui_test_port_event(&host, ui, 7, enabled);
        ASSERT_TRUE(lv2_ui_test_idle_until_released(&host, ui, 7));
        EXPECT_EQ(writes_to(7), std::vector<float>(3, enabled));
    }

    // Ports that are no control of the page change nothing.
    host.events.clear();
    for (uint32_t port : {0u, 1u, 8u})
        lv2_ui_test_port_event(&host, ui, port, 50.0f);
    lv2_ui_test_port_event(&host, ui, 3, 40.0f);
    ASSERT_TRUE(lv2_ui_test_idle_until_released(&host, ui, 3));
    for (const lv2_ui_test_event& e : host.events)
        EXPECT_EQ(e.port, 3u);
    lv2_ui_test_close(&host, ui);
    expect_nothing_left();
}

TEST_F(lv2_ui_x11, without_touch_the_gesture_still_writes)
{
    LV2UI_Handle ui = open(lv2_ui_test_parent);
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(idle_until_loaded(ui));
    host.events.clear();
    lv2_ui_test_port_event(&host, ui, 4, 30.0f);
    ASSERT_TRUE(lv2_ui_test_idle_until(&host, ui, [&] { return writes_to(4).size() == 3; }));
    for (const lv2_ui_test_event& e : host.events)
        EXPECT_EQ(e.kind, 'w');
    lv2_ui_test_close(&host, ui);
}

TEST_F(lv2_ui_x11, without_a_parent_the_page_is_a_top_level_window)
{
    LV2UI_Handle ui = open(lv2_ui_test_touch);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(x11_test_parent_of(host.display, (Window)(uintptr_t)widget), DefaultRootWindow(host.display));
    lv2_ui_test_close(&host, ui);
    expect_nothing_left();
}

// The page's news requests reach the store below XDG_DATA_HOME.
TEST_F(lv2_ui_x11, the_page_reaches_the_news_store)
{
    LV2UI_Handle ui = open(lv2_ui_test_parent);
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(idle_until_loaded(ui));
    EXPECT_EQ(file_text(data_home / "Morvo.PHONICS" / "kesta-system"), "echo-user");
    lv2_ui_test_close(&host, ui);
}

TEST_F(lv2_ui_x11, without_a_display_or_a_helper_instantiate_fails_and_leaves_nothing)
{
    int descriptors = open_descriptor_count();
    std::string display = getenv("DISPLAY");
    unsetenv("DISPLAY");
    EXPECT_EQ(open(lv2_ui_test_parent | lv2_ui_test_touch), nullptr);
    EXPECT_EQ(widget, nullptr);
    setenv("DISPLAY", display.c_str(), 1);

    fs::remove(bundle / helper_name);
    EXPECT_EQ(open(lv2_ui_test_parent | lv2_ui_test_touch), nullptr);
    EXPECT_EQ(widget, nullptr);
    EXPECT_EQ(open_descriptor_count(), descriptors);
    EXPECT_TRUE(host.events.empty());
    expect_nothing_left();
}

TEST_F(lv2_ui_x11, fifty_rounds_of_instantiate_and_cleanup_leave_nothing_behind)
{
    // One round first: whatever the libraries set up once is not a leak.
    LV2UI_Handle ui = open(lv2_ui_test_parent | lv2_ui_test_touch);
    ASSERT_NE(ui, nullptr);
    lv2_ui_test_close(&host, ui);
    int descriptors = open_descriptor_count();

    for (int round = 0; round < 50; ++round) {
        ui = open(round % 10 ? lv2_ui_test_parent | lv2_ui_test_touch : lv2_ui_test_touch);
        ASSERT_NE(ui, nullptr) << "round " << round;
        // Some rounds run a little, so closing meets the page at every stage.
        for (int i = 0; i < round % 4; ++i)
            lv2_ui_test_idle_once(&host, ui);
        lv2_ui_test_close(&host, ui);
    }
    EXPECT_EQ(open_descriptor_count(), descriptors);
    expect_nothing_left();
}

// A helper that dies is noticed in idle; nothing blocks, no SIGPIPE ends the
// host, and cleanup still leaves nothing behind.
TEST_F(lv2_ui_x11, a_helper_killed_mid_session_leaves_the_ui_safe_to_clean_up)
{
    LV2UI_Handle ui = open(lv2_ui_test_parent | lv2_ui_test_touch);
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(idle_until_loaded(ui));
    pid_t helper = helper_pid(tmpdir.path);
    ASSERT_NE(helper, 0);
    ASSERT_EQ(kill(helper, SIGKILL), 0);
    // Reaped by the UI's idle: not even a zombie is left.
    EXPECT_TRUE(lv2_ui_test_idle_until(&host, ui, [&] {
        lv2_ui_test_port_event(&host, ui, 2, 60.0f);
        return kill(helper, 0) != 0;
    }));
    host.events.clear();
    lv2_ui_test_port_event(&host, ui, 3, 70.0f);
    lv2_ui_test_idle_once(&host, ui);
    EXPECT_TRUE(host.events.empty());
    lv2_ui_test_close(&host, ui);
    expect_nothing_left();
}

}  // namespace
