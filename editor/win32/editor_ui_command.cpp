// The UI thread's side of the commands other threads send it
// (editor_commands.cpp): each is carried out between the thread's other
// messages and answered through reply_sem.
#include "editor_ui_command.h"

#include "editor_platform.h"
#include "float_bits.h"
#include "page_post.h"

int editor_ui_command(editor* e, const MSG* msg)
{
    if (msg->hwnd == e->view_window && msg->hwnd) {
        switch (msg->message) {
        case EDITOR_MSG_QUIT:
            return editor_command_quit;
        case EDITOR_MSG_SET_PARAMETER:
            if ((uint32_t)msg->wParam < e->page_callbacks.param_count) {
                float value = float_of((uint32_t)msg->lParam);
                e->page_callbacks.values[msg->wParam] = value;
                page_post_value(e, (uint32_t)msg->wParam, value);
            }
            ReleaseSemaphore(e->reply_sem, 1, nullptr);
            return editor_command_handled;
        case EDITOR_MSG_SEND_TEXT:
            page_post_text(e, (const char*)msg->lParam);
            ReleaseSemaphore(e->reply_sem, 1, nullptr);
            return editor_command_handled;
        }
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return editor_command_handled;
}
