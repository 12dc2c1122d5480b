// The view's 20 ms timer ticks on the host thread that attached the view,
// through that thread's own message loop, and stops with the view's editor.
#include <vector>

#include "view_fixture.h"

namespace {

// The host thread has no timer of its own but the test's, which has no
// procedure; a tick with a procedure is the module's.  (Wine hands a
// procedure's handle rather than its address, so the address is not checked.)
struct timer_tick {
    UINT_PTR id;
    bool has_procedure;
};

// Filled on the host thread only; read there too, from jobs.
struct tick_log {
    std::vector<timer_tick> ticks;
    UINT_PTR awaited_id;  // 0: any timer of the module
    int awaited_count;
    HANDLE awaited;       // set once awaited_count ticks of that kind arrived
};

void observe(const MSG* msg, void* context)
{
    tick_log* log = (tick_log*)context;
    if (msg->message != WM_TIMER)
        return;
    timer_tick tick = {msg->wParam, msg->lParam != 0};
    log->ticks.push_back(tick);
    bool awaited = log->awaited_id == 0 ? tick.has_procedure : log->awaited_id == tick.id;
    if (awaited && --log->awaited_count == 0)
        SetEvent(log->awaited);
}

class vst3_view_timer_test : public vst3_view_test {
protected:
    void SetUp() override
    {
        vst3_view_test::SetUp();
        log.awaited = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        on_host([&] {
            host.observer_context = &log;
            host.observe_thread_message = observe;
        });
    }
    void TearDown() override
    {
        on_host([&] { host.observe_thread_message = nullptr; });
        CloseHandle(log.awaited);
        vst3_view_test::TearDown();
    }

    // Waits until count more ticks of timer id (0: of any of the module's
    // timers) have reached the host thread's loop; false after 10 s.
    bool await_ticks(UINT_PTR id, int count)
    {
        on_host([&] {
            log.awaited_id = id;
            log.awaited_count = count;
            ResetEvent(log.awaited);
        });
        return WaitForSingleObject(log.awaited, 10000) == WAIT_OBJECT_0;
    }

    tick_log log = {};
};

// The timer ids of the module's ticks seen from position from on.
std::vector<UINT_PTR> module_timers_since(const std::vector<timer_tick>& ticks, size_t from)
{
    std::vector<UINT_PTR> ids;
    for (size_t i = from; i < ticks.size(); ++i) {
        if (!ticks[i].has_procedure)
            continue;
        bool known = false;
        for (UINT_PTR id : ids)
            known = known || id == ticks[i].id;
        if (!known)
            ids.push_back(ticks[i].id);
    }
    return ids;
}

TEST_F(vst3_view_timer_test, ticks_reach_the_host_thread_and_stop_with_the_editor)
{
    IEditController* c = new_controller();
    ASSERT_NE(c, nullptr);
    IPlugView* first = create_view(c);
    IPlugView* second = create_view(c);
    ASSERT_EQ(attach(first), kResultOk);
    // A thread timer of the host thread, with the module's procedure.
    ASSERT_TRUE(await_ticks(0, 3));
    std::vector<UINT_PTR> ids;
    on_host([&] { ids = module_timers_since(log.ticks, 0); });
    ASSERT_EQ(ids.size(), 1u);
    UINT_PTR first_id = ids[0];

    ASSERT_EQ(attach(second), kResultOk);
    size_t both_attached = 0;
    on_host([&] { both_attached = log.ticks.size(); });
    ASSERT_TRUE(await_ticks(0, 6));
    on_host([&] { ids = module_timers_since(log.ticks, both_attached); });
    ASSERT_EQ(ids.size(), 2u) << "each attached view has a timer of its own";
    UINT_PTR second_id = ids[0] == first_id ? ids[1] : ids[0];
    ASSERT_NE(second_id, first_id);

    size_t first_removed = 0;
    on_host([&] {
        first->vtbl->removed(first);
        first_removed = log.ticks.size();
    });
    // The second view's timer goes on; the first's has stopped.
    ASSERT_TRUE(await_ticks(second_id, 3));
    on_host([&] { EXPECT_EQ(module_timers_since(log.ticks, first_removed), std::vector<UINT_PTR>{second_id}); });

    // Attached again, the first view ticks again, on the same thread.
    ASSERT_EQ(attach(first), kResultOk);
    ASSERT_TRUE(await_ticks(0, 4));
    release(first);
    release(second);
    size_t all_released = 0;
    on_host([&] { all_released = log.ticks.size(); });
    // A timer of the test's own on the same thread, to see time pass there.
    UINT_PTR own = 0;
    on_host([&] { own = SetTimer(nullptr, 0, 20, nullptr); });
    ASSERT_NE(own, (UINT_PTR)0);
    EXPECT_TRUE(await_ticks(own, 5));
    on_host([&] {
        KillTimer(nullptr, own);
        EXPECT_TRUE(module_timers_since(log.ticks, all_released).empty());
    });
}

}  // namespace
