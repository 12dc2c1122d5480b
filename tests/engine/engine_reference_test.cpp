// engine_process runs its stages a run at a time, the resamplers as a
// diagonal wave, and the coefficients of gliding controls planned four
// or eight samples at a time ahead of the solve, or not at all while they
// rest; its loops are built in the SSE2 encoding and, where the processor
// runs them, in the AVX encoding (four lanes) and for AVX2 (eight lanes).
// These tests hold it to the plain sample-by-sample definition of the engine,
// bit for bit, while the controls move in every pattern those paths tell
// apart.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "denormal_scope.h"
#include "engine_fixture.h"
#include "cpu_features.h"
#include "engine_plain.h"

namespace {

// Drive, Tone and Heat sweep, several at once and changed every block; the
// others step now and then.
static void all_at_once(engine& e, int block)
{
    engine_set_parameter(e, param_drive, (float)((block * 7) % 101));
    engine_set_parameter(e, param_tone, (float)((block * 13) % 101));
    engine_set_parameter(e, param_heat, (float)((block * 3) % 101));
    if (block % 5 == 0)
        engine_set_parameter(e, param_mix, (float)((block * 11) % 101));
    if (block % 7 == 0)
        engine_set_parameter(e, param_volume, (float)((block * 17) % 201));
    if (block % 9 == 0)
        engine_set_parameter(e, param_bypass, (float)((block / 9) % 2));
}

// One of Drive, Heat and Tone at a time, each for a stretch of blocks, with
// pauses in which every control comes to rest: each stage glides while the
// other rests, and both settle.
static void one_at_a_time(engine& e, int block)
{
    int stretch = block / 40, step = block % 40;
    if (step >= 20)
        return;
    float v = (float)((block * 37) % 101);
    engine_set_parameter(e, stretch % 3 == 0 ? param_drive : stretch % 3 == 1 ? param_heat : param_tone, v);
}

// A new target before every block: with blocks of one sample, every sample.
static void every_block(engine& e, int block)
{
    float v = (float)((block * 29) % 1001) * 0.1f;
    engine_set_parameter(e, param_drive, v);
    engine_set_parameter(e, param_tone, 100.0f - v);
    engine_set_parameter(e, param_heat, (float)(block % 101));
}

// Mix alone: at rest for the first blocks, then one change that glides for
// over half a second and comes to rest again before the end.  The blend's
// makeup follows the smoothed Mix, gliding and at rest.
static void mix_alone(engine& e, int block)
{
    if (block == 10)
        engine_set_parameter(e, param_mix, 20.0f);
}

static std::vector<int> every_length_to(int longest)
{
    std::vector<int> sizes;
    for (int n = 1; n <= longest; ++n)
        sizes.push_back(n);
    return sizes;
}

struct schedule_case {
    const char* what;
    void (*apply)(engine&, int);
    std::vector<int> block_sizes;
};

class engine_reference : public ::testing::TestWithParam<float> {};

// Run lengths that are no multiple of four or eight come from the odd block sizes and
// from the factor 3 (58.8 kHz), whose runs hold 85 host samples.
TEST_P(engine_reference, same_bits_as_the_plain_definition)
{
    unsigned saved = denormals_flush_begin();
    float fs = GetParam();
    const schedule_case schedules[] = {
        {"all at once", all_at_once, {1, 7, 64, 300, 1000, 2, 17}},
        {"one at a time", one_at_a_time, {32, 5, 256, 13, 90}},
        {"every sample", every_block, {1}},
        {"every block", every_block, {3, 4, 9, 33}},
        // Each factor's shortest runs for the waves and the longest without them.
        {"every block length", every_block, every_length_to(40)},
        {"mix alone", mix_alone, every_length_to(40)},
    };
    std::vector<float> in = plucked_signal((int)fs, fs);
    for (float& v : in)
        v *= 6.0f;  // loud enough to reach the rails
    // Samples that are no signal, and one beyond any.
    in[in.size() / 3] = NAN;
    in[in.size() / 3 + 50] = INFINITY;
    in[in.size() / 2] = -3e38f;

    static const char* const encoding_names[] = {"SSE2", "AVX", "AVX2"};
    for (int encoding = encoding_sse2; encoding <= cpu_best_encoding(); ++encoding) {
        for (const schedule_case& schedule : schedules) {
            engine fast, plain;
            engine_start(fast, fs);
            fast.encoding = encoding;
            plain = fast;
            std::vector<float> fast_out(in.size()), plain_out(in.size());
            const std::vector<int>& sizes = schedule.block_sizes;
            size_t done = 0;
            for (int block = 0; done < in.size(); ++block) {
                size_t n = std::min(in.size() - done, (size_t)sizes[(size_t)block % sizes.size()]);
                schedule.apply(fast, block);
                schedule.apply(plain, block);
                if (block % 3 == 0) {
                    // In place.
                    std::copy(in.begin() + (long)done, in.begin() + (long)(done + n), fast_out.begin() + (long)done);
                    engine_process(fast, &fast_out[done], &fast_out[done], (int32_t)n);
                } else {
                    engine_process(fast, &in[done], &fast_out[done], (int32_t)n);
                }
                plain_process(plain, &in[done], &plain_out[done], (int)n);
                done += n;
            }
            if (schedule.apply == mix_alone) {
                // At rest the smoother repeats its value to the bit (just off the target).
                param_smoother next = fast.mix;
                param_smoother_step(next);
                ASSERT_EQ(bits_of(next.state), bits_of(fast.mix.state)) << fs << " Hz: Mix still glides at the end";
            }
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_EQ(bits_of(fast_out[i]), bits_of(plain_out[i]))
                    << schedule.what << ", " << fs << " Hz, " << encoding_names[encoding] << ", sample " << i;
        }
    }
    denormals_flush_end(saved);
}

// Long silences.  Once the engine's whole state is a fixed point of the
// zero step it writes that point's output instead of running the stages
// (engine_rest.h); it must leave that rest at the first sample that is not
// silence, at a control change and when the floating-point mode changes,
// and give the plain definition's bits throughout.  Where the cases expect
// the rest, they also check that the engine took it, so that the skip is
// tested and not merely never taken.
//
// With flush-to-zero, silence after loud input reaches a fixed point at
// 96 kHz; at 44.1, 48 and 192 kHz the last bits cycle instead (the
// upsampler's last section at the flush threshold, the clipper at 192 kHz),
// so there the engine must keep processing, and the cases check the bits.

static std::vector<float> silence_of(float seconds, float fs)
{
    return std::vector<float>((size_t)(seconds * fs), 0.0f);
}

// -1 dBFS at 997 Hz appended to v.
static std::vector<float> then_loud(std::vector<float> v, float seconds, float fs)
{
    for (size_t i = 0; i < (size_t)(seconds * fs); ++i)
        v.push_back((float)(0.89125094 * std::sin(two_pi * 997.0 * (double)i / fs)));
    return v;
}

// Half a second loud, then silence.
static std::vector<float> loud_then_silence(float seconds, float fs)
{
    std::vector<float> v = then_loud({}, 0.5f, fs), rest = silence_of(seconds, fs);
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
}

// A control event at one block, the same for both engines.
struct silence_event {
    int block;
    void (*apply)(engine&);
};

static void set_many(engine& e)
{
    engine_set_parameter(e, param_drive, 90.0f);
    engine_set_parameter(e, param_tone, 20.0f);
    engine_set_parameter(e, param_heat, 10.0f);
    engine_set_parameter(e, param_mix, 30.0f);
    engine_set_parameter(e, param_volume, 150.0f);
}

static void bypass_on(engine& e)
{
    engine_set_parameter(e, param_bypass, 1.0f);
}

static void bypass_off(engine& e)
{
    engine_set_parameter(e, param_bypass, 0.0f);
}

// Applied once per event, for the engine under test only: the mode is the
// processor's, shared by both engines from then on.
static void keep_denormals(engine&)
{
    _mm_setcsr(_mm_getcsr() & ~(unsigned)mxcsr_denormal_bits);
}

struct silence_case {
    const char* what;
    float fs;
    std::vector<float> in;
    std::vector<silence_event> events;
    std::vector<int> block_sizes;
    // Where the engine must be resting at least once: before the first
    // event (or the first non-zero sample after silence, at pulse_at) and
    // after the last.
    bool rests_before, rests_after;
    size_t pulse_at;
};

static std::vector<silence_case> silence_cases()
{
    std::vector<silence_case> cases;
    for (float fs : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        cases.push_back({"silence from the start", fs, silence_of(1.0f, fs), {}, {256, 1, 77, 512}, true, true, 0});
        // 9.5 s: the 96 kHz rest begins after about 8.4 s of silence.
        cases.push_back({"silence after loud input", fs, loud_then_silence(9.5f, fs), {}, {256, 1000, 31}, false,
                         fs == 96000.0f, 0});
        std::vector<float> pulse = silence_of(1.0f, fs);
        size_t pulse_at = pulse.size() / 2 + 3;
        pulse[pulse_at] = 0.5f;
        cases.push_back({"one sample after long silence", fs, pulse, {}, {256, 64, 100}, true, false, pulse_at});
        // Loud again at the end: the controls' glide in silence shows only in what comes after it.
        cases.push_back({"controls changed during silence", fs, then_loud(silence_of(3.0f, fs), 0.25f, fs),
                         {{40, set_many}}, {256, 128}, true, true, 0});
        cases.push_back({"bypass toggled during silence", fs, then_loud(silence_of(3.0f, fs), 0.25f, fs),
                         {{30, bypass_on}, {45, bypass_off}, {46, bypass_on}, {60, bypass_off}}, {256, 13}, true,
                         true, 0});
    }
    // The fixed point was found with denormals flushed: kept, they may make
    // the zero step move it.
    cases.push_back({"denormals kept after the rest", 96000.0f, loud_then_silence(9.5f, 96000.0f),
                     {{3600, keep_denormals}}, {256}, true, false, 0});
    return cases;
}

TEST(engine_reference_silence, same_bits_through_long_silences)
{
    static const char* const encoding_names[] = {"SSE2", "AVX", "AVX2"};
    for (const silence_case& c : silence_cases()) {
        const std::vector<float>& in = c.in;
        for (int encoding = encoding_sse2; encoding <= cpu_best_encoding(); ++encoding) {
            unsigned saved = denormals_flush_begin();
            engine fast, plain;
            engine_start(fast, c.fs);
            fast.encoding = encoding;
            plain = fast;
            std::vector<float> fast_out(in.size()), plain_out(in.size());
            int first_event = c.events.empty() ? -1 : c.events.front().block;
            int last_event = c.events.empty() ? -1 : c.events.back().block;
            bool rested_before = false, rested_after = false;
            size_t done = 0;
            for (int block = 0; done < in.size(); ++block) {
                size_t n = std::min(in.size() - done, (size_t)c.block_sizes[(size_t)block % c.block_sizes.size()]);
                for (const silence_event& ev : c.events) {
                    if (ev.block == block) {
                        ev.apply(fast);
                        if (ev.apply != keep_denormals)
                            ev.apply(plain);
                    }
                }
                engine_process(fast, &in[done], &fast_out[done], (int32_t)n);
                plain_process(plain, &in[done], &plain_out[done], (int)n);
                done += n;
                bool before = c.pulse_at != 0 ? done <= c.pulse_at : first_event < 0 || block < first_event;
                bool after = c.pulse_at != 0 ? done > c.pulse_at : block >= last_event;
                rested_before = rested_before || (before && engine_resting(fast));
                rested_after = rested_after || (after && engine_resting(fast));
            }
            denormals_flush_end(saved);
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_EQ(bits_of(fast_out[i]), bits_of(plain_out[i]))
                    << c.what << ", " << c.fs << " Hz, " << encoding_names[encoding] << ", sample " << i;
            EXPECT_TRUE(rested_before || !c.rests_before)
                << c.what << ", " << c.fs << " Hz: never rested before the change";
            EXPECT_TRUE(rested_after || !c.rests_after)
                << c.what << ", " << c.fs << " Hz: never rested after the change";
        }
    }
}

// Every oversampling factor: 16, 8, 4 (twice), 3, 2 and 1.
INSTANTIATE_TEST_SUITE_P(rates, engine_reference,
                         ::testing::Values(8000.0f, 22050.0f, 44100.0f, 48000.0f, 58800.0f, 96000.0f, 192000.0f));

}  // namespace
