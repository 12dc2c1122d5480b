#include "engine.h"

#include "cpu_features.h"
#include "engine_runs.h"
#include "param_rules.h"

static const float level_cutoff = 3.1830971f;    // 50 ms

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
    e.encoding = cpu_best_encoding();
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
    x = param_clamp(index, x);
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

// The SSE2 and AVX builds of the steps, four lanes wide.  Not inlined, so
// that no caller's frame grows past one page: a larger frame would call the
// Windows stack probe.
namespace {

struct sse2_encoding {
    typedef f4 lanes;
    template <bool clip_moves, bool tone_moves, bool waves, bool host>
    __attribute__((noinline)) static void run(engine& e, coefficient_slots<lanes_of<lanes>::count>& slots, float* os,
                                                 int32_t count, const float* in, float* out)
    {
        oversampled_steps<lanes, clip_moves, tone_moves, waves, host>(e, slots, os, count, in, out);
    }
};

struct avx_encoding {
    typedef f4 lanes;
    template <bool clip_moves, bool tone_moves, bool waves, bool host>
    __attribute__((noinline, target("avx,prefer-vector-width=128"))) static void run(
        engine& e, coefficient_slots<lanes_of<lanes>::count>& slots, float* os, int32_t count, const float* in,
        float* out)
    {
        oversampled_steps<lanes, clip_moves, tone_moves, waves, host>(e, slots, os, count, in, out);
    }
};

}  // namespace

__attribute__((noinline)) static void process_runs_sse2(engine& e, const float* in, float* out, int32_t n)
{
    process_runs<sse2_encoding>(e, in, out, n);
}

__attribute__((noinline, target("avx,prefer-vector-width=128"))) static void process_runs_avx(engine& e,
                                                                                              const float* in,
                                                                                              float* out, int32_t n)
{
    process_runs<avx_encoding>(e, in, out, n);
}

static void process_encoded(engine& e, const float* in, float* out, int32_t n)
{
    switch (e.encoding) {
    case encoding_avx2:
        engine_process_avx2(e, in, out, n);
        break;
    case encoding_avx:
        process_runs_avx(e, in, out, n);
        break;
    default:
        process_runs_sse2(e, in, out, n);
        break;
    }
}

static const size_t state_bytes = offsetof(engine, rest);

static bool state_is_rest_state(const engine& e)
{
    return rest_bytes_equal((const unsigned char*)&e, e.rest.state, state_bytes);
}

// The rest is kept only while nothing has touched the state since it was
// found (a control set, a reset, a new rate) and the floating-point mode is
// the one it was found under: then each zero sample would give its output.
// The fixed point is tested on one sample processed alone, and only once
// two blocks in a row have ended in silence with the same state, so that
// silence that is still decaying costs no more than a copy per block; a
// state whose test failed is not tested again while blocks keep ending in it
// (a cycle whose period divides the block length).
void engine_process(engine& e, const float* in, float* out, int32_t n)
{
    if (n <= 0)
        return;
    engine_rest& rest = e.rest;
    if (rest.resting && (rest.csr != rest_csr_now() || !state_is_rest_state(e)))
        rest.resting = false;
    if (!rest.resting && rest.repeated && bits_of(in[0]) == 0 && state_is_rest_state(e)) {
        process_encoded(e, in, out, 1);
        if (state_is_rest_state(e)) {
            rest.resting = true;
            rest.output = out[0];
            rest.csr = rest_csr_now();
        } else {
            rest.refuted = true;
        }
        ++in;
        ++out;
        --n;
    }
    rest.repeated = false;
    if (rest.resting) {
        int32_t silent = rest_silent_samples(in, n);
        for (int32_t i = 0; i < silent; ++i)
            out[i] = rest.output;
        in += silent;
        out += silent;
        n -= silent;
        if (n == 0)
            return;
        rest.resting = false;
    }
    if (n == 0)
        return;
    // Read before the block overwrites it in place.
    bool ends_silent = bits_of(in[n - 1]) == 0;
    process_encoded(e, in, out, n);
    if (ends_silent) {
        if (state_is_rest_state(e)) {
            rest.repeated = !rest.refuted;
        } else {
            rest_bytes_copy(rest.state, (const unsigned char*)&e, state_bytes);
            rest.refuted = false;
        }
    }
}
