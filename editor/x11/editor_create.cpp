// Opening and closing an editor on Linux, on the host's UI thread: the
// helper program started with its private folder and its end of the socket,
// and ended again within a bounded time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor_platform.h"
#include "temp_folder.h"

// The helper shows its window within this time, or the editor is not made:
// WebKit's first start on a busy machine takes a few seconds.
static const int start_timeout_ms = 20000;
// Closing waits this long for the helper to end by itself, then kills it.
static const int end_timeout_ms = 3000;

// binary_dir/morvo-vellomarquin-overdrive-editor, or null.
static char* joined_path(const char* folder, const char* name)
{
    if (!folder)
        return nullptr;
    size_t length = strlen(folder) + 1 + strlen(name);
    char* path = (char*)malloc(length + 1);
    if (path)
        snprintf(path, length + 1, "%s/%s", folder, name);
    return path;
}

static void free_editor(editor* e)
{
    if (e->temp_folder) {
        temp_folder_remove(e->temp_folder);
        free(e->temp_folder);
    }
    free(e->incoming.data);
    free(e->outgoing.data);
    free(e->page_callbacks.values);
    free(e);
}

editor* editor_create(uint8_t is_child, void* parent_window, const editor_callbacks* callbacks,
                      editor_message_handler handler, int width, int height, uint32_t param_count)
{
    editor_window parent = (editor_window)(uintptr_t)parent_window;
    // Without a display there is nothing to show the page on; the host
    // keeps its own controls.
    const char* display = getenv("DISPLAY");
    if (!callbacks || !display || !display[0] || (is_child && !parent) || width <= 0 || height <= 0)
        return nullptr;
    editor* e = (editor*)calloc(1, sizeof(editor));
    if (!e)
        return nullptr;
    e->helper.channel = -1;
    e->page_callbacks.user_data = callbacks->user_data;
    e->page_callbacks.begin_edit = callbacks->begin_edit;
    e->page_callbacks.perform_edit = callbacks->perform_edit;
    e->page_callbacks.end_edit = callbacks->end_edit;
    e->page_callbacks.message_handler = handler;
    e->page_callbacks.param_count = param_count;
    e->page_callbacks.values = (float*)calloc(param_count ? param_count : 1, sizeof(float));
    e->temp_folder = temp_folder_create();
    char* program = joined_path(callbacks->get_binary_dir(callbacks->user_data), VMO_EDITOR_HELPER_NAME);
    char* page = joined_path(callbacks->get_resources_dir(callbacks->user_data), "index.html");
    bool started = false;
    if (e->page_callbacks.values && e->temp_folder && program && page) {
        char parent_text[24], width_text[16], height_text[16];
        snprintf(parent_text, sizeof parent_text, "%lu", is_child ? parent : 0ul);
        snprintf(width_text, sizeof width_text, "%d", width);
        snprintf(height_text, sizeof height_text, "%d", height);
        char* argv[] = {program, parent_text, width_text, height_text, page, e->temp_folder, nullptr};
        started = helper_start(&e->helper, program, argv) == 0;
    }
    free(program);
    free(page);
    if (!started) {
        free_editor(e);
        return nullptr;
    }
    if (!editor_transport_await_window(e, start_timeout_ms)) {
        helper_end(&e->helper, 0);
        free_editor(e);
        return nullptr;
    }
    return e;
}

void editor_destroy(editor* e)
{
    if (!e)
        return;
    // Its browser data goes only once the helper can no longer write there.
    helper_end(&e->helper, end_timeout_ms);
    free_editor(e);
}
