#include "vst3_view_timer.h"

#include <windows.h>

#include "editor.h"
#include "vst3_view.h"

// A thread timer's procedure learns only the timer's id, so the views with
// a running timer are kept in one list.  Each host UI thread touches only
// its own entries, but a process may have more than one such thread, hence
// the lock; a view found here is still alive when its tick runs, because
// only this same thread can stop its timer or free it.
static SRWLOCK timed_views_lock = SRWLOCK_INIT;
static vst3_view* timed_views;

static vst3_view* timed_view(UINT_PTR id, DWORD thread)
{
    AcquireSRWLockShared(&timed_views_lock);
    vst3_view* v = timed_views;
    while (v != nullptr && (v->timer != id || v->timer_thread != thread))
        v = v->next_timed;
    ReleaseSRWLockShared(&timed_views_lock);
    return v;
}

// Host UI thread, from its message loop, for each tick.
static void CALLBACK view_timer_tick(HWND, UINT, UINT_PTR id, DWORD)
{
    vst3_view* v = timed_view(id, GetCurrentThreadId());
    if (v != nullptr && v->editor != nullptr)
        editor_idle(v->editor);
}

int vst3_view_timer_start(vst3_view* v)
{
    static const UINT period_ms = 20;
    UINT_PTR id = SetTimer(nullptr, 0, period_ms, view_timer_tick);
    if (id == 0)
        return -1;
    AcquireSRWLockExclusive(&timed_views_lock);
    v->timer = id;
    v->timer_thread = GetCurrentThreadId();
    v->next_timed = timed_views;
    timed_views = v;
    ReleaseSRWLockExclusive(&timed_views_lock);
    return 0;
}

void vst3_view_timer_stop(vst3_view* v)
{
    if (v->timer == 0)
        return;
    KillTimer(nullptr, v->timer);
    AcquireSRWLockExclusive(&timed_views_lock);
    vst3_view** link = &timed_views;
    while (*link != nullptr && *link != v)
        link = &(*link)->next_timed;
    if (*link == v)
        *link = v->next_timed;
    ReleaseSRWLockExclusive(&timed_views_lock);
    v->timer = 0;
    v->timer_thread = 0;
    v->next_timed = nullptr;
}
