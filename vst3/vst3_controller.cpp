#include "vst3_controller.h"

#include <cstdlib>
#include <cstring>

#include "editor.h"
#include "param_text.h"
#include "silent_connection.h"
#include "vst3_faces.h"
#include "vst3_stream.h"
#include "vst3_view.h"

// FUnknown, the same on every face.

static const vst3_face_answer controller_answers[] = {
    {&iid_FUnknown, offsetof(vst3_controller, edit_controller_face)},
    {&iid_IPluginBase, offsetof(vst3_controller, edit_controller_face)},
    {&iid_IEditController, offsetof(vst3_controller, edit_controller_face)},
    {&iid_IMidiMapping, offsetof(vst3_controller, midi_mapping_face)},
    {&iid_IConnectionPoint, offsetof(vst3_controller, connection_face)},
};

static tresult controller_query_interface(vst3_controller* c, const char* iid, void** obj)
{
    return vst3_query_faces(c, &c->ref_count, controller_answers, iid, obj);
}

static uint32_t controller_add_ref(vst3_controller* c)
{
    return (uint32_t)++c->ref_count;
}

static uint32_t controller_release(vst3_controller* c)
{
    int32_t count = --c->ref_count;
    if (count == 0) {
        // The host holds the only references to the views; a view it still
        // holds is cut loose, so that its later calls touch nothing of ours.
        for (uint64_t slot = 0; slot < c->view_count; ++slot) {
            if (c->views[slot] != nullptr)
                c->views[slot]->owner.owner = nullptr;
        }
        free(c->views);
        if (c->component_handler != nullptr)
            c->component_handler->vtbl->release(c->component_handler);
        free(c);
    }
    return (uint32_t)count;
}

// Any thread; none of the three blocks.  The last release frees the controller.
static const vst3_unknown<vst3_controller> controller_unknown = {
    controller_query_interface, controller_add_ref, controller_release,
};
using edit_controller =
    vst3_face<IEditController, vst3_controller, offsetof(vst3_controller, edit_controller_face), controller_unknown>;
using midi_mapping =
    vst3_face<IMidiMapping, vst3_controller, offsetof(vst3_controller, midi_mapping_face), controller_unknown>;
using connection_point =
    vst3_face<IConnectionPoint, vst3_controller, offsetof(vst3_controller, connection_face), controller_unknown>;

// IPluginBase and IEditController.

// Host UI thread; never blocks.
static tresult edit_initialize(IEditController* self, FUnknown* context)
{
    vst3_controller* c = edit_controller::of(self);
    if (c->host_context != nullptr)
        return kResultFalse;
    c->host_context = context;
    for (int i = 0; i < param_count; ++i)
        c->values[i] = param_table[i].default_value;
    return kResultOk;
}

// Host UI thread; never blocks.
static tresult edit_terminate(IEditController* self)
{
    edit_controller::of(self)->host_context = nullptr;
    return kResultOk;
}

// Sends one value to every open editor.  A push may run edits of other
// views on this thread meanwhile, and the host may make or release views in
// them: the list is read afresh for every slot.
static void push_to_editors(vst3_controller* c, int index)
{
    for (uint64_t slot = 0; slot < c->view_count; ++slot) {
        vst3_view* v = c->views[slot];
        if (v != nullptr && v->editor != nullptr)
            editor_set_parameter(v->editor, (uint32_t)index, (float)c->values[index]);
    }
}

// Host UI thread; blocks only while each open editor takes the values.
static tresult edit_set_component_state(IEditController* self, IBStream* stream)
{
    float values[param_count];
    if (stream == nullptr || !read_state_values(stream, values))
        return kResultFalse;
    vst3_controller* c = edit_controller::of(self);
    for (int i = 0; i < param_count; ++i)
        c->values[i] = values[i];
    for (int i = 0; i < param_count; ++i)
        push_to_editors(c, i);
    return kResultOk;
}

// The processor holds the whole state; the controller has none to keep.
// Host UI thread; never blocks.
static tresult edit_set_state(IEditController*, IBStream*)
{
    return kNotImplemented;
}

