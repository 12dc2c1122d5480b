#include "host_keys.h"

#include <cstring>

#include <X11/keysym.h>

#include "host_window.h"

// The core modifier bits (Shift, Lock, Control, Mod1 to Mod5); toolkits
// that pass a key on may add bits of their own above them.
static const unsigned core_modifiers = 0xff;

void host_keys_init(host_keys* keys, Display* display, Window page)
{
    memset(keys, 0, sizeof *keys);
    keys->display = display;
    keys->page = page;
}

// The modifier bit that the key with keysym sets on this server: Alt and
// Super live on whichever of Mod1 to Mod5 the keyboard map puts them.
static unsigned modifier_mask_of(Display* display, unsigned long keysym, unsigned fallback)
{
    KeyCode keycode = XKeysymToKeycode(display, keysym);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return fallback;
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && !mask && keycode; ++modifier)
        for (int i = 0; i < map->max_keypermod; ++i)
            if (map->modifiermap[modifier * map->max_keypermod + i] == keycode)
                mask = 1u << modifier;
    XFreeModifiermap(map);
    return mask ? mask : fallback;
}

// The bit a modifier key sets by itself, 0 for other keys.
static unsigned own_modifier(unsigned long keysym, unsigned alt, unsigned super)
{
    switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
        return ShiftMask;
    case XK_Control_L:
    case XK_Control_R:
        return ControlMask;
    case XK_Alt_L:
    case XK_Alt_R:
        return alt;
    case XK_Super_L:
    case XK_Super_R:
        return super;
    default:
        return 0;
    }
}

bool host_keys_send(host_keys* keys, const key_report* report, Time time)
{
    unsigned long keysym = key_report_keysym(report);
    KeyCode keycode = keysym != NoSymbol ? XKeysymToKeycode(keys->display, keysym) : 0;
    if (!keycode)
        return false;
    // A page in a top-level window of its own has no host window to pass to.
    Window target = host_window_top_level(keys->display, keys->page);
    if (target == None || target == keys->page)
        return false;

    unsigned alt = modifier_mask_of(keys->display, XK_Alt_L, Mod1Mask);
    unsigned super = modifier_mask_of(keys->display, XK_Super_L, Mod4Mask);
    unsigned state = 0;
    if (report->modifiers & key_report_shift)
        state |= ShiftMask;
    if (report->modifiers & key_report_ctrl)
        state |= ControlMask;
    if (report->modifiers & key_report_alt)
        state |= alt;
    if (report->modifiers & key_report_meta)
        state |= super;
    // A browser counts a modifier key as held in its own press and not in
    // its release; X gives the state before the event.
    unsigned own = own_modifier(keysym, alt, super);
    state = report->press ? state & ~own : state | own;

    XEvent event;
    memset(&event, 0, sizeof event);
    event.xkey.type = report->press ? KeyPress : KeyRelease;
    event.xkey.display = keys->display;
    event.xkey.window = target;
    event.xkey.root = DefaultRootWindow(keys->display);
    event.xkey.subwindow = None;
    event.xkey.time = time;
    event.xkey.state = state;
    event.xkey.keycode = keycode;
    event.xkey.same_screen = True;
    // No event mask: the window's owner gets it whatever it selected.
    if (!XSendEvent(keys->display, target, False, NoEventMask, &event))
        return false;
    XFlush(keys->display);

    keys->sent[keys->next] = {event.xkey.type, keycode, state, time};
    keys->next = (keys->next + 1) % (sizeof keys->sent / sizeof keys->sent[0]);
    return true;
}

bool host_keys_is_echo(host_keys* keys, const XKeyEvent* event)
{
    if (!event->send_event)
        return false;
    for (host_keys_sent& sent : keys->sent)
        if (sent.type == event->type && sent.keycode == event->keycode && sent.time == event->time &&
            sent.state == (event->state & core_modifiers)) {
            sent.type = 0;
            return true;
        }
    return false;
}
