// The helper's side of the keyboard: a click on the page gives it the
// keyboard, the pointer leaving gives it back (page_focus.h), and the keys
// the page reports it does not use ("k" messages) go to the host's
// top-level window instead of the plug-in. All of it runs on the helper's
// GTK thread; the calls on the X server wait only for its answers.
#pragma once

#include <gtk/gtk.h>

struct helper_keyboard;

// Watches the helper's window and its web view, once the window is realized.
helper_keyboard* helper_keyboard_attach(GtkWidget* window, GtkWidget* view);

// Whether text is the page's report of a key it does not use; such a
// message is carried out here and goes no further.
bool helper_keyboard_take_message(helper_keyboard* keyboard, const char* text);

// Once the window is destroyed, and its signals with it.
void helper_keyboard_free(helper_keyboard* keyboard);
