// The editor page itself at the keyboard of an X11 host (our UI test host,
// the real helper): a click on the Drive knob then arrow keys change drive
// as the host sees it, and the keys the page does not use (Space, Ctrl+Q)
// reach the host's top-level window instead.
#include "lv2_ui_x11_keyboard_fixture.h"

namespace {

// The Drive knob's centre in the 800x400 page.
const int knob_x = 112;
const int knob_y = 155;
const uint32_t drive_port = 2;

class lv2_ui_x11_page_keyboard : public lv2_ui_x11_keyboard {
protected:
    // The test's bundle holds the page of the built bundle instead of the
    // stand-in.
    void SetUp() override
    {
        lv2_ui_x11_keyboard::SetUp();
        fs::remove(bundle / "index.html");
        for (const fs::directory_entry& entry : fs::directory_iterator(VMO_LV2_BUNDLE_DIR))
            if (!fs::exists(bundle / entry.path().filename()))
                fs::create_symlink(entry.path(), bundle / entry.path().filename());
    }

    size_t drive_releases()
    {
        size_t releases = 0;
        for (const lv2_ui_test_event& e : host.events)
            releases += e.kind == 't' && e.port == drive_port && !e.grabbed;
        return releases;
    }

    // Clicks the knob and presses Up until a step arrives: the page may not
    // have loaded at the first click, and a press that comes before the
    // click's focus is the host's. Then the knob has the page's focus, and
    // what reached the host's window on the way is dropped.
    bool focus_drive_knob()
    {
        bool focused = lv2_ui_test_idle_until(&host, ui, [&] {
            x11_test_click(host.display, page, knob_x, knob_y);
            if (!idle_until_focus_is(page))
                return false;
            x11_test_type(host.display, XK_Up);
            long long retry = lv2_ui_test_now_ms() + 2000;
            while (drive_releases() == 0 && lv2_ui_test_now_ms() < retry)
                lv2_ui_test_idle_once(&host, ui);
            return drive_releases() > 0;
        });
        XSync(host.display, False);
        std::vector<XKeyEvent> before_focus;
        x11_test_take_keys(host.display, host.parent, &before_focus);
        return focused;
    }
};

TEST_F(lv2_ui_x11_page_keyboard, a_click_on_the_drive_knob_then_arrow_keys_change_drive_as_the_host_sees_it)
{
    open_page();
    ASSERT_EQ(x11_test_focus(host.display), elsewhere);
    ASSERT_TRUE(focus_drive_knob());
    EXPECT_EQ(x11_test_focus(host.display), page);
    float start = writes_to(drive_port).back();

    // Each press is one step, one gesture the host sees begin and end.
    for (size_t step = 1; step <= 5; ++step) {
        x11_test_type(host.display, step % 2 ? XK_Up : XK_Right);
        ASSERT_TRUE(lv2_ui_test_idle_until(&host, ui, [&] { return drive_releases() == step + 1; })) << step;
        EXPECT_EQ(writes_to(drive_port).back(), start + (float)step);
    }
    x11_test_type(host.display, XK_Down);
    ASSERT_TRUE(lv2_ui_test_idle_until(&host, ui, [&] { return drive_releases() == 7; }));
    EXPECT_EQ(writes_to(drive_port).back(), start + 4.0f);
    // The page kept the arrows: none reached the host's window.
    x11_test_take_keys(host.display, host.parent, &host_keys);
    EXPECT_TRUE(host_keys.empty());
}

// Keys held down repeat faster than a page may answer: twenty presses
// queued at once are twenty steps. The host shows each value it is given
// back to the page, by then several presses behind, as Ardour does; the
// page keeps stepping from its own value.
TEST_F(lv2_ui_x11_page_keyboard, twenty_arrow_presses_are_twenty_steps_while_the_host_echoes_each_late)
{
    open_page();
    ASSERT_TRUE(focus_drive_knob());
    float start = writes_to(drive_port).back();
    size_t echoed = writes_to(drive_port).size();
    size_t releases = drive_releases();
    for (int press = 0; press < 20; ++press)
        x11_test_type(host.display, XK_Up);
    ASSERT_TRUE(lv2_ui_test_idle_until(&host, ui, [&] {
        std::vector<float> writes = writes_to(drive_port);
        for (; echoed < writes.size(); ++echoed)
            lv2_ui_test_port_event(&host, ui, drive_port, writes[echoed]);
        return writes.back() == start + 20.0f && drive_releases() > releases;
    })) << writes_to(drive_port).back() - start << " steps";
    EXPECT_EQ(writes_to(drive_port).back(), start + 20.0f);
}

// Needs the page's reports of the keys it does not use ("k").
TEST_F(lv2_ui_x11_page_keyboard, space_and_ctrl_q_typed_on_the_page_reach_the_host_window)
{
    open_page();
    ASSERT_TRUE(focus_drive_knob());
    expect_space_and_ctrl_key_at_the_host(XK_q);
}

}  // namespace
