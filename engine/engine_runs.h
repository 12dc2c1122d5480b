// The block loop of engine_process, written once and built once per
// instruction encoding (cpu_features.h): engine.cpp builds it in SSE2 and in
// AVX with four lanes, engine_avx2.cpp (compiled for AVX2) with eight.  Every
// function here has internal linkage, so that no build of one encoding can
// stand in for another's.
#pragma once

#include "clipper_plan.h"
#include "control_glide.h"
#include "engine.h"
#include "tone_plan.h"

constexpr float input_gain = 4.0f;

// The planned coefficients of oversampled_steps: the group being solved and
// the group being planned take turns in the two slots.  They live in the
// frame of process_runs, so that neither frame grows past one page: a larger
// frame would call the Windows stack probe.
template <int W>
struct coefficient_slots {
    clipper_coeffs<W> clip[2];
    tone_coeffs<W> tone[2];
};

// The host-rate steps around the oversampled part: the input gain and
// filters, and the output filters, blend, volume and bypass.
__attribute__((always_inline)) static inline float host_input_step(highpass1* hp, float in_sample)
{
    float x = engine_input_sample(in_sample) * input_gain;
    return highpass1_step(hp[1], highpass1_step(hp[0], x));
}

// Level compensation for the blend: 3.5505533 e^(-2.703428 m) + 0.7621998.
static inline float mix_makeup(float m)
{
    return approx_pow2(m * (-2.703428f) * 1.442695f) * 3.5505533f + 0.7621998f;
}

// The makeup of the Mix value last seen.  The makeup is a function of the
// value's bits alone, and a smoother at rest repeats its value to the bit,
// so it is computed again only when those bits change.
struct makeup_memo {
    uint32_t mix_bits;
    float makeup;
};

static inline makeup_memo makeup_memo_of(float m)
{
    return {bits_of(m), mix_makeup(m)};
}

__attribute__((always_inline)) static inline float host_output_step(highpass1* hp, param_smoother& mix,
                                                                    makeup_memo& seen, param_smoother& volume,
                                                                    param_smoother& bypass, float in_sample, float q0)
{
    float dry = engine_input_sample(in_sample);
    float x = dry * input_gain;
    float q = highpass1_step(hp[1], highpass1_step(hp[0], q0));
    float m = param_smoother_step(mix);
    if (bits_of(m) != seen.mix_bits)
        seen = makeup_memo_of(m);
    float vol = param_smoother_step(volume);
    float byp = param_smoother_step(bypass);
    // The dry part of the blend is the gained input, before the input filters.
    float mixed = (q - x) * m + x;
    return (vol * (mixed * seen.makeup) - dry) * byp + dry;
}

