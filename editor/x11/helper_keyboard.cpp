/*
 * Routes the keyboard between the page and the host for the helper's window. A click on the view
 * takes the keyboard for the page and the pointer leaving the window gives it back, both through
 * page_focus and inside an X error trap. Key events on the window only record their time, which
 * becomes the time of each key the page passes on to the host. An X event filter on the helper's
 * own window removes the synthetic key events that host_keys recognizes as ones it sent.
 */
#include "helper_keyboard.h"

#include <gdk/gdkx.h>

#include "host_keys.h"
#include "key_report.h"
#include "page_focus.h"

struct helper_keyboard {
    GdkDisplay* display;
    page_focus focus;
    host_keys keys;
    // Zero until the window sees its first key, since g_new0 clears the struct.
    guint32 last_key_time;  // of the latest key the page got; its report follows it
};

// GDK ends the program on an X error it was not told to expect: the host's
// windows may go at any moment, so every call on them is trapped.
static void trap_push(helper_keyboard* keyboard)
{
    gdk_x11_display_error_trap_push(keyboard->display);
}

static void trap_pop(helper_keyboard* keyboard)
{
    gdk_x11_display_error_trap_pop_ignored(keyboard->display);
}

static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data)
{
    helper_keyboard* keyboard = (helper_keyboard*)data;
    trap_push(keyboard);
    page_focus_take(&keyboard->focus, event->time);
    trap_pop(keyboard);
    // FALSE lets the press go on to the view's own handler, so the page still gets the click.
    return FALSE;
}

static gboolean on_leave(GtkWidget*, GdkEventCrossing* event, gpointer data)
{
    helper_keyboard* keyboard = (helper_keyboard*)data;
    // An inferior crossing means the pointer moved into a child window and is still inside, so the
    // keyboard stays with the page.
    if (event->detail == GDK_NOTIFY_INFERIOR)
        return FALSE;
    trap_push(keyboard);
    page_focus_give_back(&keyboard->focus, event->time);
    trap_pop(keyboard);
    return FALSE;
}

static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data)
{
    ((helper_keyboard*)data)->last_key_time = event->time;
    return FALSE;
}

static GdkFilterReturn drop_echoes(GdkXEvent* native, GdkEvent*, gpointer data)
{
    helper_keyboard* keyboard = (helper_keyboard*)data;
    XEvent* event = (XEvent*)native;
    // host_keys_is_echo matches only sent events whose type, keycode, time and core modifiers
    // equal an entry it recorded, and clears that entry.
    if ((event->type == KeyPress || event->type == KeyRelease) && host_keys_is_echo(&keyboard->keys, &event->xkey))
        return GDK_FILTER_REMOVE;
    return GDK_FILTER_CONTINUE;
}

helper_keyboard* helper_keyboard_attach(GtkWidget* window, GtkWidget* view)
{
    helper_keyboard* keyboard = g_new0(helper_keyboard, 1);
    keyboard->display = gtk_widget_get_display(window);
    GdkWindow* own = gtk_widget_get_window(window);
    Display* display = GDK_DISPLAY_XDISPLAY(keyboard->display);
    page_focus_init(&keyboard->focus, display, GDK_WINDOW_XID(own));
    host_keys_init(&keyboard->keys, display, GDK_WINDOW_XID(own));
    gdk_window_add_filter(own, drop_echoes, keyboard);
    gtk_widget_add_events(window, GDK_LEAVE_NOTIFY_MASK);
    // Before the view's own handler, which keeps the press.
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), keyboard);
    g_signal_connect(window, "leave-notify-event", G_CALLBACK(on_leave), keyboard);
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), keyboard);
    g_signal_connect(window, "key-release-event", G_CALLBACK(on_key), keyboard);
    return keyboard;
}

bool helper_keyboard_take_message(helper_keyboard* keyboard, const char* text)
{
    // Only "k" alone or "k " followed by text is a key report; "kx" goes on as an ordinary
    // message.
    if (text[0] != 'k' || (text[1] != ' ' && text[1] != 0))
        return false;
    key_report report;
    // A report is consumed even when keyboard is null or parsing fails: true is returned either
    // way.
    if (keyboard && key_report_parse(text, &report)) {
        trap_push(keyboard);
        host_keys_send(&keyboard->keys, &report, keyboard->last_key_time);
        trap_pop(keyboard);
    }
    return true;
}

void helper_keyboard_free(helper_keyboard* keyboard)
{
    g_free(keyboard);
}
