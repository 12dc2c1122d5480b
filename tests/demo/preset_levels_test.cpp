// The level each factory preset claims, measured through the engine with the
// demo's plucked test signal and the input the preset is voiced for: the
// level-matched ones come out within 1 dB of input.wav's RMS level.
#include <cmath>

#include <gtest/gtest.h>

#include "preset_levels.h"

namespace {

TEST(preset_levels, level_matched_presets_keep_the_demo_level)
{
    bool quiet_matched = false, ordinary_matched = false;
    for (const factory_preset& p : factory_presets) {
        if (!p.level_matched)
            continue;
        preset_level m = measure_preset_level(p);
        EXPECT_LE(std::fabs(m.output_against_demo_db), 1.0) << p.name << ": " << m.output_against_demo_db << " dB";
        quiet_matched |= p.input == preset_input_quiet;
        ordinary_matched |= p.input == preset_input_ordinary;
    }
    // Level-matched settings for both kinds of input, as the README promises.
    EXPECT_TRUE(quiet_matched);
    EXPECT_TRUE(ordinary_matched);
}

// Every preset leaves headroom with the input it is for, so that nothing
// after it in a fixed-point chain clips.
TEST(preset_levels, no_preset_reaches_full_scale_with_its_input)
{
    for (const factory_preset& p : factory_presets)
        EXPECT_LT(measure_preset_level(p).output_peak_dbfs, 0.0) << p.name;
}

}  // namespace
