// What the page sends: "b", "s" and "e" edits with an index and a value's bit
// pattern in hexadecimal, "g" for every value, "m " followed by text for the
// message handler, "k " and a key the page leaves to the host (page_key.h).
// Anything else is ignored.
#pragma once

struct editor;
struct editor_page_callbacks;

// Windows: the UI thread, from the WebView2 control's message event.  Linux:
// the host thread, from editor_idle.  text is the page message in UTF-8.
void page_dispatch(editor* e, const editor_page_callbacks* page, const char* text);
