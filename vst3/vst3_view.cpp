#include "vst3_view.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "editor.h"
#include "module_entry.h"
#include "news_messages.h"
#include "vst3_faces.h"
#include "vst3_view_window.h"

static const char* view_binary_dir(void*)
{
    return module_dir;
}

static const char* view_resources_dir(void*)
{
    return resources_dir;
}

// The page's edits, each with its phase, to the owner while there is one.
// Host UI thread (the editor delivers them on the thread that created it).
static void page_edit(void* view, uint32_t index, float value, vst3_edit_phase phase)
{
    const vst3_view_owner& o = ((vst3_view*)view)->owner;
    if (o.owner != nullptr)
        o.edit(o.owner, index, value, phase);
}

static void page_begin_edit(void* view, uint32_t index, float value)
{
    page_edit(view, index, value, vst3_edit_begin);
}

static void page_perform_edit(void* view, uint32_t index, float value)
{
    page_edit(view, index, value, vst3_edit_perform);
}

static void page_end_edit(void* view, uint32_t index, float value)
{
    page_edit(view, index, value, vst3_edit_end);
}

// Host UI thread.  Stops the timer and closes the editor; waits for the
// editor's thread (Windows) or helper (Linux) to end.
static void detach_editor(vst3_view* v)
{
    vst3_view_timer_stop(&v->timer);
    editor_destroy(v->editor);
    v->editor = nullptr;
}

static const vst3_face_answer view_answers[] = {
    {&iid_FUnknown, offsetof(vst3_view, plug_view_face)},
    {&iid_IPlugView, offsetof(vst3_view, plug_view_face)},
    {&iid_IPlugViewContentScaleSupport, offsetof(vst3_view, content_scale_face)},
};

// Any thread; none of the three blocks, except a release to 0 (below).
static tresult view_query_interface(vst3_view* v, const char* iid, void** obj)
{
    return vst3_query_faces(v, &v->ref_count, view_answers, iid, obj);
}

static uint32_t view_add_ref(vst3_view* v)
{
    return (uint32_t)++v->ref_count;
}

// Host UI thread; at 0 waits for the editor's thread to end.
static uint32_t view_release(vst3_view* v)
{
    int32_t count = --v->ref_count;
    if (count == 0) {
        if (v->editor != nullptr)
            detach_editor(v);
        if (v->owner.owner != nullptr)
            v->owner.forget(v->owner.owner, v);
        free(v);
    }
    return (uint32_t)count;
}

static const vst3_unknown<vst3_view> view_unknown = {view_query_interface, view_add_ref, view_release};
using plug_view = vst3_face<IPlugView, vst3_view, offsetof(vst3_view, plug_view_face), view_unknown>;
using content_scale_support = vst3_face<IPlugViewContentScaleSupport, vst3_view,
                                        offsetof(vst3_view, content_scale_face), view_unknown>;

static bool is_window_type(FIDString type)
{
    return type != nullptr && strcmp(type, vst3_view_window_type) == 0;
}

// Host UI thread; does not block.
static tresult view_is_platform_type_supported(IPlugView*, FIDString type)
{
    return is_window_type(type) ? kResultOk : kResultFalse;
}

// Host UI thread; blocks until the page's window is in place (Windows: the
// host thread keeps serving the editor meanwhile; Linux: a bounded wait for
// the helper).
static tresult view_attached(IPlugView* self, void* parent, FIDString type)
{
    vst3_view* v = plug_view::of(self);
    // A child view needs a window to live in.
    if (!is_window_type(type) || v->editor != nullptr || parent == nullptr)
        return kInvalidArgument;
    // On Linux a host without a run loop could never idle the editor: the
    // view refuses before a helper is started.
    if (vst3_view_timer_reserve(&v->timer, v->frame) != 0)
        return kResultFalse;
    editor_callbacks callbacks = {
        v, view_binary_dir, view_resources_dir,
        page_begin_edit, page_perform_edit, page_end_edit,
    };
    editor_size size = editor_default_size(parent, v->content_scale);
    editor* e = editor_create(1, parent, &callbacks, news_handle_message, size.width, size.height,
                              v->owner.value_count);
    if (e == nullptr) {
        vst3_view_timer_stop(&v->timer);
        return kResultFalse;
    }
    v->editor = e;
    if (vst3_view_timer_start(&v->timer, e) != 0) {
        detach_editor(v);
        return kResultFalse;
    }
    v->width = size.width;
    v->height = size.height;
    v->host_sized = 0;
    if (v->owner.owner != nullptr) {
        for (uint32_t i = 0; i < v->owner.value_count; ++i)
            editor_set_parameter(e, i, (float)v->owner.values[i]);
    }
    return kResultOk;
}

