// The one thing each platform's transport gives the shared page protocol:
// the way a message reaches the page.  Windows (win32/editor_transport.cpp)
// posts it to the WebView2 control; Linux (x11/editor_transport.cpp) queues
// it on the helper's socket.
#pragma once

struct editor;

// Windows: UI thread.  Linux: host thread.  Never blocks.  Hands prefix
// (ASCII) followed by text (valid UTF-8) to the page as one message; without
// a page to take it, the message is dropped.
void editor_transport_send(editor* e, const char* prefix, const char* text);
