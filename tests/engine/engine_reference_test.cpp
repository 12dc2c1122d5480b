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

// Every oversampling factor: 16, 8, 4 (twice), 3, 2 and 1.
INSTANTIATE_TEST_SUITE_P(rates, engine_reference,
                         ::testing::Values(8000.0f, 22050.0f, 44100.0f, 48000.0f, 58800.0f, 96000.0f, 192000.0f));

}  // namespace
