// The plug view's 20 ms timer: a timer of the host's UI thread itself, not
// of a window, because a window's timer must be set by the thread that owns
// the window and the view window belongs to the editor's thread.  Its ticks
// arrive through the host's message loop on the thread that attached the
// view, which is where editor_idle belongs.
#pragma once

#include <cstdint>

#include "vst3_interfaces.h"

struct editor;

// Part of a view; zero while no timer runs.
struct vst3_view_timer {
    uintptr_t id;
    uint32_t thread;  // the host thread that started it
    editor* idled;    // what each tick idles
    vst3_view_timer* next;  // the next running timer
};

// Host UI thread; does not block.  What the timer needs of the host before
// the editor opens: nothing on Windows, where the system has timers.  0.
int vst3_view_timer_reserve(vst3_view_timer* t, IPlugFrame* frame);

// Host UI thread; does not block.  0 when the timer runs, -1 when the
// system refused it.
int vst3_view_timer_start(vst3_view_timer* t, editor* idled);

// Host UI thread, the one that started it; does not block.  No tick reaches
// the editor afterwards.  Nothing when no timer runs.
void vst3_view_timer_stop(vst3_view_timer* t);
