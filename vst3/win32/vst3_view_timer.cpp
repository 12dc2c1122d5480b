#include "vst3_view_timer.h"

#include <windows.h>

#include "editor.h"
#include "vst3_view.h"

// A thread timer's procedure learns only the timer's id, so the running
// timers are kept in one list.  Each host UI thread touches only its own
// entries, but a process may have more than one such thread, hence the lock;
// a timer found here is still running when its tick runs, because only this
// same thread can stop it or free the view that holds it.
static SRWLOCK running_lock = SRWLOCK_INIT;
static vst3_view_timer* running;

static vst3_view_timer* running_timer(UINT_PTR id, DWORD thread)
{
    AcquireSRWLockShared(&running_lock);
    vst3_view_timer* t = running;
    while (t != nullptr && (t->id != id || t->thread != thread))
        t = t->next;
    ReleaseSRWLockShared(&running_lock);
    return t;
}

// Host UI thread, from its message loop, for each tick.
static void CALLBACK view_timer_tick(HWND, UINT, UINT_PTR id, DWORD)
{
    vst3_view_timer* t = running_timer(id, GetCurrentThreadId());
    if (t != nullptr)
        editor_idle(t->idled);
}

int vst3_view_timer_reserve(vst3_view_timer*, IPlugFrame*)
{
    return 0;
}

// A run loop is what hosts on Linux lend through it; here the host's
// context carries nothing the view needs.
tresult vst3_view_set_host_context(FUnknown*)
{
    return kNotImplemented;
}

int vst3_view_timer_start(vst3_view_timer* t, editor* idled)
{
    static const UINT period_ms = 20;
    UINT_PTR id = SetTimer(nullptr, 0, period_ms, view_timer_tick);
    if (id == 0)
        return -1;
    AcquireSRWLockExclusive(&running_lock);
    t->id = id;
    t->thread = GetCurrentThreadId();
    t->idled = idled;
    t->next = running;
    running = t;
    ReleaseSRWLockExclusive(&running_lock);
    return 0;
}

void vst3_view_timer_stop(vst3_view_timer* t)
{
    if (t->id == 0)
        return;
    KillTimer(nullptr, t->id);
    AcquireSRWLockExclusive(&running_lock);
    vst3_view_timer** link = &running;
    while (*link != nullptr && *link != t)
        link = &(*link)->next;
    if (*link == t)
        *link = t->next;
    ReleaseSRWLockExclusive(&running_lock);
    *t = vst3_view_timer{};
}
