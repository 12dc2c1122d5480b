// One mono overdrive channel: input filters, oversampled clipping, Heat gain
// and tone, output filters, dry/wet blend, volume and a bypass crossfade.
// A plain record without pointers or heap memory; not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clipper_stage.h"
#include "engine_rest.h"
#include "highpass1.h"
#include "param_smoother.h"
#include "param_table.h"
#include "resampler.h"
#include "tone_stage.h"

enum {
    engine_max_os_factor = 16,
    // Oversampled samples per stage pass: room for a whole number of groups
    // at every factor, small enough to stay in the first-level cache.
    engine_os_buffer_length = 256
};

struct engine {
    highpass1 input_hp[2];      // 7.09 Hz, 15.52 Hz
    resampler upsampler;        // ratio +os_factor
    clipper_stage clipper;
    param_smoother heat_gain;
    tone_stage tone;
    resampler downsampler;      // ratio -os_factor
    highpass1 output_hp[2];     // 3.12 Hz, 1.59 Hz
    param_smoother mix;
    param_smoother volume;
    param_smoother bypass;      // weight of the processed signal
    int32_t os_factor;
    float values[param_count];  // last plain value applied per parameter
    float sample_rate;
    // The build of the loops to run, a cpu_encoding (cpu_features.h): the
    // best the processor runs.  The same bits whichever.
    int32_t encoding;
    // Everything above is the state that the rest test compares; below, what
    // no sample hands to the next.
    engine_rest rest;
    float os_buffer[engine_os_buffer_length];  // a run of host samples, oversampled
};

static_assert(offsetof(engine, rest) <= engine_state_room, "engine_rest has no room for the engine's state");

// Whether the engine rests in silence: the zero samples it is given cost a
// copy of the output, not the stages (engine_rest.h).
static inline bool engine_resting(const engine& e)
{
    return e.rest.resting;
}

// What the engine makes of one input sample.  A sample that is no number
// (NaN, an infinity) is heard as silence, and any other is limited to 2^20
// in magnitude (+120 dB), far beyond any real signal: so one bad sample
// passes without leaving the filters' memory infinite or NaN, and every
// sample a real signal holds goes through untouched.
static inline float engine_input_sample(float v)
{
    __m128 x = _mm_set_ss(v);
    __m128 finite = _mm_cmplt_ss(_mm_and_ps(x, _mm_castsi128_ps(_mm_cvtsi32_si128(0x7FFFFFFF))),
                                 _mm_set_ss(__builtin_inff()));
    x = _mm_and_ps(x, finite);
    x = _mm_min_ss(_mm_max_ss(x, _mm_set_ss(-1048576.0f)), _mm_set_ss(1048576.0f));
    return _mm_cvtss_f32(x);
}

void engine_init(engine& e);
void engine_set_sample_rate(engine& e, float fs);
void engine_reset(engine& e);
void engine_set_parameter(engine& e, int index, float x);
void engine_process(engine& e, const float* in, float* out, int32_t n);
