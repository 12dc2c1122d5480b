// A Linux host's side of a plug view, for tests: an IRunLoop of the test's
// own, run on the test's thread with poll(), an IPlugFrame that lends it (or
// lends none) and records the view's resize requests, and a host context
// that lends it as IPluginFactory3::setHostContext receives one.
#pragma once

#include <cstdint>
#include <vector>

#include "vst3_interfaces.h"

struct test_run_loop_watch {
    IEventHandler* handler;  // one reference held while registered
    int fd;
};

struct test_run_loop_timer {
    ITimerHandler* handler;  // one reference held while registered
    uint64_t period_ms;
    long long due_ms;
};

struct test_run_loop {
    IRunLoop face;  // first: the run loop is its face
    int32_t ref_count;
    std::vector<test_run_loop_watch> watches;
    std::vector<test_run_loop_timer> timers;
    // Polls that found a watched descriptor closed: the plug-in closed it
    // without unregistering it first.
    int closed_fd_polls;
};

void test_run_loop_init(test_run_loop& loop);

// Waits up to max_wait_ms for a watched descriptor or the next timer, then
// calls each handler whose descriptor is ready and each timer that is due.
// A handler unregistered by an earlier call in the same round is not called.
void test_run_loop_run_once(test_run_loop* loop, int max_wait_ms);

struct test_frame {
    IPlugFrame face;  // first: the frame is its face
    int32_t ref_count;
    test_run_loop* run_loop;  // what queryInterface lends as IRunLoop; null: none
    std::vector<ViewRect> resize_requests;
};

void test_frame_init(test_frame& frame, test_run_loop* run_loop);

struct test_host_context {
    FUnknown face;  // first: the context is its face
    int32_t ref_count;
    test_run_loop* run_loop;
};

void test_host_context_init(test_host_context& context, test_run_loop* run_loop);
