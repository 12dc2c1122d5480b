// Windows of a real X server standing in for a host's, for the helper's
// keyboard files: a top-level window, the window the host gives the
// plug-in, and the helper's window inside it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "key_report.h"
#include "x11_test_input.h"
#include "x11_test_window.h"

class host_windows_x11 : public ::testing::Test {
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
