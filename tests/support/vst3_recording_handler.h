// An IComponentHandler double that records every edit call, with the thread
// it came on, and may react to performEdit the way a host does.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdint>
#include <mutex>
#include <vector>

#include "vst3_interfaces.h"

// The thread a call came on, as the host's own threads know theirs.
#ifdef _WIN32
typedef DWORD handler_thread_id;
static inline handler_thread_id handler_this_thread()
{
    return GetCurrentThreadId();
}
#else
// On other systems the id comes from gettid, so host_thread_id must be taken with
// handler_this_thread on the host's thread for the comparison in recording_handler_record to
// match.
typedef pid_t handler_thread_id;
static inline handler_thread_id handler_this_thread()
{
    return gettid();
}
#endif

struct handler_call {
    char kind;  // 'b' beginEdit, 's' performEdit, 'e' endEdit
    ParamID id;
    ParamValue value;  // performEdit only
    // True when the call came on the thread whose id was given to recording_handler_init.
    bool on_host_thread;
};

struct recording_handler {
    // Because the face is the first member, the IComponentHandler* handed to the plug-in can be
    // cast straight back to the whole record.
    IComponentHandler face;  // first: the handler is its face
    // Only counted. Release frees nothing at zero, because the test owns the record.
    int32_t ref_count;
    handler_thread_id host_thread_id;
    // Called after each performEdit is recorded, on the thread that made it.
    void (*on_perform)(void* context, ParamID id, ParamValue value);
    void* context;
    // Guards calls, since edits may arrive on threads other than the host's.
    std::mutex lock;
    std::vector<handler_call> calls;
};

static inline recording_handler* recording_handler_of(IComponentHandler* h)
{
    return (recording_handler*)h;
}

static inline void recording_handler_record(IComponentHandler* self, char kind, ParamID id, ParamValue value)
{
    recording_handler* h = recording_handler_of(self);
    // The lock is held only for the push, so concurrent edits from several threads each land whole
    // and in arrival order.
    std::lock_guard<std::mutex> hold(h->lock);
    h->calls.push_back({kind, id, value, handler_this_thread() == h->host_thread_id});
}

static inline tresult recording_handler_query_interface(IComponentHandler* self, const TUID iid, void** obj)
{
    if (vst3_uid_equal(iid, iid_FUnknown) || vst3_uid_equal(iid, iid_IComponentHandler)) {
        *obj = self;
        // A successful query takes a reference, as addRef does, so the caller owes a release.
        ++recording_handler_of(self)->ref_count;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

static inline uint32_t recording_handler_add_ref(IComponentHandler* self)
{
    return (uint32_t)++recording_handler_of(self)->ref_count;
}

static inline uint32_t recording_handler_release(IComponentHandler* self)
{
    return (uint32_t)--recording_handler_of(self)->ref_count;
}

static inline tresult recording_handler_begin(IComponentHandler* self, ParamID id)
{
    recording_handler_record(self, 'b', id, 0.0);
    return kResultOk;
}

static inline tresult recording_handler_perform(IComponentHandler* self, ParamID id, ParamValue value)
{
    recording_handler_record(self, 's', id, value);
    recording_handler* h = recording_handler_of(self);
    // The record's lock was already dropped when recording_handler_record returned, so the
    // callback may itself call recording_handler_calls or make further edits without deadlocking.
    if (h->on_perform != nullptr)
        h->on_perform(h->context, id, value);
    return kResultOk;
}

static inline tresult recording_handler_end(IComponentHandler* self, ParamID id)
{
    recording_handler_record(self, 'e', id, 0.0);
    return kResultOk;
}

// restartComponent is accepted and ignored; it is not recorded.
static inline tresult recording_handler_restart(IComponentHandler*, int32_t)
{
    return kResultOk;
}

// The slot order follows IComponentHandlerVtbl: FUnknown's three, then beginEdit, performEdit,
// endEdit, restartComponent.
static const IComponentHandlerVtbl recording_handler_table = {
    recording_handler_query_interface, recording_handler_add_ref, recording_handler_release,
    recording_handler_begin, recording_handler_perform, recording_handler_end, recording_handler_restart,
};

// Runs without the lock, so it must finish before the face is handed out; it also resets a reused
// handler, and the count of 1 is the test's own reference.
static inline void recording_handler_init(recording_handler& h, handler_thread_id host_thread_id)
{
    h.face.vtbl = &recording_handler_table;
    h.ref_count = 1;
    h.host_thread_id = host_thread_id;
    h.on_perform = nullptr;
    h.context = nullptr;
    h.calls.clear();
}

static inline std::vector<handler_call> recording_handler_calls(recording_handler& h)
{
    std::lock_guard<std::mutex> hold(h.lock);
    // Returns a copy taken under the lock, so the test can inspect it while edits keep arriving.
    return h.calls;
}