// Host UI thread; never blocks.
static tresult edit_get_state(IEditController*, IBStream*)
{
    return kNotImplemented;
}

// Host UI thread; never blocks.
static int32_t edit_get_parameter_count(IEditController*)
{
    return param_count;
}

static void copy_title(String128 to, const char16_t* from)
{
    for (int i = 0; i < 127 && from[i] != 0; ++i)
        to[i] = from[i];
}

// Host UI thread; never blocks.
static tresult edit_get_parameter_info(IEditController*, int32_t index, ParameterInfo* info)
{
    if (index < 0 || index >= param_count || info == nullptr)
        return kResultFalse;
    const param_desc& p = param_table[index];
    memset(info, 0, sizeof *info);
    info->id = p.vst3_id;
    copy_title(info->title, p.title);
    copy_title(info->shortTitle, p.short_title);
    copy_title(info->units, p.units);
    info->stepCount = p.step_count;
    info->defaultNormalizedValue = p.default_normalized;
    info->unitId = p.vst3_unit_id;
    info->flags = p.vst3_flags;
    return kResultOk;
}

// Host UI thread; never blocks.
static tresult edit_get_param_string_by_value(IEditController*, ParamID id, ParamValue normalized, char16* string)
{
    int index = param_index_of_vst3_id(id);
    if (index < 0 || string == nullptr)
        return kResultFalse;
    String128 text;
    if (!format_plain_value(param_plain_from_normalized(index, normalized), text))
        return kResultFalse;
    memcpy(string, text, sizeof text);
    return kResultOk;
}

// Host UI thread; never blocks.
static tresult edit_get_param_value_by_string(IEditController*, ParamID id, char16* string, ParamValue* normalized)
{
    int index = param_index_of_vst3_id(id);
    if (index < 0 || string == nullptr || normalized == nullptr)
        return kResultFalse;
    *normalized = param_normalized_from_plain(index, parse_plain_value(string));
    return kResultOk;
}

// These three cannot report an error: an id that names no parameter gives 0.

// Host UI thread; never blocks.
static ParamValue edit_normalized_param_to_plain(IEditController*, ParamID id, ParamValue normalized)
{
    int index = param_index_of_vst3_id(id);
    return index < 0 ? 0.0 : param_plain_from_normalized(index, normalized);
}

// Host UI thread; never blocks.
static ParamValue edit_plain_param_to_normalized(IEditController*, ParamID id, ParamValue plain)
{
    int index = param_index_of_vst3_id(id);
    return index < 0 ? 0.0 : param_normalized_from_plain(index, plain);
}

// Host UI thread; never blocks.
static ParamValue edit_get_param_normalized(IEditController* self, ParamID id)
{
    int index = param_index_of_vst3_id(id);
    return index < 0 ? 0.0 : param_normalized_from_plain(index, edit_controller::of(self)->values[index]);
}

// Host UI thread; blocks only while each open editor takes the value.
static tresult edit_set_param_normalized(IEditController* self, ParamID id, ParamValue value)
{
    int index = param_index_of_vst3_id(id);
    if (index < 0)
        return kResultFalse;
    // Not a number cannot be clamped into the range; it is refused instead.
    if (value != value)
        return kInvalidArgument;
    vst3_controller* c = edit_controller::of(self);
    c->values[index] = param_snap_and_clamp(index, param_plain_from_normalized(index, value));
    push_to_editors(c, index);
    return kResultOk;
}

// Host UI thread; never blocks.
static tresult edit_set_component_handler(IEditController* self, IComponentHandler* handler)
{
    vst3_controller* c = edit_controller::of(self);
    if (handler == c->component_handler)
        return kResultOk;
    if (c->component_handler != nullptr)
        c->component_handler->vtbl->release(c->component_handler);
    c->component_handler = handler;
    if (handler != nullptr)
        handler->vtbl->addRef(handler);
    return kResultOk;
}

