// The LV2 UI: descriptor, instantiate with its feature walk, the edit
// callbacks that write control ports, port events and the idle interface.
// The platform's window and its size are the editor's affair (editor.h).
#include "lv2_ui.h"

#include <cstdlib>
#include <cstring>

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include "editor.h"
#include "lv2_plugin.h"
#include "product_identity.h"
#include "news_messages.h"
#include "param_rules.h"

static void write_port(const lv2_ui* ui, uint32_t port, float value)
{
    ui->write_function(ui->controller, port, sizeof value, 0, &value);
}

// The three edit callbacks run on the host's UI thread, inside the editor's
// relay; the host's write and touch functions are called there.
static void begin_edit(void* user_data, uint32_t index, float value)
{
    const lv2_ui* ui = (const lv2_ui*)user_data;
    if (index >= param_count)
        return;
    uint32_t port = index + lv2_port_first_control;
    if (ui->has_touch)
        ui->touch.touch(ui->touch.handle, port, true);
    write_port(ui, port, param_port_from_plain((int)index, value));
}

static void perform_edit(void* user_data, uint32_t index, float value)
{
    const lv2_ui* ui = (const lv2_ui*)user_data;
    if (index >= param_count)
        return;
    write_port(ui, index + lv2_port_first_control, param_port_from_plain((int)index, value));
}

static void end_edit(void* user_data, uint32_t index, float value)
{
    const lv2_ui* ui = (const lv2_ui*)user_data;
    if (index >= param_count)
        return;
    uint32_t port = index + lv2_port_first_control;
    write_port(ui, port, param_port_from_plain((int)index, value));
    if (ui->has_touch)
        ui->touch.touch(ui->touch.handle, port, false);
}

// The bundle's folder holds both the loader and the page.
static const char* bundle_dir_of(void* user_data)
{
    return ((const lv2_ui*)user_data)->bundle_path;
}

// Hosts give the bundle path with a trailing separator; the editor appends
// its own before a file name.
static char* copy_folder_path(const char* path)
{
    size_t length = strlen(path);
    while (length > 1 && (path[length - 1] == '/' || path[length - 1] == '\\'))
        --length;
    char* copy = (char*)malloc(length + 1);
    if (copy) {
        memcpy(copy, path, length);
        copy[length] = 0;
    }
    return copy;
}

// The host's ui:scaleFactor for this instance, or 0 when it gives none (or
// gives one without the URID map that names it).
static float host_scale_factor(const LV2_Feature* const* features)
{
    const LV2_Options_Option* options = nullptr;
    const LV2_URID_Map* map = nullptr;
    for (int i = 0; features && features[i]; ++i) {
        if (strcmp(features[i]->URI, LV2_OPTIONS__options) == 0)
            options = (const LV2_Options_Option*)features[i]->data;
        else if (strcmp(features[i]->URI, LV2_URID__map) == 0)
            map = (const LV2_URID_Map*)features[i]->data;
    }
    if (!options || !map || !map->map)
        return 0.0f;
    LV2_URID scale_key = map->map(map->handle, LV2_UI__scaleFactor);
    LV2_URID float_type = map->map(map->handle, LV2_ATOM__Float);
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
        if (o->context == LV2_OPTIONS_INSTANCE && o->key == scale_key && o->type == float_type &&
            o->size == sizeof(float) && o->value) {
            float scale;
            memcpy(&scale, o->value, sizeof scale);
            return scale;
        }
    }
    return 0.0f;
}

// The parent is the host's native window as the editor takes it; the editor
// opens at its size for the screen, given the host's scale.
static editor* open_editor(lv2_ui* ui, bool has_parent, void* parent, const LV2_Feature* const* features)
{
    editor_callbacks callbacks = {ui, bundle_dir_of, bundle_dir_of, begin_edit, perform_edit, end_edit};
    editor_size size = editor_default_size(has_parent ? parent : nullptr, host_scale_factor(features));
    return editor_create(has_parent ? 1 : 0, parent, &callbacks, news_handle_message, size.width, size.height,
                         param_count);
}

// Host UI thread; blocks until the editor's page control is ready (on
// Linux, until the helper's window is in place: a few seconds at most).
static LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char* bundle_path,
                                LV2UI_Write_Function write_function, LV2UI_Controller controller,
                                LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    *widget = nullptr;
    lv2_ui* ui = bundle_path ? (lv2_ui*)calloc(1, sizeof(lv2_ui)) : nullptr;
    if (!ui)
        return nullptr;
    ui->bundle_path = copy_folder_path(bundle_path);
    if (!ui->bundle_path) {
        free(ui);
        return nullptr;
    }

    // A later feature of the same URI replaces an earlier one.
    bool has_parent = false;
    void* parent = nullptr;
    ui->has_touch = 0;
    for (int i = 0; features && features[i]; ++i) {
        const LV2_Feature* f = features[i];
        if (strcmp(f->URI, LV2_UI__parent) == 0) {
            has_parent = true;
            parent = f->data;
        } else if (strcmp(f->URI, LV2_UI__touch) == 0) {
            // A touch feature without a function is no touch feature.
            const LV2UI_Touch* touch = (const LV2UI_Touch*)f->data;
            ui->has_touch = touch && touch->touch ? 1 : 0;
            if (ui->has_touch)
                ui->touch = *touch;
        }
    }
    ui->write_function = write_function;
    ui->controller = controller;

    ui->editor = open_editor(ui, has_parent, parent, features);
    if (!ui->editor) {
        free(ui->bundle_path);
        free(ui);
        return nullptr;
    }
    *widget = (LV2UI_Widget)editor_view_window(ui->editor);
    return ui;
}

// Host UI thread; blocks until the editor's thread (on Linux, its helper
// program, for a few seconds at most) has ended.
static void cleanup(LV2UI_Handle handle)
{
    lv2_ui* ui = (lv2_ui*)handle;
    editor_destroy(ui->editor);
    free(ui->bundle_path);
    free(ui);
}

// Host UI thread; blocks until the value is on its way to the page (on
// Linux it is queued, never waiting).
static void port_event(LV2UI_Handle handle, uint32_t port, uint32_t, uint32_t, const void* buffer)
{
    lv2_ui* ui = (lv2_ui*)handle;
    if (port < lv2_port_first_control || port >= lv2_port_count || !buffer)
        return;
    uint32_t index = port - lv2_port_first_control;
    float value;
    memcpy(&value, buffer, sizeof value);
    // The same conversion as the plug-in's own reading of the port.
    editor_set_parameter(ui->editor, index, param_plain_from_port((int)index, value));
}

// Host UI thread; never blocks.  On Windows the editor runs its own thread
// and this does nothing; on Linux the page's messages are dispatched here,
// so the edit callbacks and the news handler run on this thread.  0 keeps
// the UI open.
static int idle(LV2UI_Handle handle)
{
    editor_idle(((lv2_ui*)handle)->editor);
    return 0;
}

static const LV2UI_Idle_Interface idle_interface = {idle};

// Any thread; never blocks.
static const void* extension_data(const char* uri)
{
    return strcmp(uri, LV2_UI__idleInterface) == 0 ? &idle_interface : nullptr;
}

static const LV2UI_Descriptor ui_descriptor = {
    VMO_LV2_UI_URI, instantiate, cleanup, port_event, extension_data,
};

// Any thread; never blocks.
LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &ui_descriptor : nullptr;
}
