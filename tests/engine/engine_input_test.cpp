// Hosts and other plug-ins do send samples that are no signal: NaN, the
// infinities, the largest float.  One of them must not silence an instance:
// a NaN or an infinity is heard as silence, and nothing, however large,
// leaves the engine's memory infinite or NaN.
#include <cfloat>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "denormals.h"
#include "engine_fixture.h"

namespace {

static const float inf = INFINITY;
static const float smallest_denormal = 1.4e-45f;

TEST(engine_input, samples_beyond_any_signal_are_limited_and_the_rest_pass_untouched)
{
    struct {
        float in, expected;
    } const cases[] = {
        {0.25f, 0.25f},
        {-0.0f, -0.0f},
        {smallest_denormal, smallest_denormal},
        {-1048576.0f, -1048576.0f},
        {1048576.0f, 1048576.0f},
        {1048576.1f, 1048576.0f},
        {-3e7f, -1048576.0f},
        {FLT_MAX, 1048576.0f},
        {-FLT_MAX, -1048576.0f},
        {inf, 0.0f},
        {-inf, 0.0f},
        {NAN, 0.0f},
        {-NAN, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bits_of(engine_input_sample(c.in)), bits_of(c.expected)) << c.in;
}

struct bad_input_case {
    const char* what;
    float value;
    int length;        // samples from the start of the stretch
    bool alternating;  // the sign flips every sample
    bool heard_as_silence;
};

static const bad_input_case bad_inputs[] = {
    {"NaN", NAN, 1, false, true},
    {"+infinity", inf, 1, false, true},
    {"-infinity", -inf, 1, false, true},
    {"NaN for a whole block", NAN, 300, false, true},
    {"largest float", FLT_MAX, 1, false, false},
    {"largest negative float", -FLT_MAX, 1, false, false},
    {"largest float, alternating, for a quarter second", FLT_MAX, -4, true, false},
    {"smallest denormal", smallest_denormal, 1, false, false},
    {"denormals, alternating, for a quarter second", 1e-40f, -4, true, false},
    {"full scale, alternating, for a quarter second", 1.0f, -4, true, false},
};

class engine_bad_input : public ::testing::TestWithParam<float> {};

static std::vector<float> process_blocks(float fs, const std::vector<float>& in)
{
    engine e;
    engine_start(e, fs);
    std::vector<float> out(in.size());
    const int blocks[] = {256, 31, 1024, 7};
    for (size_t done = 0, b = 0; done < in.size(); ++b) {
        size_t n = std::min(in.size() - done, (size_t)blocks[b % 4]);
        engine_process(e, &in[done], &out[done], (int32_t)n);
        done += n;
    }
    return out;
}

TEST_P(engine_bad_input, output_stays_finite_and_nan_is_heard_as_silence)
{
    unsigned saved = flush_denormals_begin();
    float fs = GetParam();
    std::vector<float> clean = plucked_signal((int)(fs * 1.2f), fs);
    for (float& v : clean)
        v *= 4.0f;  // into the rails
    const size_t at = (size_t)(fs * 0.3f);

    for (const bad_input_case& c : bad_inputs) {
        // A negative length is a fraction of a second: -4 is a quarter.
        size_t length = c.length > 0 ? (size_t)c.length : (size_t)(fs / (float)-c.length);
        std::vector<float> bad = clean, silent = clean;
        for (size_t i = 0; i < length; ++i) {
            bad[at + i] = c.alternating && i % 2 ? -c.value : c.value;
            silent[at + i] = 0.0f;
        }
        std::vector<float> out = process_blocks(fs, bad);

        size_t not_finite = 0;
        for (float v : out)
            not_finite += !std::isfinite(v);
        EXPECT_EQ(not_finite, 0u) << c.what << ", " << fs << " Hz";
        if (c.heard_as_silence) {
            std::vector<float> expected = process_blocks(fs, silent);
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(bits_of(out[i]), bits_of(expected[i])) << c.what << ", " << fs << " Hz, sample " << i;
        }
    }
    flush_denormals_end(saved);
}

// Every oversampling factor: 16, 8, 4, 3, 2 and 1.
INSTANTIATE_TEST_SUITE_P(rates, engine_bad_input,
                         ::testing::Values(8000.0f, 22050.0f, 48000.0f, 58800.0f, 96000.0f, 192000.0f));

}  // namespace
