// Stands in for the editor in the news tests: every reply of the news
// handler is kept, with the context it was addressed to.
#pragma once

#include <string>
#include <vector>

struct captured_reply {
    void* to;
    std::string text;
};

// The reply function the tests hand the news handler.
void news_capture_reply(void* context, const char* text);

// Replies in the order they were sent, since the last clear().
std::vector<captured_reply>& news_captured_replies();
