// The helper's view of the host's windows, and the keys it hands the host.
#include "host_windows_fixture.h"

#include <X11/keysym.h>

#include "host_keys.h"

namespace {

using host_keys_x11 = host_windows_x11;

TEST_F(host_keys_x11, reported_keys_reach_the_top_level_window_with_their_modifiers_in_order)
{
    host_keys keys;
    host_keys_init(&keys, display, page);
    const char* reports[] = {
        "k d 20 0 Space", "k u 20 0 Space",  // Space
        "k d 11 2 ControlLeft", "k d 53 2 KeyS", "k u 53 2 KeyS", "k u 11 0 ControlLeft",  // Ctrl+S
        "k d 12 4 AltLeft", "k d 73 14 F4",  // Alt and a repeated F4
        "k d 51 b KeyQ",  // Shift, Ctrl and Meta with Q
    };
    for (const char* text : reports) {
        key_report parsed = report(text);
        EXPECT_TRUE(host_keys_send(&keys, &parsed, 1234)) << text;
    }
    std::vector<x11_test_key> expected = {
        {KeyPress, XK_space, 0},
        {KeyRelease, XK_space, 0},
        {KeyPress, XK_Control_L, 0},  // X gives the state before the key
        {KeyPress, XK_s, ControlMask},
        {KeyRelease, XK_s, ControlMask},
        {KeyRelease, XK_Control_L, ControlMask},
        {KeyPress, XK_Alt_L, 0},
        {KeyPress, XK_F4, Mod1Mask},
        {KeyPress, XK_q, ShiftMask | ControlMask | Mod4Mask},
    };
    std::vector<XKeyEvent> got = keys_sent_to(top);
    EXPECT_EQ(x11_test_keys_of(display, got), expected);
    for (const XKeyEvent& event : got) {
        EXPECT_EQ(event.window, top);
        EXPECT_EQ(event.time, 1234u);
        EXPECT_TRUE(event.send_event);
    }
    EXPECT_TRUE(keys_sent_to(parent).empty());
    EXPECT_TRUE(keys_sent_to(page).empty());
}

TEST_F(host_keys_x11, a_key_naming_nothing_or_a_host_that_is_gone_sends_nothing)
{
    host_keys keys;
    host_keys_init(&keys, display, page);
    key_report unknown = report("k d e5 0 ");
    EXPECT_FALSE(host_keys_send(&keys, &unknown, 0));
    EXPECT_TRUE(keys_sent_to(top).empty());

    // A page in a top-level window of its own would only send to itself.
    key_report space = report("k d 20 0 Space");
    host_keys own;
    host_keys_init(&own, display, top);
    EXPECT_FALSE(host_keys_send(&own, &space, 0));
    EXPECT_TRUE(keys_sent_to(top).empty());

    XDestroyWindow(display, top);
    XSync(display, False);
    EXPECT_FALSE(host_keys_send(&keys, &space, 0));
    top = x11_test_parent_window(display, 10, 10);  // for TearDown
}

// A host that passes its keys on to the plug-in's window sends ours back:
// each is known once, by its key, modifiers and time, whatever bits of its
// own the host's toolkit adds above the core modifiers.
TEST_F(host_keys_x11, a_key_sent_to_the_host_is_known_once_when_it_comes_back)
{
    host_keys keys;
    host_keys_init(&keys, display, page);
    key_report press = report("k d 53 2 KeyS");
    ASSERT_TRUE(host_keys_send(&keys, &press, 5000));
    std::vector<XKeyEvent> sent = keys_sent_to(top);
    ASSERT_EQ(sent.size(), 1u);
    XKeyEvent back = sent[0];
    back.window = page;

    XKeyEvent other_time = back, other_key = back, other_type = back, real = back, with_toolkit_bits = back;
    other_time.time = 5001;
    other_key.keycode = keycode(XK_a);
    other_type.type = KeyRelease;
    real.send_event = False;
    with_toolkit_bits.state |= 1u << 26;
    for (XKeyEvent* event : {&other_time, &other_key, &other_type, &real})
        EXPECT_FALSE(host_keys_is_echo(&keys, event));
    EXPECT_TRUE(host_keys_is_echo(&keys, &with_toolkit_bits));
    EXPECT_FALSE(host_keys_is_echo(&keys, &back)) << "known twice";
}

}  // namespace
