// Opening and closing an editor, on the host thread.
#include <cstdlib>

#include "editor_platform.h"
#include "editor_channel.h"
#include "editor_relay.h"
#include "editor_startup.h"
#include "editor_thread.h"
#include "host_keys.h"
#include "editor_window.h"
#include "user_data_folder.h"
#include "webview2_loader.h"
#include "webview2_runtime.h"

// Everything the host thread made, in reverse order of creation; also what
// is left of a failed editor_create.
static void free_host_side(editor* e)
{
    if (e->channel_sem)
        CloseHandle(e->channel_sem);
    if (e->relay_sem)
        CloseHandle(e->relay_sem);
    relay_window_destroy(e);
    free(e->page_callbacks.values);
    if (e->reply_sem)
        CloseHandle(e->reply_sem);
    if (e->loader)
        FreeLibrary(e->loader);
    if (e->holds_runtime)
        webview2_runtime_release();
    free(e);
}

// The thread's end, not only its last signal: once this returns, none of our
// code runs on it any more and the module may be unloaded.
static void wait_for_ui_thread(editor* e)
{
    if (!e->ui_thread)
        return;
    wait_serving_sent_messages(e->ui_thread);
    CloseHandle(e->ui_thread);
    e->ui_thread = nullptr;
}

editor* editor_create(uint8_t is_child, void* parent_window, const editor_callbacks* callbacks,
                      editor_message_handler handler, int width, int height, uint32_t param_count)
{
    HWND parent = (HWND)parent_window;
    if (!callbacks || !callbacks->get_binary_dir || !callbacks->get_resources_dir)
        return nullptr;
    // A loader beside the module comes first; without one, the runtime Windows has installed.
    HMODULE loader = nullptr;
    create_environment_with_options_fn create_environment = nullptr;
    uint8_t holds_runtime = 0;
    if (webview2_loader_open(callbacks->get_binary_dir(callbacks->user_data), &loader, &create_environment) != 0) {
        if (webview2_runtime_acquire(&create_environment) != 0)
            return nullptr;
        holds_runtime = 1;
    }
    wchar_t* page_path = webview2_page_path(callbacks->get_resources_dir(callbacks->user_data));
    editor* e = page_path ? (editor*)calloc(1, sizeof(editor)) : nullptr;
    if (!e) {
        free(page_path);
        if (loader)
            FreeLibrary(loader);
        if (holds_runtime)
            webview2_runtime_release();
        return nullptr;
    }
    e->loader = loader;
    e->holds_runtime = holds_runtime;
    e->host_thread_id = GetCurrentThreadId();
    e->reply_sem = CreateSemaphoreW(nullptr, 0, 1, nullptr);

    e->callbacks = *callbacks;
    e->page_callbacks.user_data = e;
    e->page_callbacks.begin_edit = relay_begin_edit;
    e->page_callbacks.perform_edit = relay_perform_edit;
    e->page_callbacks.end_edit = relay_end_edit;
    e->page_callbacks.message_handler = handler;
    e->page_callbacks.param_count = param_count;
    e->page_callbacks.values = (float*)calloc(param_count ? param_count : 1, sizeof(float));
    e->page_callbacks.host_key = host_key_post;
    e->host_window = is_child ? parent : nullptr;

    int reserved = -1;
    if (e->reply_sem && e->page_callbacks.values) {
        // What earlier editors could not delete (their browser had not let
        // go of it in time, or the host ended first) goes now.
        user_data_folder_sweep();
        reserved = user_data_folder_reserve(&e->user_data);
    }
    if (reserved == 0 && relay_window_create(e, is_child, parent) == 0) {
        e->relay_sem = CreateSemaphoreW(nullptr, 0, 1, nullptr);
        e->channel_sem = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    }
    if (e->relay_sem && e->channel_sem) {
        editor_startup startup = {e, is_child, parent, width, height, create_environment, page_path};
        DWORD thread_id = 0;
        e->ui_thread = CreateThread(nullptr, 0, editor_ui_thread, &startup, 0, &thread_id);
        if (e->ui_thread) {
            e->ui_thread_id = thread_id;
            if (wait_serving_sent_messages(e->reply_sem) != 0 || !e->view_window) {
                // A failed start-up ends the thread; a failed wait must still see it end.
                PostThreadMessageW(thread_id, WM_QUIT, 0, 0);
                wait_for_ui_thread(e);
            }
        }
    }
    free(page_path);
    if (e->ui_thread && e->view_window)
        return e;
    wait_for_ui_thread(e);
    // Done by the UI thread already if it ran.
    user_data_folder_remove(&e->user_data);
    free_host_side(e);
    return nullptr;
}

void editor_destroy(editor* e)
{
    if (!e)
        return;
    // The token is never given back: nothing may start after this.
    if (channel_take_host(e) == 0 && !PostMessageW(e->view_window, EDITOR_MSG_QUIT, 0, 0))
        // The view window is gone (the host destroyed its window, or the user
        // closed ours) but the thread may still be on its way out.
        PostThreadMessageW(e->ui_thread_id, WM_QUIT, 0, 0);
    wait_for_ui_thread(e);
    free_host_side(e);
}
