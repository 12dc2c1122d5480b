// The VST3 plug view: puts the web editor into the host's window (HWND),
// feeds it the controller's values, sizes it for the screen's density and
// reports and follows the host's size.
#pragma once

#include <cstdint>

#include "vst3_interfaces.h"

struct editor;
struct vst3_controller;

struct vst3_view {
    const IPlugViewVtbl* plug_view_face;  // also the FUnknown face
    const IPlugViewContentScaleSupportVtbl* content_scale_face;
    int32_t ref_count;
    IPlugFrame* frame;  // no reference held; never called
    struct editor* editor;  // null while not attached
    // The controller that made the view; no reference held.  Null once the
    // controller is gone: the view then stays safe to call, edits go nowhere.
    vst3_controller* controller;
    // The 20 ms timer of the host thread that attached the view
    // (vst3_view_timer.h): its id, that thread, and the next view with a timer.
    uintptr_t timer;
    uint32_t timer_thread;
    vst3_view* next_timed;
    // The size the host last gave, already posted to the editor's thread
    // but perhaps not yet applied there; the default size from attached.
    int32_t width;
    int32_t height;
    float content_scale;  // what the host last set; 0 while it set none
    uint8_t host_sized;   // the host has sized the attached view: its size wins
};

// A detached view of c with reference count 1, or null when memory runs out.
// The caller registers it in c's views.
vst3_view* vst3_view_create(vst3_controller* c);
