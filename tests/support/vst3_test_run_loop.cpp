/*
 * Implements the host-side doubles for a Linux plug view: a run loop, a plug frame and a host
 * context, each a record whose first member is its face, so every face pointer casts back to its
 * record and reference counts are only counted. The frame and context both answer IRunLoop by
 * lending the same loop through lend_run_loop, which takes a reference on the loop. Registrations
 * hold one reference on their handler until unregistered. test_run_loop_run_once polls watched
 * descriptors for at most the time to the earliest timer, then calls ready handlers and due
 * timers, rechecking each against the live lists.
 */
#include "vst3_test_run_loop.h"

#include <poll.h>

#include <algorithm>

#include "monotonic_clock.h"

// Each double is its own face and only counts the references taken on it.
template <typename record, typename face>
static uint32_t add_ref_of(face* self)
{
    return (uint32_t)++((record*)self)->ref_count;
}

template <typename record, typename face>
static uint32_t release_of(face* self)
{
    return (uint32_t)--((record*)self)->ref_count;
}

static test_run_loop* loop_of(IRunLoop* self)
{
    return (test_run_loop*)self;
}

// Lends the run loop as IRunLoop (and FUnknown when it is the object asked).
static tresult lend_run_loop(test_run_loop* loop, const TUID iid, void** obj)
{
    // A null loop means the frame or context lends none; FUnknown is answered by the callers
    // themselves.
    if (loop == nullptr || !vst3_uid_equal(iid, iid_IRunLoop)) {
        *obj = nullptr;
        return kNoInterface;
    }
    ++loop->ref_count;
    *obj = &loop->face;
    return kResultOk;
}

static tresult loop_query_interface(IRunLoop* self, const TUID iid, void** obj)
{
    if (vst3_uid_equal(iid, iid_FUnknown)) {
        ++loop_of(self)->ref_count;
        *obj = self;
        return kResultOk;
    }
    return lend_run_loop(loop_of(self), iid, obj);
}

// A handler registers once per descriptor; unregistering drops all of its.
static tresult loop_register_event_handler(IRunLoop* self, IEventHandler* handler, int fd)
{
    // Each call adds a watch and a reference, even for a handler or descriptor already registered.
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    handler->vtbl->addRef(handler);
    loop_of(self)->watches.push_back({handler, fd});
    return kResultOk;
}

// Drops every registration of handler, and the reference taken for each.
template <typename registration, typename handler_face>
static tresult drop_registrations(std::vector<registration>& registrations, handler_face* handler)
{
    bool found = false;
    // Walking backwards keeps erase from skipping entries; each match releases one reference, so a
    // handler watching descriptors 5 and 7 is erased and released twice.
    for (size_t i = registrations.size(); i-- > 0;) {
        if (registrations[i].handler == handler) {
            registrations.erase(registrations.begin() + (long)i);
            handler->vtbl->release(handler);
            found = true;
        }
    }
    return found ? kResultOk : kInvalidArgument;
}

static tresult loop_unregister_event_handler(IRunLoop* self, IEventHandler* handler)
{
    return drop_registrations(loop_of(self)->watches, handler);
}

static tresult loop_register_timer(IRunLoop* self, ITimerHandler* handler, uint64_t milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    handler->vtbl->addRef(handler);
    // The first firing comes one period after registering: registered at 1000 ms with 250 gives
    // due 1250.
    loop_of(self)->timers.push_back({handler, milliseconds, monotonic_ms() + (long long)milliseconds});
    return kResultOk;
}

static tresult loop_unregister_timer(IRunLoop* self, ITimerHandler* handler)
{
    return drop_registrations(loop_of(self)->timers, handler);
}

static const IRunLoopVtbl loop_table = {
    loop_query_interface, add_ref_of<test_run_loop, IRunLoop>, release_of<test_run_loop, IRunLoop>,
    loop_register_event_handler, loop_unregister_event_handler,
    loop_register_timer, loop_unregister_timer,
};

void test_run_loop_init(test_run_loop& loop)
{
    loop.face.vtbl = &loop_table;
    loop.ref_count = 1;
    loop.watches.clear();
    loop.timers.clear();
    loop.closed_fd_polls = 0;
}

static bool is_watched(const test_run_loop* loop, const test_run_loop_watch& watch)
{
    return std::any_of(loop->watches.begin(), loop->watches.end(), [&](const test_run_loop_watch& w) {
        return w.handler == watch.handler && w.fd == watch.fd;
    });
}

