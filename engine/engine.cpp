#include "engine.h"

#include "clipper_plan.h"
#include "control_glide.h"
#include "cpu_features.h"
#include "tone_plan.h"

static const float level_cutoff = 3.1830971f;    // 50 ms
static const float input_gain = 4.0f;

// Tone positions along the pot, one per 5 % of the Tone control; the last
// entry repeats so that interpolation at the top end stays inside the table.
static const float tone_taper[22] = {
    0.0f, 0.0742931f, 0.116187f, 0.14277f, 0.180259f, 0.239614f, 0.369825f, 0.595395f,
    0.757983f, 0.844386f, 0.893214f, 0.919288f, 0.944411f, 0.953084f, 0.957435f, 0.962373f,
    0.967974f, 0.974329f, 0.981539f, 0.989719f, 1.0f, 1.0f,
};

void engine_init(engine& e)
{
    e = engine();
    clipper_init(e.clipper);
    tone_init(e.tone);
    smoother_set_cutoff(e.heat_gain.settings, level_cutoff, 0.0f);
    smoother_set_cutoff(e.mix.settings, level_cutoff, 0.0f);
    smoother_set_cutoff(e.volume.settings, level_cutoff, 0.0f);
    smoother_set_cutoff(e.bypass.settings, level_cutoff, 0.0f);
    e.sample_rate = 0.0f;
    e.use_avx = cpu_runs_avx();
}

// The smallest integer factor that brings the rate to 176.4 kHz, at most 16.
static int32_t oversampling_factor(float fs)
{
    float r = 176400.0f / fs;
    if (!(r < (float)engine_max_os_factor))
        return engine_max_os_factor;
    // Only a rate that is no rate (negative, -0) gets here below 1; a factor
    // below 1 would leave processing without a run length.
    if (!(r > 0.0f))
        return 1;
    int32_t n = truncate_to_int(r);
    if (r - (float)n > 0.0f)
        n += 1;
    return n;
}

void engine_set_sample_rate(engine& e, float fs)
{
    e.sample_rate = fs;
    highpass1_design(e.input_hp[0], fs, 7.09f);
    highpass1_design(e.input_hp[1], fs, 15.52f);

    e.os_factor = oversampling_factor(fs);
    float f = (float)e.os_factor;
    if (e.os_factor >= 2) {
        float cf = (1.2456399f * f + (-0.83545053f)) * approx_rcp(f + (-0.48647094f));
        resampler_init(e.upsampler, e.os_factor, cf);
        resampler_init(e.downsampler, -e.os_factor, cf);
    }

    float fo = f * fs;
    clipper_set_sample_rate(e.clipper, fo);
    tone_set_sample_rate(e.tone, fo);
    smoother_set_sample_rate(e.heat_gain.settings, fo);

    highpass1_design(e.output_hp[0], fs, 3.12f);
    highpass1_design(e.output_hp[1], fs, 1.59f);
    smoother_set_sample_rate(e.mix.settings, fs);
    smoother_set_sample_rate(e.volume.settings, fs);
    smoother_set_sample_rate(e.bypass.settings, fs);
}

void engine_reset(engine& e)
{
    highpass1_reset(e.input_hp[0]);
    highpass1_reset(e.input_hp[1]);
    if (e.os_factor >= 2) {
        resampler_reset(e.upsampler);
        resampler_reset(e.downsampler);
    }
    clipper_reset(e.clipper);
    e.heat_gain.state = e.heat_gain.target;
    tone_reset(e.tone);
    highpass1_reset(e.output_hp[0]);
    highpass1_reset(e.output_hp[1]);
    e.mix.state = e.mix.target;
    e.volume.state = e.volume.target;
    e.bypass.state = e.bypass.target;
}