// Host UI thread; waits for the editor's thread (Windows) or helper (Linux)
// to end.
static tresult view_removed(IPlugView* self)
{
    vst3_view* v = plug_view::of(self);
    if (v->editor != nullptr)
        detach_editor(v);
    return kResultOk;
}

// Host UI thread; does not block.  The page handles its own input.
static tresult view_on_wheel(IPlugView*, float)
{
    return kResultFalse;
}

// Host UI thread; does not block.
static tresult view_on_key(IPlugView*, char16, int16_t, int16_t)
{
    return kResultFalse;
}

// Host UI thread; does not block.  The window itself may still be on its
// way to the size last asked for, so that size is what is reported.  A
// detached view reports the size it will open with at the host's scale.
static tresult view_get_size(IPlugView* self, ViewRect* size)
{
    if (size == nullptr)
        return kInvalidArgument;
    vst3_view* v = plug_view::of(self);
    memset(size, 0, sizeof *size);
    if (v->editor != nullptr && v->width > 0 && v->height > 0) {
        size->right = v->width;
        size->bottom = v->height;
        return kResultOk;
    }
    float scale = editor_scale_usable(v->content_scale) ? v->content_scale : 1.0f;
    editor_size detached = editor_default_size(nullptr, scale);
    size->right = detached.width;
    size->bottom = detached.height;
    return kResultOk;
}

// Host UI thread; does not block.  The one place the editor is resized to
// the host's size.  The resize is posted to the editor's thread (Windows: a
// synchronous one could wait for that thread while it waits for this one
// inside an edit) or queued to the helper (Linux).
static tresult view_on_size(IPlugView* self, ViewRect* new_size)
{
    vst3_view* v = plug_view::of(self);
    if (v->editor == nullptr)
        return kResultFalse;
    if (new_size == nullptr)
        return kInvalidArgument;
    int32_t width = new_size->right - new_size->left;
    int32_t height = new_size->bottom - new_size->top;
    v->width = width > 0 ? width : 0;
    v->height = height > 0 ? height : 0;
    v->host_sized = 1;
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
    plug_view::of(self)->frame = frame;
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

// Host UI thread, before or after attached, and whenever the view moves to
// a screen of another density; does not block.  An attached view that the
// host has not sized yet takes the new default size at once; one the host
// has sized keeps the host's size.
static tresult content_scale_set(IPlugViewContentScaleSupport* self, float factor)
{
    if (!editor_scale_usable(factor))
        return kInvalidArgument;
    vst3_view* v = content_scale_support::of(self);
    v->content_scale = factor;
    if (v->editor != nullptr && !v->host_sized) {
        // On Linux the size never depends on the scale, so the view keeps
        // to resizing in onSize there.
        editor_size size = editor_default_size(nullptr, factor);
        if (size.width != v->width || size.height != v->height) {
            v->width = size.width;
            v->height = size.height;
            editor_set_size(v->editor, size.width, size.height);
        }
    }
    return kResultOk;
}

static const IPlugViewContentScaleSupportVtbl content_scale_table = {
    content_scale_support::query_interface, content_scale_support::add_ref, content_scale_support::release,
    content_scale_set,
};

static const IPlugViewVtbl plug_view_table = {
    plug_view::query_interface, plug_view::add_ref, plug_view::release,
    view_is_platform_type_supported, view_attached, view_removed,
    view_on_wheel, view_on_key, view_on_key,
    view_get_size, view_on_size, view_on_focus, view_set_frame,
    view_can_resize, view_check_size_constraint,
};

vst3_view* vst3_view_create(const vst3_view_owner& owner)
{
    vst3_view* v = (vst3_view*)calloc(1, sizeof(vst3_view));
    if (v == nullptr)
        return nullptr;
    v->plug_view_face = &plug_view_table;
    v->content_scale_face = &content_scale_table;
    v->ref_count = 1;
    v->owner = owner;
    return v;
}
