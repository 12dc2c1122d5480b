// The engine as the plain sample-by-sample definition: every coefficient
// recomputed every oversampled sample, each resampler section run as a
// scalar chain.  engine_process must give the same bits; the reference test
// holds it to that, and the benchmark times it as the baseline.
#pragma once

#include "engine.h"

static inline float plain_chain(resampler& rs, float v)
{
    for (int k = 0; k < resampler_sections; ++k) {
        float a = rs.b0[k] * v;
        float y = rs.z1[k] + a;
        rs.z1[k] = (v * rs.b1[k] + rs.p[k] * y) + rs.z2[k];
        rs.z2[k] = rs.q[k] * y + a;
        v = y;
    }
    return v;
}

static inline float plain_oversampled_step(engine& e, float v)
{
    clipper_update_controls(e.clipper, false);
    clipper_update_coeffs(e.clipper);
    float y = clipper_process(e.clipper, v);
    float h = param_smoother_step(e.heat_gain);
    tone_update_controls(e.tone, false);
    tone_update_coeffs(e.tone);
    return tone_process(e.tone, y * h);
}

static inline void plain_process(engine& e, const float* in, float* out, int n)
{
    for (int i = 0; i < n; ++i) {
        float dry = engine_input_sample(in[i]);
        float x = dry * 4.0f;
        float w = highpass1_step(e.input_hp[1], highpass1_step(e.input_hp[0], x));
        float q0;
        int f = e.os_factor;
        if (f < 2) {
            q0 = plain_oversampled_step(e, w);
        } else {
            float group[16];
            group[0] = plain_chain(e.upsampler, w * (float)f);
            for (int j = 1; j < f; ++j)
                group[j] = plain_chain(e.upsampler, 0.0f);
            for (int j = 0; j < f; ++j)
                group[j] = plain_oversampled_step(e, group[j]);
            q0 = plain_chain(e.downsampler, group[0]);
            for (int j = 1; j < f; ++j)
                plain_chain(e.downsampler, group[j]);
        }
        float q = highpass1_step(e.output_hp[1], highpass1_step(e.output_hp[0], q0));
        float m = param_smoother_step(e.mix);
        float makeup = approx_pow2(m * (-2.703428f) * 1.442695f) * 3.5505533f + 0.7621998f;
        float vol = param_smoother_step(e.volume);
        float byp = param_smoother_step(e.bypass);
        float mixed = (q - x) * m + x;
        out[i] = (vol * (mixed * makeup) - dry) * byp + dry;
    }
}
