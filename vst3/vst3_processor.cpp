#include "vst3_processor.h"

#include <cstdlib>
#include <cstring>

#include "silent_connection.h"
#include "vst3_class_ids.h"
#include "vst3_faces.h"

static const BusInfo input_bus = {kAudio, kInput, 1, u"Input", kMain, kDefaultActive};
static const BusInfo output_bus = {kAudio, kOutput, 1, u"Output", kMain, kDefaultActive};

// Rates the engine is designed for, with a wide margin: outside them its
// filter designs no longer give finite output.
static const float min_usable_rate = 1.0f;
static const float max_usable_rate = 10000000.0f;

// FUnknown, the same on every face.

static const vst3_face_answer processor_answers[] = {
    {&iid_FUnknown, offsetof(vst3_processor, component_face)},
    {&iid_IPluginBase, offsetof(vst3_processor, component_face)},
    {&iid_IComponent, offsetof(vst3_processor, component_face)},
    {&iid_IAudioProcessor, offsetof(vst3_processor, audio_processor_face)},
    {&iid_IProcessContextRequirements, offsetof(vst3_processor, context_requirements_face)},
    {&iid_IConnectionPoint, offsetof(vst3_processor, connection_face)},
};

static tresult processor_query_interface(vst3_processor* p, const char* iid, void** obj)
{
    return vst3_query_faces(p, &p->ref_count, processor_answers, iid, obj);
}

static uint32_t processor_add_ref(vst3_processor* p)
{
    return (uint32_t)++p->ref_count;
}

static uint32_t processor_release(vst3_processor* p)
{
    int32_t count = --p->ref_count;
    if (count == 0)
        free(p);
    return (uint32_t)count;
}

// Any thread; none of the three blocks.  The last release frees the processor.
static const vst3_unknown<vst3_processor> processor_unknown = {
    processor_query_interface, processor_add_ref, processor_release,
};
using component = vst3_face<IComponent, vst3_processor, offsetof(vst3_processor, component_face), processor_unknown>;
using audio_processor =
    vst3_face<IAudioProcessor, vst3_processor, offsetof(vst3_processor, audio_processor_face), processor_unknown>;
using context_requirements = vst3_face<IProcessContextRequirements, vst3_processor,
                                       offsetof(vst3_processor, context_requirements_face), processor_unknown>;
using connection_point =
    vst3_face<IConnectionPoint, vst3_processor, offsetof(vst3_processor, connection_face), processor_unknown>;

// The record behind the two faces most calls come through.
static vst3_processor* from_component(IComponent* face)
{
    return component::of(face);
}

static vst3_processor* from_audio_processor(IAudioProcessor* face)
{
    return audio_processor::of(face);
}

// IPluginBase and IComponent.

// Host UI thread, before any other call but the reference counting; never blocks.
static tresult component_initialize(IComponent* self, FUnknown* context)
{
    vst3_processor* p = from_component(self);
    if (p->host_context != nullptr)
        return kResultFalse;
    p->host_context = context;
    instance_core_init(&p->core);  // the engine's rate 0 until activation
    p->setup_rate = 0.0f;
    float defaults[param_count];
    for (int i = 0; i < param_count; ++i)
        defaults[i] = (float)param_table[i].default_value;
    instance_core_start(&p->core, defaults);
    p->processing_flag = 0;
    p->input_bus_active = 0;
    p->output_bus_active = 0;
    return kResultOk;
}

// Host UI thread; never blocks.
static tresult component_terminate(IComponent* self)
{
    from_component(self)->host_context = nullptr;
    return kResultOk;
}

// Host UI thread; never blocks.
static tresult component_get_controller_class_id(IComponent*, TUID class_id)
{
    if (class_id == nullptr)
        return kResultFalse;
    memcpy(class_id, controller_class_id.bytes, sizeof controller_class_id.bytes);
    return kResultOk;
}

// Host UI thread; never blocks.
static tresult component_set_io_mode(IComponent*, IoMode)
{
    return kNotImplemented;
}

static bool is_audio_direction(MediaType type, BusDirection dir)
{
    return type == kAudio && (dir == kInput || dir == kOutput);
}

// Host UI thread; never blocks.
static int32_t component_get_bus_count(IComponent*, MediaType type, BusDirection dir)
{
    return is_audio_direction(type, dir) ? 1 : 0;
}

// Host UI thread; never blocks.
static tresult component_get_bus_info(IComponent*, MediaType type, BusDirection dir, int32_t index, BusInfo* bus)
{
    if (!is_audio_direction(type, dir) || index != 0 || bus == nullptr)
        return kInvalidArgument;
    *bus = dir == kInput ? input_bus : output_bus;
    return kResultOk;
}

// Host UI thread; never blocks.
static tresult component_get_routing_info(IComponent*, RoutingInfo*, RoutingInfo*)
{
    return kNotImplemented;
}

// Host UI thread, while inactive; never blocks.
static tresult component_activate_bus(IComponent* self, MediaType type, BusDirection dir, int32_t index,
                                      TBool state)
{
    if (!is_audio_direction(type, dir) || index != 0)
        return kInvalidArgument;
    vst3_processor* p = from_component(self);
    if (dir == kInput)
        p->input_bus_active = state != 0;
    else
        p->output_bus_active = state != 0;
    return kResultOk;
}

