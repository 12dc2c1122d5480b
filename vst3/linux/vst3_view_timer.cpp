#include "vst3_view_timer.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

#include "editor.h"
#include "vst3_faces.h"
#include "vst3_view.h"

// Frequent enough for the page's values to follow a host's automation
// smoothly; the page's own messages come through the descriptor at once.
static const uint64_t idle_period_ms = 20;

struct vst3_run_loop_client {
    const IEventHandlerVtbl* event_face;  // also the FUnknown face
    const ITimerHandlerVtbl* timer_face;
    int32_t ref_count;
    IRunLoop* run_loop;  // one reference held until stopped
    editor* idled;       // null before start and once stopped
    int watched_fd;      // registered with the run loop; -1 when not
    uint8_t timer_registered;
};

// The run loop the context given to IPluginFactory3::setHostContext lent,
// one reference held; null when it lent none.
static std::atomic<IRunLoop*> factory_run_loop{nullptr};

// The run loop of whichever offers one, with a reference; null if none does.
static IRunLoop* run_loop_of(FUnknown* offerer)
{
    void* run_loop = nullptr;
    if (offerer == nullptr || offerer->vtbl->queryInterface(offerer, iid_IRunLoop.bytes, &run_loop) != kResultOk)
        return nullptr;
    return (IRunLoop*)run_loop;
}

// The context itself is not kept: a host may hand one that lives only for
// the call.  Hosts give it once, as the module loads, so a view never takes
// the run loop while another thread replaces it.
tresult vst3_view_set_host_context(FUnknown* context)
{
    IRunLoop* run_loop = run_loop_of(context);
    IRunLoop* previous = factory_run_loop.exchange(run_loop);
    if (previous != nullptr)
        previous->vtbl->release(previous);
    return run_loop != nullptr ? kResultOk : kNotImplemented;
}

static const vst3_face_answer client_answers[] = {
    {&iid_FUnknown, offsetof(vst3_run_loop_client, event_face)},
    {&iid_IEventHandler, offsetof(vst3_run_loop_client, event_face)},
    {&iid_ITimerHandler, offsetof(vst3_run_loop_client, timer_face)},
};

// Host UI thread, as all of the run loop's calls; none blocks.
static tresult client_query_interface(vst3_run_loop_client* c, const char* iid, void** obj)
{
    return vst3_query_faces(c, &c->ref_count, client_answers, iid, obj);
}

static uint32_t client_add_ref(vst3_run_loop_client* c)
{
    return (uint32_t)++c->ref_count;
}

static uint32_t client_release(vst3_run_loop_client* c)
{
    int32_t count = --c->ref_count;
    if (count == 0)
        free(c);
    return (uint32_t)count;
}

static const vst3_unknown<vst3_run_loop_client> client_unknown = {client_query_interface, client_add_ref,
                                                                   client_release};
using event_handler =
    vst3_face<IEventHandler, vst3_run_loop_client, offsetof(vst3_run_loop_client, event_face), client_unknown>;
using timer_handler =
    vst3_face<ITimerHandler, vst3_run_loop_client, offsetof(vst3_run_loop_client, timer_face), client_unknown>;

static void unwatch_fd(vst3_run_loop_client* c)
{
    if (c->watched_fd < 0)
        return;
    c->run_loop->vtbl->unregisterEventHandler(c->run_loop, (IEventHandler*)&c->event_face);
    c->watched_fd = -1;
}

// An edit run from editor_idle may lead the host to close the view, and the
// client with it: it is held for the call.  Once the helper has gone its
// descriptor is closed, and the host must stop watching that number before
// it polls again, as another file may soon be given it.
static void client_idle(vst3_run_loop_client* c)
{
    if (c->idled == nullptr)
        return;
    client_add_ref(c);
    editor_idle(c->idled);
    if (c->idled != nullptr && editor_event_fd(c->idled) != c->watched_fd)
        unwatch_fd(c);
    client_release(c);
}

// Host UI thread, when the descriptor is readable or has hung up.
static void client_on_fd_is_set(IEventHandler* self, int)
{
    client_idle(event_handler::of(self));
}

// Host UI thread, every idle period.
static void client_on_timer(ITimerHandler* self)
{
    client_idle(timer_handler::of(self));
}

static const IEventHandlerVtbl event_handler_table = {
    event_handler::query_interface, event_handler::add_ref, event_handler::release, client_on_fd_is_set,
};

static const ITimerHandlerVtbl timer_handler_table = {
    timer_handler::query_interface, timer_handler::add_ref, timer_handler::release, client_on_timer,
};

int vst3_view_timer_reserve(vst3_view_timer* t, IPlugFrame* frame)
{
    if (t->client != nullptr)
        return 0;
    IRunLoop* run_loop = run_loop_of((FUnknown*)frame);
    if (run_loop == nullptr) {
        run_loop = factory_run_loop.load();
        if (run_loop == nullptr)
            return -1;
        run_loop->vtbl->addRef(run_loop);
    }
    vst3_run_loop_client* c = (vst3_run_loop_client*)calloc(1, sizeof(vst3_run_loop_client));
    if (c == nullptr) {
        run_loop->vtbl->release(run_loop);
        return -1;
    }
    c->event_face = &event_handler_table;
    c->timer_face = &timer_handler_table;
    c->ref_count = 1;
    c->run_loop = run_loop;
    c->watched_fd = -1;
    t->client = c;
    return 0;
}

int vst3_view_timer_start(vst3_view_timer* t, editor* idled)
{
    vst3_run_loop_client* c = t->client;
    int fd = editor_event_fd(idled);
    if (c == nullptr || fd < 0)
        return -1;
    if (c->run_loop->vtbl->registerEventHandler(c->run_loop, (IEventHandler*)&c->event_face, fd) != kResultOk)
        return -1;
    c->watched_fd = fd;
    if (c->run_loop->vtbl->registerTimer(c->run_loop, (ITimerHandler*)&c->timer_face, idle_period_ms) != kResultOk)
        return -1;
    c->timer_registered = 1;
    c->idled = idled;
    return 0;
}

void vst3_view_timer_stop(vst3_view_timer* t)
{
    vst3_run_loop_client* c = t->client;
    if (c == nullptr)
        return;
    unwatch_fd(c);
    if (c->timer_registered)
        c->run_loop->vtbl->unregisterTimer(c->run_loop, (ITimerHandler*)&c->timer_face);
    c->timer_registered = 0;
    c->idled = nullptr;
    c->run_loop->vtbl->release(c->run_loop);
    c->run_loop = nullptr;
    t->client = nullptr;
    client_release(c);
}