// The oversampled part of a run, in place: clip, Heat gain, tone.
//
// The solve of each sample depends on the one before, a long chain; all else
// is arranged to run alongside it.  A stage whose controls glide has its
// coefficients planned one group of samples (as many as V has lanes) ahead
// of the solve, in four phases placed between the solves of the current
// group: the plan depends only on the targets.  A stage at rest uses one set
// of coefficients throughout.  With `waves`, the upsampler's filter wave runs just ahead of
// the solve and the downsampler's just behind it, in the same loop: os holds
// the zero-stuffed input and ends up holding the filtered output, each
// sample passing through both filters and the stages in the order a
// sample-by-sample loop takes.  With `host`, the host-rate steps join the
// loop too and the run reads in and writes out: without oversampling os is
// unused; with it, os comes zeroed, each input sample is filtered and
// stuffed into os just before the upsampler's wave takes it, and each kept
// sample of the downsampler goes through the output steps as it comes out.
template <class V, bool clip_moves, bool tone_moves, bool waves, bool host>
__attribute__((always_inline)) static inline void oversampled_steps(engine& e,
                                                                    coefficient_slots<lanes_of<V>::count>& slots,
                                                                    float* os, int32_t count, const float* in,
                                                                    float* out)
{
    enum { depth = resampler_wave_depth, width = lanes_of<V>::count, per_phase = width / 4 };
    highpass1 input_hp[2] = {e.input_hp[0], e.input_hp[1]};
    highpass1 output_hp[2] = {e.output_hp[0], e.output_hp[1]};
    param_smoother mix = e.mix, volume = e.volume, bypass = e.bypass;
    makeup_memo makeup = makeup_memo_of(mix.state);
    clipper_state cs = {e.clipper.S0, e.clipper.S1, e.clipper.S2, e.clipper.S3};
    tone_state ts = {e.tone.s0, e.tone.s1, e.tone.s2, e.tone.s3};
    const smoother_settings& heat = e.heat_gain.settings;
    float heat_state = e.heat_gain.state, heat_target = e.heat_gain.target;

    // Planned groups alternate between two slots; a stage at rest keeps its
    // one set in lane 0 of slot 0.  Once every glide has ended, planning
    // stops: the groups from `planned` on use the resting sets, in lane 0 of
    // the slot that the group before the last planned one leaves free.
    clipper_coeffs<width>* clip = slots.clip;
    tone_coeffs<width>* tone = slots.tone;
    // The clipper's plan work is kept per slot: the input-side node of a
    // group is planned only once the group needs it (clipper_plan.h).
    clipper_plan_work<V> clip_work[2];
    bool node_ready[2] = {true, true};
    tone_plan_work<V> tone_work;
    if (!clip_moves)
        clipper_coeffs_of(e.clipper, clip[0]);
    if (!tone_moves)
        tone_coeffs_of(e.tone, tone[0]);

    int32_t groups = (count + width - 1) / width;
    int32_t last_lanes = count - (groups - 1) * width;
    int32_t planned = groups;
    control_glide glide = {};
    V drive, corner_a, corner_b, position;
    if (clip_moves || tone_moves) {
        control_glide_begin(glide, e.clipper, e.tone);
        if (tone_moves)
            tone_plan_begin(e.tone, tone_work);
        int lanes = groups > 1 ? width : last_lanes;
        control_glide_group(glide, lanes, drive, corner_a, corner_b, position);
        if (clip_moves) {
            clipper_plan_controls(e.clipper, clip_work[0], drive, corner_a, corner_b, lanes);
            clipper_plan_linear(e.clipper, clip_work[0], clip[0]);
            clipper_plan_junction(clip_work[0], clip[0]);
            node_ready[0] = false;
        }
        if (tone_moves)
            tone_plan_group(e.tone, tone_work, tone[0], position);
    }

    // With oversampling: the zero-stuffed position of the next host sample in
    // and the position of the next sample the decimation keeps, as
    // resampler_pick keeps them; both are host samples in_next and out_next
    // of the run.  A run holds whole groups of f, so the decimation phase
    // comes back to where it started.
    int32_t f = e.os_factor;
    float gain = (float)f;
    int32_t in_next = 0, in_at = 0, out_next = 0;
    int32_t kept_first = e.downsampler.counter;
    int32_t out_at = kept_first + depth;
    if (waves && host) {
        // Those the wave's start takes.
        for (; in_at < depth; in_at += f)
            os[in_at] = host_input_step(input_hp, in[in_next++]) * gain;
    }

    // The downsampler's wave starts inside the loop, where the compiler cannot
    // tell that each of its steps comes after the start: zeroed, to say so.
    resampler_wave up, down = {};
    if (waves)
        resampler_wave_start(e.upsampler, up, os);
    for (int32_t g = 0; g < groups; ++g) {
        bool plan_g = g < planned;
        const clipper_coeffs<width>& cc = !clip_moves ? clip[0] : plan_g ? clip[g & 1] : clip[planned & 1];
        const tone_coeffs<width>& tc = !tone_moves ? tone[0] : plan_g ? tone[g & 1] : tone[planned & 1];
        int clip_lanes = clip_moves && plan_g ? width - 1 : 0, tone_lanes = tone_moves && plan_g ? width - 1 : 0;
        auto step = [&](int l) __attribute__((always_inline)) {
            int32_t j = g * width + l;
            if (waves) {
                // Upsampler: the step that takes sample j + depth finishes sample j;
                // the wave's end finishes the last depth samples at once.
                if (j + depth < count) {
                    if (host && j + depth == in_at) {
                        os[in_at] = host_input_step(input_hp, in[in_next++]) * gain;
                        in_at += f;
                    }
                    os[j] = resampler_wave_step(up, os[j + depth]);
                } else if (j + depth == count)
                    resampler_wave_finish(e.upsampler, up, os, count);
            }
            float v = host && !waves ? host_input_step(input_hp, in[j]) : os[j];
            float y = clipper_solve(cc, clip_moves ? l & clip_lanes : 0, cs, v, [&]() __attribute__((always_inline)) {
                if (clip_moves && plan_g && !node_ready[g & 1]) {
                    clipper_plan_node(clip_work[g & 1], clip[g & 1]);
                    node_ready[g & 1] = true;
                }
            });
            heat_state = smoother_step(heat, heat_state, heat_target);
            float t = tone_solve(tc, tone_moves ? l & tone_lanes : 0, ts, y * heat_state);
            if (host && !waves)
                out[j] = host_output_step(output_hp, mix, makeup, volume, bypass, in[j], t);
            else
                os[j] = t;
            if (waves) {
                // Downsampler: sample j goes in, sample j - depth comes out.
                if (j >= depth) {
                    float q = resampler_wave_step(down, os[j]);
                    os[j - depth] = q;
                    if (host && j == out_at) {
                        // in[out_next] is still the input: out is written behind in.
                        out[out_next] = host_output_step(output_hp, mix, makeup, volume, bypass, in[out_next], q);
                        ++out_next;
                        out_at += f;
                    }
                } else if (j == depth - 1)
                    resampler_wave_start(e.downsampler, down, os);
            }
        };
        int32_t next = g + 1;
        if (next == groups) {
            for (int l = 0; l < last_lanes; ++l)
                step(l);
            break;
        }
        if (next >= planned) {
            for (int l = 0; l < width; ++l)
                step(l);
            continue;
        }
        int next_lanes = next + 1 < groups ? width : last_lanes;
        clipper_coeffs<width>& clip_next = clip[next & 1];
        tone_coeffs<width>& tone_next = tone[next & 1];
        if (clip_moves || tone_moves)
            control_glide_group(glide, next_lanes, drive, corner_a, corner_b, position);
        if (clip_moves) {
            clipper_plan_controls(e.clipper, clip_work[next & 1], drive, corner_a, corner_b, next_lanes);
            node_ready[next & 1] = false;
        }
        if (tone_moves)
            tone_plan_position(tone_work, tone_next, position);
        for (int l = 0; l < per_phase; ++l)
            step(l);
        if (clip_moves)
            clipper_plan_linear(e.clipper, clip_work[next & 1], clip_next);
        if (tone_moves)
            tone_plan_prewarp(e.tone, tone_work, tone_next);
        for (int l = per_phase; l < 2 * per_phase; ++l)
            step(l);
        if (clip_moves)
            clipper_plan_junction(clip_work[next & 1], clip_next);
        if (tone_moves)
            tone_plan_first_node(e.tone, tone_work, tone_next);
        for (int l = 2 * per_phase; l < 3 * per_phase; ++l)
            step(l);
        if (tone_moves)
            tone_plan_other_nodes(e.tone, tone_work, tone_next);
        for (int l = 3 * per_phase; l < width; ++l)
            step(l);

        // All glides over and the clipper's capacitances still: every later
        // sample would repeat the next group's last lane.
        if ((clip_moves || tone_moves) && next + 1 < groups && control_glide_resting(glide) &&
            (!clip_moves || e.clipper.coeffs_settled)) {
            planned = next + 1;
            // Group g, which used slot planned & 1, is done.
            control_glide_end(glide, e.clipper, e.tone);
            if (clip_moves) {
                if (!node_ready[next & 1])
                    clipper_plan_node(clip_work[next & 1], clip_next);
                clipper_adopt_lane(e.clipper, clip_next, width - 1);
                clipper_coeffs_of(e.clipper, clip[planned & 1]);
            }
            if (tone_moves) {
                tone_adopt_lane(e.tone, tone_next, width - 1);
                tone_coeffs_of(e.tone, tone[planned & 1]);
            }
        }
    }
    if (waves)
        resampler_wave_finish(e.downsampler, down, os, count);
    if (waves && host) {
        // The kept samples the wave's end gave.
        for (int32_t i = out_next; i < count / f; ++i)
            out[i] = host_output_step(output_hp, mix, makeup, volume, bypass, in[i], os[kept_first + i * f]);
    }
    if (clip_moves || tone_moves)
        control_glide_end(glide, e.clipper, e.tone);
    if (clip_moves && planned == groups) {
        int last = (groups - 1) & 1;
        if (!node_ready[last])
            clipper_plan_node(clip_work[last], clip[last]);
        clipper_adopt_lane(e.clipper, clip[last], last_lanes - 1);
    }
    if (tone_moves && planned == groups)
        tone_adopt_lane(e.tone, tone[(groups - 1) & 1], last_lanes - 1);

    e.clipper.S0 = cs.S0;
    e.clipper.S1 = cs.S1;
    e.clipper.S2 = cs.S2;
    e.clipper.S3 = cs.S3;
    e.tone.s0 = ts.s0;
    e.tone.s1 = ts.s1;
    e.tone.s2 = ts.s2;
    e.tone.s3 = ts.s3;
    e.heat_gain.state = heat_state;
    if (host) {
        e.input_hp[0] = input_hp[0];
        e.input_hp[1] = input_hp[1];
        e.output_hp[0] = output_hp[0];
        e.output_hp[1] = output_hp[1];
        e.mix = mix;
        e.volume = volume;
        e.bypass = bypass;
    }
}