static float clamp_to(float v, float lo, float hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

static float tone_target_of(float x)
{
    // The factor is just below 0.2, so Tone 100 interpolates inside entries 19 and 20.
    float y = x * 0.19999999f;
    int32_t k = truncate_to_int(y);
    float target = tone_taper[k] + (tone_taper[k + 1] - tone_taper[k]) * (y - (float)k);
    return clamp_to(target, 0.001f, 0.999f);
}

static float volume_target_of(float x)
{
    float v = x * 0.01f;
    if (v < 0.001f)
        return 0.0f;
    // 10^(1.2 (v - 1)) / 4 above a tenth; below, the exponent bends down steeply.
    float c = v < 0.1f ? approx_rcp(v) * 0.01f + 0.8f : 1.0f - v;
    float ex = c * (-1.2f) * 3.321928f;
    return approx_pow2(ex) * 0.25f;
}

void engine_set_parameter(engine& e, int index, float x)
{
    if (index < 0 || index >= param_count)
        return;
    // Callers clamp already; this keeps a stray value from indexing outside the
    // taper table or a NaN from reaching the smoothers and the saved state.
    if (x != x)
        return;
    x = clamp_to(x, (float)param_table[index].minimum, (float)param_table[index].maximum);
    e.values[index] = x;

    switch (index) {
    case param_drive:
        e.clipper.drive_target = clamp_to(approx_pow2(x * 0.03318557f + (-3.166179f)) - 0.03214286f, 0.0f, 1.0f);
        break;
    case param_tone:
        e.tone.tone_target = tone_target_of(x);
        break;
    case param_heat: {
        float p = approx_pow2(-0.039863136f * x + 1.9931569f);
        e.clipper.corner_a_target = p * 720.48413f;
        e.clipper.corner_b_target = p * 5663.6753f;
        e.heat_gain.target = (4.771561e-5f * x + (-0.010261261f)) * x + 1.393774f;
        break;
    }
    case param_mix:
        e.mix.target = approx_pow2(x * 0.0561471f + (-5.5849624f)) - 0.020833334f;
        break;
    case param_volume:
        e.volume.target = volume_target_of(x);
        break;
    case param_bypass:
        e.bypass.target = x >= 0.5f ? 0.0f : 1.0f;
        break;
    }
}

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
// coefficients planned one group of four samples ahead of the solve, in four
// phases placed between the solves of the current group: the plan depends
// only on the targets.  A stage at rest uses one set of coefficients
// throughout.  With `waves`, the upsampler's filter wave runs just ahead of
// the solve and the downsampler's just behind it, in the same loop: os holds
// the zero-stuffed input and ends up holding the filtered output, each
// sample passing through both filters and the stages in the order a
// sample-by-sample loop takes.  With `host`, the host-rate steps join the
// loop too and the run reads in and writes out: without oversampling os is
// unused; with it, os comes zeroed, each input sample is filtered and
// stuffed into os just before the upsampler's wave takes it, and each kept
// sample of the downsampler goes through the output steps as it comes out.
template <bool clip_moves, bool tone_moves, bool waves, bool host>
__attribute__((always_inline)) static inline void oversampled_steps(engine& e, float* os, int32_t count,
                                                                    const float* in, float* out)
{
    enum { depth = resampler_wave_depth };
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
    // stops: the groups from `planned` on use the resting sets.
    clipper_coeffs4 clip[2], clip_rest;
    tone_coeffs4 tone[2], tone_rest;
    // The clipper's plan work is kept per slot: the input-side node of a
    // group is planned only once the group needs it (clipper_plan.h).
    clipper_plan_work clip_work[2];
    bool node_ready[2] = {true, true};
    tone_plan_work tone_work;
    if (!clip_moves)
        clipper_coeffs_of(e.clipper, clip[0]);
    if (!tone_moves)
        tone_coeffs_of(e.tone, tone[0]);

    int32_t groups = (count + 3) / 4;
    int32_t last_lanes = count - (groups - 1) * 4;
    int32_t planned = groups;
    control_glide glide = {};
    f4 drive, corner_a, corner_b, position;
    if (clip_moves || tone_moves) {
        control_glide_begin(glide, e.clipper, e.tone);
        if (tone_moves)
            tone_plan_begin(e.tone, tone_work);
        int lanes = groups > 1 ? 4 : last_lanes;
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

    resampler_wave up = {}, down = {};
    if (waves)
        resampler_wave_start(e.upsampler, up, os);
    for (int32_t g = 0; g < groups; ++g) {
        bool plan_g = g < planned;
        const clipper_coeffs4& cc = !clip_moves ? clip[0] : plan_g ? clip[g & 1] : clip_rest;
        const tone_coeffs4& tc = !tone_moves ? tone[0] : plan_g ? tone[g & 1] : tone_rest;
        int clip_lanes = clip_moves && plan_g ? 3 : 0, tone_lanes = tone_moves && plan_g ? 3 : 0;
        auto step = [&](int l) __attribute__((always_inline)) {
            int32_t j = g * 4 + l;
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
            for (int l = 0; l < 4; ++l)
                step(l);
            continue;
        }
        int next_lanes = next + 1 < groups ? 4 : last_lanes;
        clipper_coeffs4& clip_next = clip[next & 1];
        tone_coeffs4& tone_next = tone[next & 1];
        if (clip_moves || tone_moves)
            control_glide_group(glide, next_lanes, drive, corner_a, corner_b, position);
        if (clip_moves) {
            clipper_plan_controls(e.clipper, clip_work[next & 1], drive, corner_a, corner_b, next_lanes);
            node_ready[next & 1] = false;
        }
        if (tone_moves)
            tone_plan_position(tone_work, tone_next, position);
        step(0);
        if (clip_moves)
            clipper_plan_linear(e.clipper, clip_work[next & 1], clip_next);
        if (tone_moves)
            tone_plan_prewarp(e.tone, tone_work, tone_next);
        step(1);
        if (clip_moves)
            clipper_plan_junction(clip_work[next & 1], clip_next);
        if (tone_moves)
            tone_plan_first_node(e.tone, tone_work, tone_next);
        step(2);
        if (tone_moves)
            tone_plan_other_nodes(e.tone, tone_work, tone_next);
        step(3);

        // All glides over and the clipper's capacitances still: every later
        // sample would repeat the next group's last lane.
        if ((clip_moves || tone_moves) && next + 1 < groups && control_glide_resting(glide) &&
            (!clip_moves || e.clipper.coeffs_settled)) {
            planned = next + 1;
            control_glide_end(glide, e.clipper, e.tone);
            if (clip_moves) {
                if (!node_ready[next & 1])
                    clipper_plan_node(clip_work[next & 1], clip_next);
                clipper_adopt_lane(e.clipper, clip_next, 3);
                clipper_coeffs_of(e.clipper, clip_rest);
            }
            if (tone_moves) {
                tone_adopt_lane(e.tone, tone_next, 3);
                tone_coeffs_of(e.tone, tone_rest);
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

// The steps built twice, in the SSE2 and in the AVX encoding (cpu_features.h).
// Not inlined, so that no caller's frame grows past one page: a larger
// frame would call the Windows stack probe.
template <bool clip_moves, bool tone_moves, bool waves, bool host>
__attribute__((noinline)) static void oversampled_run_sse2(engine& e, float* os, int32_t count, const float* in,
                                                           float* out)
{
    oversampled_steps<clip_moves, tone_moves, waves, host>(e, os, count, in, out);
}

template <bool clip_moves, bool tone_moves, bool waves, bool host>
__attribute__((noinline, target("avx,prefer-vector-width=128"))) static void oversampled_run_avx(
    engine& e, float* os, int32_t count, const float* in, float* out)
{
    oversampled_steps<clip_moves, tone_moves, waves, host>(e, os, count, in, out);
}

template <bool avx, bool clip_moves, bool tone_moves, bool waves, bool host>
__attribute__((always_inline)) static inline void oversampled_run_in(engine& e, float* os, int32_t count,
                                                                     const float* in, float* out)
{
    if (avx)
        oversampled_run_avx<clip_moves, tone_moves, waves, host>(e, os, count, in, out);
    else
        oversampled_run_sse2<clip_moves, tone_moves, waves, host>(e, os, count, in, out);
}

template <bool avx, bool waves, bool host>
__attribute__((always_inline)) static inline void oversampled_run(engine& e, float* os, int32_t count,
                                                                  const float* in = nullptr, float* out = nullptr)
{
    bool clip_moves = clipper_moving(e.clipper), tone_moves = tone_moving(e.tone);
    if (clip_moves && tone_moves)
        oversampled_run_in<avx, true, true, waves, host>(e, os, count, in, out);
    else if (clip_moves)
        oversampled_run_in<avx, true, false, waves, host>(e, os, count, in, out);
    else if (tone_moves)
        oversampled_run_in<avx, false, true, waves, host>(e, os, count, in, out);
    else
        oversampled_run_in<avx, false, false, waves, host>(e, os, count, in, out);
}

// The block goes through the stages a run of host samples at a time: input
// filters, upsampler, the oversampled steps, downsampler, blend.  Each stage
// sees its samples in the same order as a sample-by-sample loop would, so
// the output is the same to the bit, and each stage's loop stays small
// enough for the processor to overlap its steps.
template <bool avx>
__attribute__((always_inline)) static inline void process_runs(engine& e, const float* in, float* out, int32_t n)
{
    int32_t f = e.os_factor;
    int32_t run_max = engine_os_buffer_length / f;
    float host_run[engine_os_buffer_length];
    while (n > 0) {
        int32_t run = n < run_max ? n : run_max;
        int32_t count = run * f;

        if (f < 2) {
            // Without oversampling the whole path is one loop.
            oversampled_run<avx, false, true>(e, nullptr, run, in, out);
        } else {
            if (count > 2 * resampler_wave_depth) {
                // Zero insertion as resampler_stuff does it: the loop stuffs
                // the filtered input samples as it goes.
                for (int32_t t = 0; t < count; ++t)
                    e.os_buffer[t] = 0.0f;
                oversampled_run<avx, true, true>(e, e.os_buffer, count, in, out);
            } else {
                // Too short a run for the waves to start and end inside it.
                for (int32_t i = 0; i < run; ++i)
                    host_run[i] = host_input_step(e.input_hp, in[i]);
                resampler_process(e.upsampler, host_run, e.os_buffer, run);
                oversampled_run<avx, false, false>(e, e.os_buffer, count);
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

__attribute__((noinline)) static void process_runs_sse2(engine& e, const float* in, float* out, int32_t n)
{
    process_runs<false>(e, in, out, n);
}

__attribute__((noinline, target("avx,prefer-vector-width=128"))) static void process_runs_avx(engine& e,
                                                                                              const float* in,
                                                                                              float* out, int32_t n)
{
    process_runs<true>(e, in, out, n);
}

void engine_process(engine& e, const float* in, float* out, int32_t n)
{
    if (e.use_avx)
        process_runs_avx(e, in, out, n);
    else
        process_runs_sse2(e, in, out, n);
}
