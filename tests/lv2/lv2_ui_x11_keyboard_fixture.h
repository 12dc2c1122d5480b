// The keyboard tests' host: our UI test host under Xvfb, with the host's
// other window, where the keyboard is before the page is clicked, a little
// apart from the page; the user is the X server's XTest keyboard and mouse.
#pragma once

#include <X11/keysym.h>

#include "lv2_ui_x11_fixture.h"
#include "x11_test_input.h"
#include "x11_test_window.h"

class lv2_ui_x11_keyboard : public lv2_ui_x11 {
protected:
    Window elsewhere = 0;
    Window page = 0;
    LV2UI_Handle ui = nullptr;
    std::vector<XKeyEvent> host_keys;  // what the host's top-level window got

    void SetUp() override
    {
        lv2_ui_x11::SetUp();
        elsewhere = x11_test_parent_window(host.display, 100, 100);
        XMoveWindow(host.display, elsewhere, 1000, 700);
        XSetInputFocus(host.display, elsewhere, RevertToPointerRoot, CurrentTime);
        XSync(host.display, False);
    }

    void TearDown() override
    {
        if (ui)
            lv2_ui_test_close(&host, ui);
        XDestroyWindow(host.display, elsewhere);
        lv2_ui_x11::TearDown();
    }

    void open_page()
    {
        ui = open(lv2_ui_test_parent | lv2_ui_test_touch);
        ASSERT_NE(ui, nullptr);
        page = (Window)(uintptr_t)widget;
    }

    bool idle_until_focus_is(Window window)
    {
        return lv2_ui_test_idle_until(&host, ui, [&] { return x11_test_focus(host.display) == window; });
    }

    // Idles until the host's top-level window has got count keys in all.
    bool idle_until_host_keys(size_t count)
    {
        return lv2_ui_test_idle_until(&host, ui, [&] {
            x11_test_take_keys(host.display, host.parent, &host_keys);
            return host_keys.size() >= count;
        });
    }

    // Types Space, then letter with Ctrl held, on the page; the host's
    // top-level window gets each key as the user typed it.
    void expect_space_and_ctrl_key_at_the_host(unsigned long letter)
    {
        const unsigned long control[] = {XK_Control_L, 0};
        x11_test_type(host.display, XK_space);
        x11_test_type(host.display, letter, control);
        EXPECT_TRUE(idle_until_host_keys(6));
        std::vector<x11_test_key> expected = {
            {KeyPress, XK_space, 0},          {KeyRelease, XK_space, 0},
            {KeyPress, XK_Control_L, 0},      {KeyPress, letter, ControlMask},
            {KeyRelease, letter, ControlMask}, {KeyRelease, XK_Control_L, ControlMask},
        };
        EXPECT_EQ(x11_test_keys_of(host.display, host_keys), expected);
    }

    // A key sent to the page's window as a host passes keys on: it reaches
    // the page after every event the server had queued for the helper.
    void pass_to_page(XKeyEvent key)
    {
        key.window = page;
        XSendEvent(host.display, page, False, NoEventMask, (XEvent*)&key);
        XFlush(host.display);
    }

    XKeyEvent key_event(int type, unsigned long keysym)
    {
        XKeyEvent key = {};
        key.type = type;
        key.display = host.display;
        key.root = DefaultRootWindow(host.display);
        key.time = 77;
        key.keycode = XKeysymToKeycode(host.display, keysym);
        key.same_screen = True;
        return key;
    }
};