// Host UI thread, while the audio thread is idle; never blocks.
static tresult component_set_active(IComponent* self, TBool state)
{
    vst3_processor* p = from_component(self);
    if (!state)
        return kResultOk;
    // Without a rate the engine can work at, the processor stays silent
    // until the host sets up a usable one and activates again.
    bool usable_rate = p->setup_rate >= min_usable_rate && p->setup_rate <= max_usable_rate;
    p->processing_flag = p->input_bus_active && p->output_bus_active && usable_rate;
    if (usable_rate) {
        instance_core_set_sample_rate(&p->core, p->setup_rate);
        instance_core_reset(&p->core);
    }
    return kResultOk;
}

// Any thread but the audio thread, also during process; waits only for the brief parameter lock.
static tresult component_set_state(IComponent* self, IBStream* stream)
{
    return vst3_processor_set_state(from_component(self), stream);
}

// Any thread but the audio thread, also during process; waits only for the brief parameter lock.
static tresult component_get_state(IComponent* self, IBStream* stream)
{
    return vst3_processor_get_state(from_component(self), stream);
}

static const IComponentVtbl component_table = {
    component::query_interface, component::add_ref, component::release,
    component_initialize, component_terminate,
    component_get_controller_class_id, component_set_io_mode, component_get_bus_count,
    component_get_bus_info, component_get_routing_info, component_activate_bus,
    component_set_active, component_set_state, component_get_state,
};

// IAudioProcessor.

// Host UI thread, while inactive; never blocks.
static tresult audio_set_bus_arrangements(IAudioProcessor*, SpeakerArrangement* inputs, int32_t num_ins,
                                          SpeakerArrangement* outputs, int32_t num_outs)
{
    if (num_ins < 0 || num_outs < 0)
        return kInvalidArgument;
    if (num_ins == 1 && num_outs == 1 && inputs != nullptr && outputs != nullptr && inputs[0] == kMono &&
        outputs[0] == kMono)
        return kResultOk;
    return kResultFalse;
}

// Host UI thread; never blocks.
static tresult audio_get_bus_arrangement(IAudioProcessor*, BusDirection dir, int32_t index, SpeakerArrangement* arr)
{
    if ((dir != kInput && dir != kOutput) || index != 0 || arr == nullptr)
        return kInvalidArgument;
    *arr = kMono;
    return kResultOk;
}

// Host UI thread; never blocks.
static tresult audio_can_process_sample_size(IAudioProcessor*, int32_t size)
{
    return size == kSample32 ? kResultOk : kNotImplemented;
}

// Host UI thread; never blocks.
static uint32_t audio_get_latency_samples(IAudioProcessor*)
{
    return 0;
}

// Host UI thread, while inactive; never blocks.
static tresult audio_setup_processing(IAudioProcessor* self, ProcessSetup* setup)
{
    if (setup == nullptr)
        return kInvalidArgument;
    from_audio_processor(self)->setup_rate = (float)setup->sampleRate;
    return kResultOk;
}

// Host UI or audio thread; never blocks.
static tresult audio_set_processing(IAudioProcessor*, TBool)
{
    return kNotImplemented;
}

// Audio thread; never blocks, allocates or makes a system call.
static tresult audio_process(IAudioProcessor* self, ProcessData* data)
{
    return vst3_processor_process(from_audio_processor(self), data);
}

// Host UI or audio thread; never blocks.
static uint32_t audio_get_tail_samples(IAudioProcessor*)
{
    return 0;
}

static const IAudioProcessorVtbl audio_processor_table = {
    audio_processor::query_interface, audio_processor::add_ref, audio_processor::release,
    audio_set_bus_arrangements, audio_get_bus_arrangement, audio_can_process_sample_size,
    audio_get_latency_samples, audio_setup_processing, audio_set_processing,
    audio_process, audio_get_tail_samples,
};

// IProcessContextRequirements: the processor never reads the process context.

// Host UI thread; never blocks.
static uint32_t requirements_get(IProcessContextRequirements*)
{
    return 0;
}

static const IProcessContextRequirementsVtbl context_requirements_table = {
    context_requirements::query_interface, context_requirements::add_ref, context_requirements::release,
    requirements_get,
};

// IConnectionPoint: the processor talks to nobody, so it accepts and forgets.

static const IConnectionPointVtbl connection_table = {
    connection_point::query_interface, connection_point::add_ref, connection_point::release,
    silent_connection_connect, silent_connection_disconnect, silent_connection_notify,
};

// Whatever thread calls the factory's createInstance; never blocks.
IComponent* vst3_processor_create()
{
    // Zeroed, so that a host calling out of order before initialize meets a
    // silent processor rather than undefined values.
    vst3_processor* p = (vst3_processor*)calloc(1, sizeof(vst3_processor));
    if (p == nullptr)
        return nullptr;
    p->component_face = &component_table;
    p->audio_processor_face = &audio_processor_table;
    p->context_requirements_face = &context_requirements_table;
    p->connection_face = &connection_table;
    p->ref_count = 1;
    p->host_context = nullptr;
    return (IComponent*)&p->component_face;
}
