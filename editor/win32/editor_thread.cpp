#include "editor_thread.h"

#include "editor_platform.h"
#include "editor_startup.h"
#include "editor_window.h"
#include "editor_ui_command.h"
#include "webview2_control.h"

// The control is ready: parent and show the view, then let editor_create return.
static int finish_startup(editor* e, const editor_startup* startup, WPARAM ready)
{
    if (!ready || !e->controller)
        return -1;
    SetLastError(0);
    if (!SetParent(e->view_window, startup->parent) && GetLastError() != 0)
        return -1;
    if (!SetWindowPos(e->view_window, nullptr, 0, 0, 0, 0,
                      SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED))
        return -1;
    if (webview2_show(e) != 0)
        return -1;
    // Shown before the host is let go: a host that looks at the view as soon
    // as editor_create returns must find it visible.  ShowWindow answers the
    // earlier visibility, not success, so there is nothing to check.
    ShowWindow(e->view_window, SW_SHOW);
    if (!ReleaseSemaphore(e->reply_sem, 1, nullptr))
        return -1;
    return 0;
}

// 0 on a normal end (quit command, WM_QUIT), -1 when the loop failed.
// *started tells whether the start-up ended successfully on the way.
static int run_message_loop(editor* e, const editor_startup* startup, int* started)
{
    for (;;) {
        MSG msg;
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1)
            return -1;
        if (got == 0)
            return 0;
        if (msg.message == EDITOR_MSG_READY && msg.hwnd == e->view_window) {
            if (startup) {
                if (finish_startup(e, startup, msg.wParam) != 0)
                    return -1;
                startup = nullptr;
                *started = 1;
            }
            continue;
        }
        if (editor_ui_command(e, &msg) == editor_command_quit || e->ui_closing)
            return 0;
    }
}

DWORD WINAPI editor_ui_thread(void* argument)
{
    const editor_startup* startup = (const editor_startup*)argument;
    editor* e = startup->owner;
    e->ui_thread_id = GetCurrentThreadId();
    e->controller = nullptr;

    webview2_session session = {};
    int started = 0;
    int loop_failed = 1;
    int com_ready = 0;
    int class_ready = view_window_class_register(e) == 0;
    if (class_ready && view_window_create(e, startup) == 0) {
        com_ready = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
        if (com_ready && webview2_start(e, &session, startup) == 0)
            loop_failed = run_message_loop(e, startup, &started) != 0;
    }

    // Normal and failed exits are the same steps, as far as the start-up got.
    webview2_stop(e, &session);
    if (e->view_window)
        DestroyWindow(e->view_window);
    if (class_ready)
        view_window_class_unregister(e);
    if (com_ready)
        CoUninitialize();
    if (loop_failed || !started)
        e->view_window = nullptr;  // tells editor_create that the start-up failed
    ReleaseSemaphore(e->reply_sem, 1, nullptr);
    return 0;
}
