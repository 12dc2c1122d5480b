// An IComponentHandler double for a host whose UI thread is the test's own:
// records each edit the plug-in tells it, in order, with no lock.
#pragma once

#include <cstdint>
#include <vector>

#include "vst3_interfaces.h"

struct edit_log_entry {
    char kind;  // 'b' beginEdit, 's' performEdit, 'e' endEdit
    ParamID id;
    ParamValue value;  // performEdit only
};

struct edit_log {
    IComponentHandler face;  // first: the log is its face
    int32_t ref_count;
    std::vector<edit_log_entry> edits;
};

static inline edit_log* edit_log_of(IComponentHandler* h)
{
    return (edit_log*)h;
}

static inline tresult edit_log_query_interface(IComponentHandler* self, const TUID iid, void** obj)
{
    if (vst3_uid_equal(iid, iid_FUnknown) || vst3_uid_equal(iid, iid_IComponentHandler)) {
        *obj = self;
        ++edit_log_of(self)->ref_count;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

static inline uint32_t edit_log_add_ref(IComponentHandler* self)
{
    return (uint32_t)++edit_log_of(self)->ref_count;
}

static inline uint32_t edit_log_release(IComponentHandler* self)
{
    return (uint32_t)--edit_log_of(self)->ref_count;
}

static inline tresult edit_log_begin(IComponentHandler* self, ParamID id)
{
    edit_log_of(self)->edits.push_back({'b', id, 0.0});
    return kResultOk;
}

static inline tresult edit_log_perform(IComponentHandler* self, ParamID id, ParamValue value)
{
    edit_log_of(self)->edits.push_back({'s', id, value});
    return kResultOk;
}

static inline tresult edit_log_end(IComponentHandler* self, ParamID id)
{
    edit_log_of(self)->edits.push_back({'e', id, 0.0});
    return kResultOk;
}

static inline tresult edit_log_restart(IComponentHandler*, int32_t)
{
    return kResultOk;
}

static const IComponentHandlerVtbl edit_log_table = {
    edit_log_query_interface, edit_log_add_ref, edit_log_release,
    edit_log_begin, edit_log_perform, edit_log_end, edit_log_restart,
};

static inline void edit_log_init(edit_log& log)
{
    log.face.vtbl = &edit_log_table;
    log.ref_count = 1;
    log.edits.clear();
}
