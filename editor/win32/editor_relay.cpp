/*
 * Carries a page edit from the UI thread to the host thread. relay takes the token, posts the edit
 * to the relay window and waits on relay_sem for the host's callback to finish. While
 * in_host_callback stays set, each wake-up is a value handed over by editor_set_parameter: it is
 * stored, posted to the page and acknowledged through reply_sem.
 */
#include "editor_relay.h"

#include "editor_platform.h"
#include "editor_channel.h"
#include "page_post.h"
#include "float_bits.h"

static void relay(editor* e, UINT message, uint32_t index, float value)
{
    // Closing or a failed wait drops the edit; the host never sees it.
    if (channel_take_ui(e) != 0)
        return;
    // Set before posting so that a relay window destroyed with the message still queued wakes this
    // wait.
    InterlockedExchange(&e->relay_waiting, 1);
    if (PostMessageW(e->relay_window, message, index, bits_of(value))) {
        wait_serving_sent_messages(e->relay_sem);
        // The host answered the callback with editor_set_parameter: it
        // cannot take the token we hold, so it handed its value over.
        while (e->in_host_callback) {
            // An out-of-range index is not stored, but it is still acknowledged so that the host's
            // wait ends.
            if (e->pending_index < e->page_callbacks.param_count) {
                e->page_callbacks.values[e->pending_index] = e->pending_value;
                page_post_value(e, e->pending_index, e->pending_value);
            }
            ReleaseSemaphore(e->reply_sem, 1, nullptr);
            wait_serving_sent_messages(e->relay_sem);
        }
    }
    InterlockedExchange(&e->relay_waiting, 0);
    channel_release(e);
}

void relay_begin_edit(void* user_data, uint32_t index, float value)
{
    relay((editor*)user_data, EDITOR_MSG_BEGIN_EDIT, index, value);
}

void relay_perform_edit(void* user_data, uint32_t index, float value)
{
    relay((editor*)user_data, EDITOR_MSG_PERFORM_EDIT, index, value);
}

void relay_end_edit(void* user_data, uint32_t index, float value)
{
    relay((editor*)user_data, EDITOR_MSG_END_EDIT, index, value);
}
