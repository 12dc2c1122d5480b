#include "engine.h"

#include "cpu_features.h"
#include "engine_runs.h"
#include "param_rules.h"

// The filters around the oversampled part, in Hz.
static const float input_highpass_hz[2] = {7.09f, 15.52f};
static const float output_highpass_hz[2] = {3.12f, 1.59f};

// The oversampled rate aimed at, 4 x 44.1 kHz: the smallest whole factor
// that reaches it is the one used.
static const float oversampled_rate_aim = 176400.0f;

// The resamplers' cutoff factor at oversampling factor f, a fitted curve
// (c1 f + c0) / (f + d): about 1.094 at f = 2, 1.180 at 4, 1.231 at 16.
static const float resampler_cutoff_c1 = 1.2456399f;
static const float resampler_cutoff_c0 = -0.83545053f;
static const float resampler_cutoff_d = -0.48647094f;

// The control laws: what each parameter's plain value sets in the stages.
// Where a constant is derived, the float the derivation gives must equal,
// bit for bit, the one the output's digest was made with; the asserts below
// check each at compile time.
constexpr double log2_of_10 = 3.321928094887362;
constexpr double log2_of_7 = 2.807354922057604;
constexpr double log2_of_3 = 1.584962500721156;

// Drive: the position of the Drive pot, 0 to 1, along a fitted curve
// 2^(x a - b) - c that climbs about a decade over the control's travel
// (2^(100 a) = 9.98): 0.0792 at Drive 0, 0.3195 at 50, the whole pot
// from about 96.8.
static const float drive_taper_a = 0.03318557f;
static const float drive_taper_b = 3.166179f;
static const float drive_taper_c = 0.03214286f;

// Tone: a position along the pot, interpolated in a table with one entry
// per 5 % of the control; the last entry repeats so that interpolation at
// the top end stays inside the table.  The pot's ends stay out of reach.
static const float tone_taper[22] = {
    0.0f, 0.0742931f, 0.116187f, 0.14277f, 0.180259f, 0.239614f, 0.369825f, 0.595395f,
    0.757983f, 0.844386f, 0.893214f, 0.919288f, 0.944411f, 0.953084f, 0.957435f, 0.962373f,
    0.967974f, 0.974329f, 0.981539f, 0.989719f, 1.0f, 1.0f,
};
// Entries per percent: the float just below 1/5, so that Tone 100 interpolates
// inside entries 19 and 20.
constexpr float tone_entries_per_percent = 0.19999999f;
static_assert(__builtin_bit_cast(uint32_t, tone_entries_per_percent) + 1 == __builtin_bit_cast(uint32_t, 0.2f),
              "the factor must be the float just below 0.2");
static const float tone_position_min = 0.001f;
static const float tone_position_max = 0.999f;

// Heat moves both corners of the clipping stage together, 0.6 decade
// either way from Heat 50, where they are those of the parts' middle
// values: p = 10^(0.6 (50 - x) / 50), taken as 2^(b - a x).
constexpr double heat_corner_decades = 0.6;
constexpr float heat_octaves_per_percent = (float)(heat_corner_decades * log2_of_10 / 50.0);
constexpr float heat_octaves_at_zero = (float)(heat_corner_decades * log2_of_10);
constexpr float corner_a_at_middle_heat = (float)(1.0 / (two_pi * ground_ohms * c1_farads_at_middle_heat));
constexpr float corner_b_at_middle_heat = (float)(1.0 / (two_pi * feedback_max_ohms * c2_farads_at_middle_heat));
static_assert(heat_octaves_per_percent == 0.039863136f, "0.6 log2(10) / 50 moved from its stored float");
static_assert(heat_octaves_at_zero == 1.9931569f, "0.6 log2(10) moved from its stored float");
static_assert(corner_a_at_middle_heat == 720.48413f, "1/(2 pi 4700 47n) moved from its stored float");
static_assert(corner_b_at_middle_heat == 5663.6753f, "1/(2 pi 551k 51p) moved from its stored float");
// The gain after the clipping stage as Heat moves, a fitted quadratic:
// 1.3938 at Heat 0, 1 at 50, 0.8448 at 100.
static const float heat_gain_square = 4.771561e-5f;
static const float heat_gain_linear = -0.010261261f;
static const float heat_gain_at_zero = 1.393774f;

// Mix: the wet share, (49^(x/100) - 1) / 48, from 0 at Mix 0 to 1 at 100,
// taken as 2^(x log2(49)/100 - log2(48)) - 1/48.
constexpr float mix_octaves_per_percent = (float)(2.0 * log2_of_7 / 100.0);
constexpr float mix_octaves_of_48 = (float)(4.0 + log2_of_3);
constexpr float mix_floor = (float)(1.0 / 48.0);
static_assert(mix_octaves_per_percent == 0.0561471f, "log2(49) / 100 moved from its stored float");
static_assert(mix_octaves_of_48 == 5.5849624f, "log2(48) moved from its stored float");
static_assert(mix_floor == 0.020833334f, "1/48 moved from its stored float");

