// The commands other threads send the editor's UI thread: setting a value
// and sending text, each answered through reply_sem, and the request to
// close.  The senders are the API's own functions (editor.h); the UI thread
// carries the commands out between its other messages.
#pragma once

#include <windows.h>

struct editor;

enum { editor_command_handled = 0, editor_command_quit = 1 };

// One message the UI thread took from its queue: the commands of other
// threads are carried out, anything else is dispatched.  editor_command_quit
// when the editor is to close.
int editor_ui_command(editor* e, const MSG* msg);
