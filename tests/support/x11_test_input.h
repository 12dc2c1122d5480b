// A user at the X server's keyboard and mouse (XTest), and what the tests
// of the Linux editor's keyboard read back: the focus, and the key events
// the helper sent to a window this connection made.
#pragma once

#include <X11/Xlib.h>

#include <ostream>
#include <vector>

// Moves the pointer to (x, y) in window.
void x11_test_move_to(Display* display, Window window, int x, int y);
// Moves the pointer to (x, y) in window and clicks the first button.
void x11_test_click(Display* display, Window window, int x, int y);
// Presses and releases the key, holding the modifier keys (keysyms, 0 ends
// the list) around it.
void x11_test_type(Display* display, unsigned long keysym, const unsigned long* held = nullptr);

// The window that has the keyboard now.
Window x11_test_focus(Display* display);

// Takes the key events sent to window from the connection's queue, in order.
void x11_test_take_keys(Display* display, Window window, std::vector<XKeyEvent>* keys);

// A key event's type, keysym and state, for comparing in tests.
struct x11_test_key {
    int type;
    unsigned long keysym;
    unsigned state;
    bool operator==(const x11_test_key& other) const
    {
        return type == other.type && keysym == other.keysym && state == other.state;
    }
};
inline void PrintTo(const x11_test_key& key, std::ostream* out)
{
    *out << (key.type == KeyPress ? "press " : "release ") << XKeysymToString(key.keysym) << " state 0x" << std::hex
         << key.state << std::dec;
}
std::vector<x11_test_key> x11_test_keys_of(Display* display, const std::vector<XKeyEvent>& events);
