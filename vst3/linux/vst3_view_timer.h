// The plug view's idle work on Linux, driven by the host's run loop, as
// there is no loop every process shares: the host watches the editor's
// descriptor (an IEventHandler) and runs a 20 ms timer (an ITimerHandler),
// and each calls editor_idle on the host's UI thread.  The run loop comes
// from the view's IPlugFrame, else from the context the host gave the
// factory (vst3_view_set_host_context).  The two handlers are one record of
// their own, counted apart from the view, because the host may hold them for
// a while after they are unregistered.
#pragma once

#include "vst3_interfaces.h"

struct editor;
struct vst3_run_loop_client;

// Part of a view; zero while no run loop is reserved.
struct vst3_view_timer {
    vst3_run_loop_client* client;  // one reference held, from reserve to stop
};

// Host UI thread; does not block.  Finds the host's run loop before the
// editor opens: 0, or -1 when the host offers none (the view then refuses
// to attach) or memory runs out.
int vst3_view_timer_reserve(vst3_view_timer* t, IPlugFrame* frame);

// Host UI thread; does not block.  Registers the editor's descriptor and
// the timer with the reserved run loop: 0, or -1 when there is none or the
// host refused either (vst3_view_timer_stop then undoes the rest).
int vst3_view_timer_start(vst3_view_timer* t, editor* idled);

// Host UI thread; does not block.  Unregisters both handlers and lets go of
// the run loop; no call of the host's reaches the editor afterwards.
// Nothing when nothing is reserved.
void vst3_view_timer_stop(vst3_view_timer* t);
