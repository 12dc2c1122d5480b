// The page's "kestaV1" requests: loading and storing its sid, its news and
// each product's latest record in the news files.
#pragma once

// Sends one UTF-8 text to the page that made the request, before returning.
typedef void (*news_reply_function)(void* context, const char* text);

// The editor's message handler: text is the UTF-8 payload of one "m"
// message from the page. Performs the request it names, answers through
// reply(reply_context, ...) before returning, and ignores anything it does
// not recognise. The thread the editor dispatches page messages on.
void news_handle_message(const char* text, news_reply_function reply, void* reply_context);
