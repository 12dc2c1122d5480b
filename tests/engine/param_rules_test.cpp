/*
 * Checks the conversions in param_rules.h: a host's normalized value is made plain by
 * param_plain_from_normalized, then param_snap_and_clamp keeps it in range and snaps Bypass to 0
 * or 1; values from the page go through snapping alone; and the LV2 reading of a toggle differs
 * from the VST3 one.
 */
#include <gtest/gtest.h>

#include "param_rules.h"

namespace {

struct conversion_case {
    const char* what;
    int index;
    double normalized;
    double plain;
};

// The host-to-engine path: plain from normalized, snapped, clamped.
TEST(param_rules, host_values_become_plain_values)
{
    const conversion_case cases[] = {
        {"bypass at exactly 0.5 is on", param_bypass, 0.5, 1.0},
        {"bypass just below 0.5 is off", param_bypass, 0.4999999, 0.0},
        {"volume at 0.5 is unity", param_volume, 0.5, 100.0},
        {"volume at 1 is its maximum", param_volume, 1.0, 200.0},
        {"drive above 1 clamps", param_drive, 1.5, 100.0},
        {"drive below 0 clamps", param_drive, -0.2, 0.0},
        {"mix in range", param_mix, 0.25, 25.0},
    };
    // EXPECT_EQ compares doubles exactly, so every expected plain value must come out of the
    // conversion with no rounding.
    for (const conversion_case& c : cases)
        EXPECT_EQ(param_snap_and_clamp(c.index, param_plain_from_normalized(c.index, c.normalized)), c.plain)
            << c.what;
}

TEST(param_rules, page_values_are_snapped_and_clamped)
{
    EXPECT_EQ(param_snap_and_clamp(param_volume, 250.0), 200.0);
    EXPECT_EQ(param_snap_and_clamp(param_drive, -3.0), 0.0);
    // 0.7 snaps Bypass on, while Tone keeps 12.5 because only the toggle is snapped.
    EXPECT_EQ(param_snap_and_clamp(param_bypass, 0.7), 1.0);
    EXPECT_EQ(param_snap_and_clamp(param_tone, 12.5), 12.5);
}

// A restored LV2 state reads Bypass as LV2 reads any two-state value; the
// VST3 reading switches at the middle.
TEST(param_rules, the_two_readings_of_a_toggle)
{
    // A quarter reads as on for LV2 but off for VST3; zero stays off in the LV2 reading.
    EXPECT_EQ(param_snap_and_clamp_lv2(param_bypass, 0.25f), 1.0f);
    EXPECT_EQ(param_snap_and_clamp(param_bypass, 0.25), 0.0);
    EXPECT_EQ(param_snap_and_clamp_lv2(param_bypass, 0.0f), 0.0f);
    EXPECT_EQ(param_snap_and_clamp_lv2(param_volume, 300.0f), 200.0f);
    EXPECT_EQ(param_snap_and_clamp_lv2(param_drive, 33.5f), 33.5f);
}

}  // namespace
