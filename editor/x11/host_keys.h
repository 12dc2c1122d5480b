// Keys the page does not use, handed to the host as if the page were not
// there: an X key event sent to the host's top-level window. Hosts that pass
// the keys their window gets on to the plug-in's window (suil's wrappers,
// GtkSocket) send such a key straight back; the helper drops it then, or
// the key would go round between the two for ever.
#pragma once

#include <X11/Xlib.h>

#include "key_report.h"

struct host_keys_sent {
    int type;  // KeyPress or KeyRelease; 0 for none
    unsigned keycode;
    unsigned state;
    Time time;
};

struct host_keys {
    Display* display;
    Window page;  // the helper's window
    host_keys_sent sent[16];  // the latest keys sent, any of which may come back
    unsigned next;
};

void host_keys_init(host_keys* keys, Display* display, Window page);

// Sends the reported key to the host's top-level window with the X time
// given; false when it names no key of this keyboard, or when there is no
// host window (gone, or the page is a top-level window of its own). The repeat bit has no X form: a repeat is one more press.
bool host_keys_send(host_keys* keys, const key_report* report, Time time);

// Whether a key event that reached the page is one this helper sent to the
// host, passed back; each sent key is recognised once.
bool host_keys_is_echo(host_keys* keys, const XKeyEvent* event);