// An edit from a view's page: stored as the controller's value, then told
// to the host.  The page is not answered here; the host's echo through
// setParamNormalized does that, for every open editor.
static void page_edit(void* owner, uint32_t index, float value, vst3_edit_phase phase)
{
    vst3_controller* c = (vst3_controller*)owner;
    if (index >= (uint32_t)param_count || value != value)
        return;
    // Without a handler the host cannot hear of the edit; the value stays
    // as the host last set it.
    IComponentHandler* handler = c->component_handler;
    if (handler == nullptr)
        return;
    c->values[index] = param_snap_and_clamp((int)index, (double)value);
    ParamID id = param_table[index].vst3_id;
    ParamValue normalized = param_normalized_from_plain((int)index, c->values[index]);
    if (phase == vst3_edit_begin)
        handler->vtbl->beginEdit(handler, id);
    handler->vtbl->performEdit(handler, id, normalized);
    if (phase == vst3_edit_end)
        handler->vtbl->endEdit(handler, id);
}

// A view being destroyed gives its slot back.
static void forget_view(void* owner, vst3_view* v)
{
    vst3_controller* c = (vst3_controller*)owner;
    for (uint64_t slot = 0; slot < c->view_count; ++slot) {
        if (c->views[slot] == v) {
            c->views[slot] = nullptr;
            return;
        }
    }
}

// Host UI thread; never blocks (the editor opens in attached).  The view
// goes into the first free slot, or into one new slot at the end.
static IPlugView* edit_create_view(IEditController* self, FIDString name)
{
    if (name == nullptr || strcmp(name, "editor") != 0)
        return nullptr;
    vst3_controller* c = edit_controller::of(self);
    vst3_view* v = vst3_view_create({c, page_edit, forget_view, c->values, param_count});
    if (v == nullptr)
        return nullptr;
    uint64_t slot = 0;
    while (slot < c->view_count && c->views[slot] != nullptr)
        ++slot;
    if (slot == c->view_count) {
        vst3_view** grown = (vst3_view**)realloc(c->views, (size_t)(c->view_count + 1) * sizeof *grown);
        if (grown == nullptr) {
            free(v);
            return nullptr;
        }
        c->views = grown;
        c->view_count += 1;
    }
    c->views[slot] = v;
    return (IPlugView*)&v->plug_view_face;
}

static const IEditControllerVtbl edit_controller_table = {
    edit_controller::query_interface, edit_controller::add_ref, edit_controller::release,
    edit_initialize, edit_terminate,
    edit_set_component_state, edit_set_state, edit_get_state,
    edit_get_parameter_count, edit_get_parameter_info,
    edit_get_param_string_by_value, edit_get_param_value_by_string,
    edit_normalized_param_to_plain, edit_plain_param_to_normalized,
    edit_get_param_normalized, edit_set_param_normalized,
    edit_set_component_handler, edit_create_view,
};

// IMidiMapping: no MIDI controller is mapped to any parameter.

// Host UI thread; never blocks.
static tresult midi_get_controller_assignment(IMidiMapping*, int32_t, int16_t, CtrlNumber, ParamID*)
{
    return kInvalidArgument;
}

static const IMidiMappingVtbl midi_mapping_table = {
    midi_mapping::query_interface, midi_mapping::add_ref, midi_mapping::release, midi_get_controller_assignment,
};

// IConnectionPoint: the controller learns the processor's state only through
// the host, so it accepts and forgets.

static const IConnectionPointVtbl connection_table = {
    connection_point::query_interface, connection_point::add_ref, connection_point::release,
    silent_connection_connect, silent_connection_disconnect, silent_connection_notify,
};

// Whatever thread calls the factory's createInstance; never blocks.
IEditController* vst3_controller_create()
{
    vst3_controller* c = (vst3_controller*)calloc(1, sizeof(vst3_controller));
    if (c == nullptr)
        return nullptr;
    c->edit_controller_face = &edit_controller_table;
    c->midi_mapping_face = &midi_mapping_table;
    c->connection_face = &connection_table;
    c->ref_count = 1;
    c->host_context = nullptr;
    c->component_handler = nullptr;
    c->views = nullptr;
    c->view_count = 0;
    return (IEditController*)&c->edit_controller_face;
}
