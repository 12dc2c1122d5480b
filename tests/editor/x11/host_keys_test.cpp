// The helper's view of the host's windows, and the keys it hands the host,
// against windows of a real X server standing in for a host's: a top-level
// window, the window the host gives the plug-in, and the helper's inside it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <vector>

#include "host_keys.h"
#include "host_window.h"
#include "x11_test_input.h"
#include "x11_test_window.h"

namespace {

class host_keys_x11 : public ::testing::Test {
protected:
    Display* display = nullptr;
    Window top = 0;     // the host's top-level window
    Window parent = 0;  // the window the host gives the plug-in
    Window page = 0;    // the helper's window

    void SetUp() override
    {
        display = x11_test_open();
        ASSERT_NE(display, nullptr) << "no X display";
        top = x11_test_parent_window(display, 400, 300);
        parent = x11_test_child_window(display, top, 300, 200);
        page = x11_test_child_window(display, parent, 300, 200);
    }

    void TearDown() override
    {
        XDestroyWindow(display, top);
        XCloseDisplay(display);
    }

    void set_property(Window window, const char* name)
    {
        Atom atom = XInternAtom(display, name, False);
        long data[2] = {0, 1};
        XChangeProperty(display, window, atom, atom, 32, PropModeReplace, (unsigned char*)data, 2);
        XSync(display, False);
    }

    // The key events sent to window so far: a sent event goes to the
    // window's owner, this connection, whatever it selected.
    std::vector<XKeyEvent> keys_sent_to(Window window)
    {
        std::vector<XKeyEvent> keys;
        x11_test_take_keys(display, window, &keys);
        return keys;
    }

    key_report report(const char* text)
    {
        key_report parsed = {};
        EXPECT_TRUE(key_report_parse(text, &parsed)) << text;
        return parsed;
    }

    unsigned keycode(unsigned long keysym)
    {
        return XKeysymToKeycode(display, keysym);
    }
};

TEST_F(host_keys_x11, the_top_level_is_the_highest_window_a_window_manager_manages_else_the_child_of_the_root)
{
    EXPECT_EQ(host_window_top_level(display, page), top);
    EXPECT_EQ(host_window_top_level(display, top), top);
    // Under a window manager the child of the root is its frame; the host's
    // own window below it carries WM_STATE.
    Window frame = x11_test_parent_window(display, 500, 400);
    XReparentWindow(display, top, frame, 0, 20);
    set_property(top, "WM_STATE");
    EXPECT_EQ(host_window_top_level(display, page), top);
    XDestroyWindow(display, frame);
    XSync(display, False);
    EXPECT_EQ(host_window_top_level(display, page), None);
    top = x11_test_parent_window(display, 10, 10);  // for TearDown
}

TEST_F(host_keys_x11, the_xembed_embedder_is_the_parent_of_the_nearest_xembed_client)
{
    EXPECT_EQ(host_window_xembed_embedder(display, page), None);
    set_property(parent, "_XEMBED_INFO");
    EXPECT_EQ(host_window_xembed_embedder(display, page), top);
}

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

    XDestroyWindow(display, top);
    XSync(display, False);
    key_report space = report("k d 20 0 Space");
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
