// One mono block as a host hands it to process: one bus each way, one
// channel each, and the block's parameter changes (null for none).
#pragma once

#include "vst3_interfaces.h"

struct test_block {
    float* in_channel;
    float* out_channel;
    AudioBusBuffers input;
    AudioBusBuffers output;
    ProcessData data;
};

// In place: the buses point into the block itself.
static inline void test_block_init(test_block& b, const float* in, float* out, int32_t n,
                                   IParameterChanges* changes)
{
    b.in_channel = (float*)in;
    b.out_channel = out;
    b.input = {1, 0, {&b.in_channel}};
    b.output = {1, 0, {&b.out_channel}};
    b.data = {};
    b.data.processMode = kRealtime;
    b.data.symbolicSampleSize = kSample32;
    b.data.numSamples = n;
    b.data.numInputs = 1;
    b.data.numOutputs = 1;
    b.data.inputs = &b.input;
    b.data.outputs = &b.output;
    b.data.inputParameterChanges = changes;
}
