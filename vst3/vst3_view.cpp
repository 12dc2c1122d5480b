#include "vst3_view.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "editor.h"
#include "module_entry.h"
#include "news_messages.h"
#include "vst3_controller.h"

static const int initial_width = 800;
static const int initial_height = 400;
static const UINT view_timer_period_ms = 20;

static vst3_view* from_plug_view(IPlugView* face)
{
    return (vst3_view*)face;
}

static const char* view_binary_dir(void*)
{
    return module_dir;
}

static const char* view_resources_dir(void*)
{
    return resources_dir;
}

// The editor's own thread, for each tick of view_timer; the id is the view.
// The timer is killed before the editor is destroyed, and the view outlives
// its editor, so the view is still there.
static void CALLBACK view_timer(HWND, UINT, UINT_PTR id, DWORD)
{
    editor_idle(((vst3_view*)id)->editor);
}

// Host UI thread.  Stops the timer and closes the editor; waits for the
// editor's thread to end.
static void detach_editor(vst3_view* v)
{
    KillTimer(v->editor->view_window, (UINT_PTR)v);
    editor_destroy(v->editor);
    v->editor = nullptr;
    v->timer = 0;
}

// Any thread; none of the three blocks, except a release to 0 (below).
static tresult view_query_interface(IPlugView* self, const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (vst3_uid_equal(iid, iid_FUnknown) || vst3_uid_equal(iid, iid_IPlugView)) {
        *obj = self;
        ++from_plug_view(self)->ref_count;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

static uint32_t view_add_ref(IPlugView* self)
{
    return (uint32_t)++from_plug_view(self)->ref_count;
}

// Host UI thread; at 0 waits for the editor's thread to end.
static uint32_t view_release(IPlugView* self)
{
    vst3_view* v = from_plug_view(self);
    int32_t count = --v->ref_count;
    if (count == 0) {
        if (v->editor != nullptr)
            detach_editor(v);
        if (v->controller != nullptr)
            vst3_controller_forget_view(v->controller, v);
        free(v);
    }
    return (uint32_t)count;
}

static bool is_hwnd(FIDString type)
{
    return type != nullptr && strcmp(type, "HWND") == 0;
}

// Host UI thread; does not block.
static tresult view_is_platform_type_supported(IPlugView*, FIDString type)
{
    return is_hwnd(type) ? kResultOk : kResultFalse;
}

// Host UI thread; blocks until the page's control is ready (the host thread
// keeps serving the editor meanwhile).
static tresult view_attached(IPlugView* self, void* parent, FIDString type)
{
    vst3_view* v = from_plug_view(self);
    // A child view needs a window to live in.
    if (!is_hwnd(type) || v->editor != nullptr || parent == nullptr)
        return kInvalidArgument;
    editor_callbacks callbacks = {
        v, "vst3", view_binary_dir, view_resources_dir,
        vst3_controller_begin_edit, vst3_controller_perform_edit, vst3_controller_end_edit,
    };
    editor* e = editor_create(1, (HWND)parent, &callbacks, news_handle_message, initial_width, initial_height,
                              param_count);
    if (e == nullptr)
        return kResultFalse;
    UINT_PTR timer = SetTimer(e->view_window, (UINT_PTR)v, view_timer_period_ms, view_timer);
    if (timer == 0) {
        editor_destroy(e);
        return kResultFalse;
    }
    v->editor = e;
    v->timer = timer;
    v->width = initial_width;
    v->height = initial_height;
    if (v->controller != nullptr) {
        for (int i = 0; i < param_count; ++i)
            editor_set_parameter(e, (uint32_t)i, (float)v->controller->values[i]);
    }
    return kResultOk;
}

// Host UI thread; waits for the editor's thread to end.
static tresult view_removed(IPlugView* self)
{
    vst3_view* v = from_plug_view(self);
    if (v->editor != nullptr)
        detach_editor(v);
    return kResultOk;
}

// Host UI thread; does not block.  The page handles its own input.
static tresult view_on_wheel(IPlugView*, float)
{
    return kResultFalse;
}

static tresult view_on_key(IPlugView*, char16, int16_t, int16_t)
{
    return kResultFalse;
}

// Host UI thread; does not block.  The window itself may still be on its
// way to the size last asked for, so that size is what is reported.
static tresult view_get_size(IPlugView* self, ViewRect* size)
{
    if (size == nullptr)
        return kInvalidArgument;
    vst3_view* v = from_plug_view(self);
    memset(size, 0, sizeof *size);
    if (v->editor != nullptr && v->width > 0 && v->height > 0) {
        size->right = v->width;
        size->bottom = v->height;
        return kResultOk;
    }
    size->right = initial_width;
    size->bottom = initial_height;
    return kResultOk;
}

// Host UI thread; does not block.  The resize is posted to the editor's
// thread: a synchronous one could wait for that thread while it waits for
// this one inside an edit.
static tresult view_on_size(IPlugView* self, ViewRect* new_size)
{
    vst3_view* v = from_plug_view(self);
    if (v->editor == nullptr)
        return kResultFalse;
    if (new_size == nullptr)
        return kInvalidArgument;
    int32_t width = new_size->right - new_size->left;
    int32_t height = new_size->bottom - new_size->top;
    v->width = width > 0 ? width : 0;
    v->height = height > 0 ? height : 0;
    editor_set_size(v->editor, v->width, v->height);
    return kResultOk;
}

// Host UI thread; none of the four below blocks.
static tresult view_on_focus(IPlugView*, TBool)
{
    return kResultFalse;
}

static tresult view_set_frame(IPlugView* self, IPlugFrame* frame)
{
    from_plug_view(self)->frame = frame;
    return kResultOk;
}

// The host may size the view freely: every size is accepted as it is.
static tresult view_can_resize(IPlugView*)
{
    return kResultOk;
}

static tresult view_check_size_constraint(IPlugView*, ViewRect*)
{
    return kResultOk;
}

static const IPlugViewVtbl plug_view_table = {
    view_query_interface, view_add_ref, view_release,
    view_is_platform_type_supported, view_attached, view_removed,
    view_on_wheel, view_on_key, view_on_key,
    view_get_size, view_on_size, view_on_focus, view_set_frame,
    view_can_resize, view_check_size_constraint,
};

vst3_view* vst3_view_create(vst3_controller* c)
{
    vst3_view* v = (vst3_view*)calloc(1, sizeof(vst3_view));
    if (v == nullptr)
        return nullptr;
    v->plug_view_face = &plug_view_table;
    v->ref_count = 1;
    v->controller = c;
    return v;
}
