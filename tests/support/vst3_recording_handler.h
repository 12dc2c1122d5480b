// An IComponentHandler double that records every edit call, with the thread
// it came on, and may react to performEdit the way a host does.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "vst3_interfaces.h"

struct handler_call {
    char kind;  // 'b' beginEdit, 's' performEdit, 'e' endEdit
    ParamID id;
    ParamValue value;  // performEdit only
    bool on_host_thread;
};

struct recording_handler {
    IComponentHandler face;  // first: the handler is its face
    int32_t ref_count;
    DWORD host_thread_id;
    // Called after each performEdit is recorded, on the thread that made it.
    void (*on_perform)(void* context, ParamID id, ParamValue value);
    void* context;
    CRITICAL_SECTION lock;
    std::vector<handler_call> calls;
};

static inline recording_handler* recording_handler_of(IComponentHandler* h)
{
    return (recording_handler*)h;
}

static inline void recording_handler_record(IComponentHandler* self, char kind, ParamID id, ParamValue value)
{
    recording_handler* h = recording_handler_of(self);
    EnterCriticalSection(&h->lock);
    h->calls.push_back({kind, id, value, GetCurrentThreadId() == h->host_thread_id});
    LeaveCriticalSection(&h->lock);
}

static inline tresult recording_handler_query_interface(IComponentHandler* self, const TUID iid, void** obj)
{
    if (vst3_uid_equal(iid, iid_FUnknown) || vst3_uid_equal(iid, iid_IComponentHandler)) {
        *obj = self;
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
    if (h->on_perform != nullptr)
        h->on_perform(h->context, id, value);
    return kResultOk;
}

static inline tresult recording_handler_end(IComponentHandler* self, ParamID id)
{
    recording_handler_record(self, 'e', id, 0.0);
    return kResultOk;
}

static inline tresult recording_handler_restart(IComponentHandler*, int32_t)
{
    return kResultOk;
}

static const IComponentHandlerVtbl recording_handler_table = {
    recording_handler_query_interface, recording_handler_add_ref, recording_handler_release,
    recording_handler_begin, recording_handler_perform, recording_handler_end, recording_handler_restart,
};

static inline void recording_handler_init(recording_handler& h, DWORD host_thread_id)
{
    h.face.vtbl = &recording_handler_table;
    h.ref_count = 1;
    h.host_thread_id = host_thread_id;
    h.on_perform = nullptr;
    h.context = nullptr;
    InitializeCriticalSection(&h.lock);
}

static inline void recording_handler_free(recording_handler& h)
{
    DeleteCriticalSection(&h.lock);
}

static inline std::vector<handler_call> recording_handler_calls(recording_handler& h)
{
    EnterCriticalSection(&h.lock);
    std::vector<handler_call> copy = h.calls;
    LeaveCriticalSection(&h.lock);
    return copy;
}
