/*
 * Keeps every reply, its text copied, in one function-local list until cleared.
 */
#include "news_reply_capture.h"

std::vector<captured_reply>& news_captured_replies()
{
    static std::vector<captured_reply> replies;
    return replies;
}

void news_capture_reply(void* context, const char* text)
{
    news_captured_replies().push_back({context, text});
}