// Volume, v = x / 100: with the input gain, 10^(1.2 (v - 1)), so 0 dB at
// Volume 100 and 24 dB per 100; silent below 0.1 %.  Below a tenth the
// exponent's 1 - v turns into bend^2 / v + 1 - 2 bend, which meets it there
// with the same slope and falls steeply towards 0.
constexpr float volume_decades_per_unit = 1.2f;
constexpr float volume_silent_below = 0.001f;
constexpr double volume_bend = 0.1;
constexpr float volume_bend_square = (float)(volume_bend * volume_bend);
constexpr float volume_bend_offset = (float)(1.0 - 2.0 * volume_bend);
constexpr float volume_log2_of_10 = (float)log2_of_10;
constexpr float volume_after_input_gain = 1.0f / input_gain;
static_assert(volume_bend_square == 0.01f, "0.1 squared moved from its stored float");
static_assert(volume_bend_offset == 0.8f, "1 - 2 x 0.1 moved from its stored float");
static_assert(volume_log2_of_10 == 3.321928f, "log2(10) moved from its stored float");
static_assert(volume_after_input_gain == 0.25f, "1/4 moved from its stored float");

void engine_init(engine& e)
{
    e = engine();
    clipper_init(e.clipper);
    tone_init(e.tone);
    smoother_set_cutoff(e.heat_gain.settings, level_glide_cutoff, 0.0f);
    smoother_set_cutoff(e.mix.settings, level_glide_cutoff, 0.0f);
    smoother_set_cutoff(e.volume.settings, level_glide_cutoff, 0.0f);
    smoother_set_cutoff(e.bypass.settings, level_glide_cutoff, 0.0f);
    e.sample_rate = 0.0f;
    e.encoding = cpu_best_encoding();
}

// The smallest integer factor that brings the rate to the aim, at most 16.
static int32_t oversampling_factor(float fs)
{
    float r = oversampled_rate_aim / fs;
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
    highpass1_design(e.input_hp[0], fs, input_highpass_hz[0]);
    highpass1_design(e.input_hp[1], fs, input_highpass_hz[1]);

    e.os_factor = oversampling_factor(fs);
    float f = (float)e.os_factor;
    if (e.os_factor >= 2) {
        float cf = (resampler_cutoff_c1 * f + resampler_cutoff_c0) * approx_rcp(f + resampler_cutoff_d);
        resampler_init(e.upsampler, e.os_factor, cf);
        resampler_init(e.downsampler, -e.os_factor, cf);
    }

    float fo = f * fs;
    clipper_set_sample_rate(e.clipper, fo);
    tone_set_sample_rate(e.tone, fo);
    smoother_set_sample_rate(e.heat_gain.settings, fo);

    highpass1_design(e.output_hp[0], fs, output_highpass_hz[0]);
    highpass1_design(e.output_hp[1], fs, output_highpass_hz[1]);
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
    float y = x * tone_entries_per_percent;
    int32_t k = truncate_to_int(y);
    float target = tone_taper[k] + (tone_taper[k + 1] - tone_taper[k]) * (y - (float)k);
    return clamp_to(target, tone_position_min, tone_position_max);
}

static float volume_target_of(float x)
{
    float v = x * 0.01f;
    if (v < volume_silent_below)
        return 0.0f;
    float c = v < (float)volume_bend ? approx_rcp(v) * volume_bend_square + volume_bend_offset : 1.0f - v;
    float ex = c * -volume_decades_per_unit * volume_log2_of_10;
    return approx_pow2(ex) * volume_after_input_gain;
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
        e.clipper.drive_target = clamp_to(approx_pow2(x * drive_taper_a + -drive_taper_b) - drive_taper_c, 0.0f, 1.0f);
        break;
    case param_tone:
        e.tone.tone_target = tone_target_of(x);
        break;
    case param_heat: {
        float p = approx_pow2(-heat_octaves_per_percent * x + heat_octaves_at_zero);
        e.clipper.corner_a_target = p * corner_a_at_middle_heat;
        e.clipper.corner_b_target = p * corner_b_at_middle_heat;
        e.heat_gain.target = (heat_gain_square * x + heat_gain_linear) * x + heat_gain_at_zero;
        break;
    }
    case param_mix:
        e.mix.target = approx_pow2(x * mix_octaves_per_percent + -mix_octaves_of_48) - mix_floor;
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
