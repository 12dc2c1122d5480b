// The audio thread's work: parameter changes before and after each block,
// the engine in between, denormals flushed for the whole call.  Nothing here
// allocates or waits; a lock held by a state thread only defers updates.
#include "param_rules.h"
#include "vst3_processor.h"

enum change_pass { before_block, after_block };

// A point at offset 0 holds for the whole block; the last point of a queue
// at a later offset takes effect after it.  Points in between are never
// read: the engine smooths every change itself.
static void apply_parameter_changes(vst3_processor* p, const ProcessData* data, change_pass pass)
{
    bool locked = instance_core_begin_pass(&p->core);

    IParameterChanges* changes = data->inputParameterChanges;
    int32_t queue_count = changes != nullptr ? changes->vtbl->getParameterCount(changes) : 0;
    for (int32_t q = 0; q < queue_count; ++q) {
        IParamValueQueue* queue = changes->vtbl->getParameterData(changes, q);
        if (queue == nullptr)
            continue;
        int32_t point_count = queue->vtbl->getPointCount(queue);
        if (point_count <= 0)
            continue;
        int32_t offset = 0;
        ParamValue value = 0.0;
        if (queue->vtbl->getPoint(queue, pass == before_block ? 0 : point_count - 1, &offset, &value) != kResultOk)
            continue;
        if (pass == before_block ? offset != 0 : offset <= 0)
            continue;
        int index = param_index_of_vst3_id(queue->vtbl->getParameterId(queue));
        if (index < 0)
            continue;
        double plain = param_snap_and_clamp(index, param_plain_from_normalized(index, value));
        instance_core_note(&p->core, locked, index, (float)plain);
    }
    instance_core_end_pass(&p->core, locked);
}

static float* first_channel(const AudioBusBuffers* buses, int32_t bus_count)
{
    if (bus_count <= 0 || buses == nullptr || buses[0].numChannels <= 0 || buses[0].channelBuffers32 == nullptr)
        return nullptr;
    return buses[0].channelBuffers32[0];
}

static void clear(float* channel, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        channel[i] = 0.0f;
}

// Every output channel but, when keep_first is set, the first of the first bus.
static void clear_outputs(const ProcessData* data, int32_t n, bool keep_first)
{
    if (data->outputs == nullptr)
        return;
    for (int32_t b = 0; b < data->numOutputs; ++b) {
        const AudioBusBuffers& bus = data->outputs[b];
        if (bus.channelBuffers32 == nullptr)
            continue;
        for (int32_t c = 0; c < bus.numChannels; ++c) {
            if (keep_first && b == 0 && c == 0)
                continue;
            if (bus.channelBuffers32[c] != nullptr)
                clear(bus.channelBuffers32[c], n);
        }
    }
}

// Mono: the first input channel through the engine into the first output
// channel.  A host that sends more channels than negotiated gets the others
// cleared; a missing input is heard as silence; without an output channel
// there is nothing to write.
static void run_engine(vst3_processor* p, const ProcessData* data, int32_t n)
{
    const float* in = first_channel(data->inputs, data->numInputs);
    float* out = first_channel(data->outputs, data->numOutputs);
    if (out != nullptr) {
        if (in == nullptr) {
            clear(out, n);
            in = out;
        }
        instance_core_process(&p->core, in, out, n);
    }
    clear_outputs(data, n, true);
}

tresult vst3_processor_process(vst3_processor* p, ProcessData* data)
{
    if (data == nullptr)
        return kResultOk;
    unsigned saved_bits = instance_core_audio_begin();

    apply_parameter_changes(p, data, before_block);
    int32_t n = data->numSamples > 0 ? data->numSamples : 0;
    if (p->processing_flag)
        run_engine(p, data, n);
    else
        clear_outputs(data, n, false);
    apply_parameter_changes(p, data, after_block);
    instance_core_audio_end(saved_bits);
    return kResultOk;
}
