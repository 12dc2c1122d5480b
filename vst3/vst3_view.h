// The VST3 plug view: puts the web editor into the host's window, feeds it
// its owner's values, sizes it for the screen's density and reports and
// follows the host's size.  What differs by platform is in the platform's
// folder, with the same names: the host's window type
// (vst3_view_window.h: an HWND, an X11 window) and what drives the editor's
// idle work (vst3_view_timer.h: a thread timer on Windows, the host's run
// loop on Linux).
#pragma once

#include <cstdint>

#include "vst3_interfaces.h"
#include "vst3_view_timer.h"

struct editor;
struct vst3_view;

// The page's edits come as the host hears of them: "b", "s" and "e".
enum vst3_edit_phase { vst3_edit_begin, vst3_edit_perform, vst3_edit_end };

// What a view needs of the object that made it, and nothing more.  While
// owner is null (the owner is gone) the view stays safe to call and its
// edits go nowhere; only then may values be gone too.
struct vst3_view_owner {
    void* owner;  // no reference held
    // An edit on the page: a plain value of the parameter at index.  Host UI
    // thread (the editor delivers edits on the thread that created it).
    void (*edit)(void* owner, uint32_t index, float value, vst3_edit_phase phase);
    // The view is being destroyed: the owner lets go of it.
    void (*forget)(void* owner, vst3_view* v);
    const double* values;  // plain, what the page shows as it opens
    uint32_t value_count;
};

struct vst3_view {
    const IPlugViewVtbl* plug_view_face;  // also the FUnknown face
    const IPlugViewContentScaleSupportVtbl* content_scale_face;
    int32_t ref_count;
    IPlugFrame* frame;  // no reference held; asked only for the host's run loop (Linux)
    struct editor* editor;  // null while not attached
    vst3_view_owner owner;
    vst3_view_timer timer;  // drives the editor's idle work while it is open
    // The size the host last gave, already posted to the editor's thread
    // but perhaps not yet applied there; the default size from attached.
    int32_t width;
    int32_t height;
    float content_scale;  // what the host last set; 0 while it set none
    uint8_t host_sized;   // the host has sized the attached view: its size wins
};

// A detached view with reference count 1, or null when memory runs out.
vst3_view* vst3_view_create(const vst3_view_owner& owner);

// What IPluginFactory3::setHostContext hands the factory; any thread, does
// not block.  On Linux the context may lend the host's run loop, which a
// view whose frame lends none then uses: one reference on the run loop is
// held until the next call (null lets go); kResultOk then.  A context that
// lends none, and any context on Windows, leaves nothing kept:
// kNotImplemented.
tresult vst3_view_set_host_context(FUnknown* context);