// The steps of one stage configuration, built in the encoding's own
// instructions: encoding::run (engine.cpp, engine_avx2.cpp) holds
// oversampled_steps with the encoding's lanes.
template <class encoding, bool waves, bool host, class slots_type>
__attribute__((always_inline)) static inline void oversampled_run(engine& e, slots_type& slots, float* os,
                                                                  int32_t count, const float* in = nullptr,
                                                                  float* out = nullptr)
{
    bool clip_moves = clipper_moving(e.clipper), tone_moves = tone_moving(e.tone);
    if (clip_moves && tone_moves)
        encoding::template run<true, true, waves, host>(e, slots, os, count, in, out);
    else if (clip_moves)
        encoding::template run<true, false, waves, host>(e, slots, os, count, in, out);
    else if (tone_moves)
        encoding::template run<false, true, waves, host>(e, slots, os, count, in, out);
    else
        encoding::template run<false, false, waves, host>(e, slots, os, count, in, out);
}

// The block goes through the stages a run of host samples at a time: input
// filters, upsampler, the oversampled steps, downsampler, blend.  Each stage
// sees its samples in the same order as a sample-by-sample loop would, so
// the output is the same to the bit, and each stage's loop stays small
// enough for the processor to overlap its steps.
template <class encoding>
__attribute__((always_inline)) static inline void process_runs(engine& e, const float* in, float* out, int32_t n)
{
    int32_t f = e.os_factor;
    int32_t run_max = engine_os_buffer_length / f;
    float host_run[engine_os_buffer_length];
    coefficient_slots<lanes_of<typename encoding::lanes>::count> slots;
    while (n > 0) {
        int32_t run = n < run_max ? n : run_max;
        int32_t count = run * f;

        if (f < 2) {
            // Without oversampling the whole path is one loop.
            oversampled_run<encoding, false, true>(e, slots, nullptr, run, in, out);
        } else {
            if (count > 2 * resampler_wave_depth) {
                // Zero insertion as resampler_stuff does it: the loop stuffs
                // the filtered input samples as it goes.
                for (int32_t t = 0; t < count; ++t)
                    e.os_buffer[t] = 0.0f;
                oversampled_run<encoding, true, true>(e, slots, e.os_buffer, count, in, out);
            } else {
                // Too short a run for the waves to start and end inside it.
                for (int32_t i = 0; i < run; ++i)
                    host_run[i] = host_input_step(e.input_hp, in[i]);
                resampler_process(e.upsampler, host_run, e.os_buffer, run);
                oversampled_run<encoding, false, false>(e, slots, e.os_buffer, count);
                resampler_process(e.downsampler, e.os_buffer, host_run, count);
                makeup_memo makeup = makeup_memo_of(e.mix.state);
                for (int32_t i = 0; i < run; ++i)
                    out[i] = host_output_step(e.output_hp, e.mix, makeup, e.volume, e.bypass, in[i], host_run[i]);
            }
        }

        in += run;
        out += run;
        n -= run;
    }
}

// The AVX2 build (engine_avx2.cpp); only for processors that run it.
void engine_process_avx2(engine& e, const float* in, float* out, int32_t n);
