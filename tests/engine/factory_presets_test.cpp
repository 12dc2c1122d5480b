// The factory presets as a user meets them: every value one the controls
// can take, no two presets alike, names that every format can carry, and
// the level each level-matched preset claims, measured through the engine
// with the demo's plucked test signal.
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "denormal_scope.h"
#include "engine_fixture.h"
#include "factory_presets.h"

namespace {

const float demo_rate = 48000.0f;
const int demo_block = 256;
// The demo's input.wav is six seconds; its first 100 ms, while the input
// filters settle, count in no level.
const int demo_samples = 6 * 48000;
const int settle_samples = 4800;

double rms_db(const std::vector<float>& v)
{
    double sum = 0.0;
    for (size_t i = settle_samples; i < v.size(); ++i)
        sum += (double)v[i] * v[i];
    return 10.0 * std::log10(sum / (double)(v.size() - settle_samples));
}

double peak_of(const std::vector<float>& v)
{
    double peak = 0.0;
    for (float x : v)
        peak = std::fmax(peak, std::fabs((double)x));
    return peak;
}

// One fresh engine at the preset's values, in whole host blocks.
std::vector<float> render(const factory_preset& preset, const std::vector<float>& in)
{
    float values[param_count];
    factory_preset_values(preset, values);
    unsigned saved = denormals_flush_begin();
    engine e;
    engine_start(e, demo_rate, values);
    std::vector<float> out(in.size());
    for (size_t at = 0; at < in.size(); at += demo_block) {
        size_t count = std::min((size_t)demo_block, in.size() - at);
        engine_process(e, &in[at], &out[at], (int32_t)count);
    }
    denormals_flush_end(saved);
    return out;
}

TEST(factory_presets, values_are_in_range_and_every_preset_differs)
{
    std::set<std::vector<float>> settings;
    std::set<std::string> ids, names;
    for (const factory_preset& p : factory_presets) {
        for (int i = 0; i < preset_control_count; ++i) {
            const param_desc& d = param_table[i];
            EXPECT_TRUE(p.values[i] >= d.minimum && p.values[i] <= d.maximum) << p.name << " " << d.string_id;
            EXPECT_EQ(param_snap_and_clamp(i, p.values[i]), (double)p.values[i]) << p.name << " " << d.string_id;
        }
        EXPECT_TRUE(settings.insert(std::vector<float>(p.values, p.values + preset_control_count)).second) << p.name;
        EXPECT_TRUE(ids.insert(p.id).second) << p.id;
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        float values[param_count];
        factory_preset_values(p, values);
        EXPECT_EQ(values[param_bypass], 0.0f) << p.name;
    }
}

// The id names an LV2 resource and a file, the name and description go into
// Turtle strings, XML and the page: plain printable ASCII, nothing to escape.
TEST(factory_presets, names_need_no_escaping_anywhere)
{
    for (const factory_preset& p : factory_presets) {
        ASSERT_GT(strlen(p.id), 0u);
        for (const char* c = p.id; *c; ++c)
            EXPECT_TRUE((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '-') << p.id;
        for (const char* text : {p.name, p.description}) {
            ASSERT_GT(strlen(text), 0u);
            for (const char* c = text; *c; ++c)
                EXPECT_TRUE(*c >= ' ' && *c <= '~' && !strchr("\"\\<>&", *c)) << text;
        }
    }
}

TEST(factory_presets, level_matched_presets_keep_the_demo_level)
{
    const std::vector<float> demo = plucked_signal(demo_samples, demo_rate);
    std::vector<float> quiet = demo;
    const double quiet_gain = std::pow(10.0, preset_quiet_peak_dbfs / 20.0) / peak_of(demo);
    for (float& x : quiet)
        x = (float)(x * quiet_gain);
    const double demo_rms_db = rms_db(demo);

    for (const factory_preset& p : factory_presets) {
        if (!p.level_matched)
            continue;
        double out_db = rms_db(render(p, p.input == preset_input_quiet ? quiet : demo));
        EXPECT_LE(std::fabs(out_db - demo_rms_db), 1.0)
            << p.name << ": output RMS " << out_db << " dBFS against the demo input's " << demo_rms_db;
    }
    // The table promises level-matched settings for both kinds of input.
    bool quiet_matched = false, ordinary_matched = false;
    for (const factory_preset& p : factory_presets) {
        quiet_matched |= p.level_matched && p.input == preset_input_quiet;
        ordinary_matched |= p.level_matched && p.input == preset_input_ordinary;
    }
    EXPECT_TRUE(quiet_matched);
    EXPECT_TRUE(ordinary_matched);
}

}  // namespace