static test_run_loop_timer* running_timer(test_run_loop* loop, ITimerHandler* handler)
{
    for (test_run_loop_timer& t : loop->timers)
        if (t.handler == handler)
            return &t;
    return nullptr;
}

void test_run_loop_run_once(test_run_loop* loop, int max_wait_ms)
{
    long long now = monotonic_ms();
    // The wait shrinks to the earliest timer, and an overdue one gives 0: with a limit of 100 and
    // a timer due in 30, the wait is 30.
    long long wait = max_wait_ms;
    for (const test_run_loop_timer& t : loop->timers)
        wait = std::min(wait, std::max(0LL, t.due_ms - now));

    // A snapshot, because handlers may register or unregister during the callbacks; polled[i]
    // pairs with watches[i].
    std::vector<test_run_loop_watch> watches = loop->watches;
    std::vector<pollfd> polled;
    for (const test_run_loop_watch& w : watches)
        polled.push_back({w.fd, POLLIN, 0});
    // The result is ignored and revents is read instead; with no watches this just sleeps for the
    // wait.
    poll(polled.data(), polled.size(), (int)wait);

    for (size_t i = 0; i < polled.size(); ++i) {
        // POLLNVAL marks a descriptor that is not open; it is counted and its handler is not
        // called.
        if (polled[i].revents & POLLNVAL) {
            ++loop->closed_fd_polls;
            continue;
        }
        // is_watched skips a watch that an earlier onFDIsSet in this round unregistered.
        if (polled[i].revents != 0 && is_watched(loop, watches[i]))
            watches[i].handler->vtbl->onFDIsSet(watches[i].handler, watches[i].fd);
    }

    // Due handlers are gathered first and looked up again one by one, because onTimer may
    // unregister timers and reshape the vector.
    std::vector<ITimerHandler*> due;
    now = monotonic_ms();
    for (const test_run_loop_timer& t : loop->timers)
        if (t.due_ms <= now)
            due.push_back(t.handler);
    for (ITimerHandler* handler : due) {
        test_run_loop_timer* t = running_timer(loop, handler);
        if (t == nullptr)
            continue;
        // Rescheduled from now, before onTimer runs: with period 250, due 1250 and a round at
        // 1262, the next firing is due at 1512.
        t->due_ms = now + (long long)t->period_ms;
        handler->vtbl->onTimer(handler);
    }
}

static test_frame* frame_of(IPlugFrame* self)
{
    return (test_frame*)self;
}

static tresult frame_query_interface(IPlugFrame* self, const TUID iid, void** obj)
{
    if (vst3_uid_equal(iid, iid_FUnknown) || vst3_uid_equal(iid, iid_IPlugFrame)) {
        ++frame_of(self)->ref_count;
        *obj = self;
        return kResultOk;
    }
    // Besides itself, the frame answers only IRunLoop, and only when it was given a loop.
    return lend_run_loop(frame_of(self)->run_loop, iid, obj);
}

static tresult frame_resize_view(IPlugFrame* self, IPlugView*, ViewRect* size)
{
    if (size == nullptr)
        return kInvalidArgument;
    // Each request is only recorded; the view is not resized or called back.
    frame_of(self)->resize_requests.push_back(*size);
    return kResultOk;
}

static const IPlugFrameVtbl frame_table = {
    frame_query_interface, add_ref_of<test_frame, IPlugFrame>, release_of<test_frame, IPlugFrame>,
    frame_resize_view,
};

void test_frame_init(test_frame& frame, test_run_loop* run_loop)
{
    frame.face.vtbl = &frame_table;
    frame.ref_count = 1;
    frame.run_loop = run_loop;
    frame.resize_requests.clear();
}

static test_host_context* context_of(FUnknown* self)
{
    return (test_host_context*)self;
}

static tresult context_query_interface(FUnknown* self, const TUID iid, void** obj)
{
    if (vst3_uid_equal(iid, iid_FUnknown)) {
        ++context_of(self)->ref_count;
        *obj = self;
        return kResultOk;
    }
    // Answers FUnknown itself and IRunLoop by lending the loop, as a context passed to
    // setHostContext may be asked.
    return lend_run_loop(context_of(self)->run_loop, iid, obj);
}

static const FUnknownVtbl context_table = {
    context_query_interface, add_ref_of<test_host_context, FUnknown>, release_of<test_host_context, FUnknown>,
};

void test_host_context_init(test_host_context& context, test_run_loop* run_loop)
{
    context.face.vtbl = &context_table;
    context.ref_count = 1;
    context.run_loop = run_loop;
}
