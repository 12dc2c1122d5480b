/*
 * Pins the parameter table: the order and plain defaults, that each default survives a round trip
 * through its normalized form, that each VST3 id maps back to its index with -1 for unknown ids,
 * the flags and step counts, and LV2 control ports numbered from 2.
 */
#include <gtest/gtest.h>

#include "param_rules.h"

namespace {

TEST(param_table, defaults_round_trip_through_normalized)
{
    // In table order drive, tone, heat, mix, volume, bypass; Volume's 100 is half its 200 maximum.
    const double plain_defaults[param_count] = {50, 50, 50, 100, 100, 0};
    for (int i = 0; i < param_count; ++i) {
        const param_desc& p = param_table[i];
        EXPECT_EQ(p.default_value, plain_defaults[i]) << p.string_id;
        EXPECT_EQ(param_plain_from_normalized(i, p.default_normalized), p.default_value) << p.string_id;
        EXPECT_EQ(param_normalized_from_plain(i, p.default_value), p.default_normalized) << p.string_id;
        EXPECT_EQ(param_index_of_vst3_id(p.vst3_id), i) << p.string_id;
        // Ports 0 and 1 carry audio in and out, so control i sits at port i + 2.
        EXPECT_EQ(p.lv2_port, (uint32_t)(i + 2)) << p.string_id;
    }
}

TEST(param_table, unknown_ids_name_no_parameter)
{
    EXPECT_EQ(param_index_of_vst3_id(0), -1);
    EXPECT_EQ(param_index_of_vst3_id(0x74888ACBu), -1);
}

TEST(param_table, identities_and_flags)
{
    const char* ids[param_count] = {"drive", "tone", "heat", "mix", "volume", "bypass"};
    const uint32_t vst3_ids[param_count] = {1955105482u, 1278044914u, 417465296u, 907392060u, 115099194u, 150732888u};
    for (int i = 0; i < param_count; ++i) {
        EXPECT_STREQ(param_table[i].string_id, ids[i]);
        EXPECT_EQ(param_table[i].vst3_id, vst3_ids[i]);
        // Bypass alone carries the extra 0x10000 bit; it is also the only toggle, with one step.
        EXPECT_EQ(param_table[i].vst3_flags, i == param_bypass ? 0x10001 : 0x1);
        EXPECT_EQ(param_table[i].toggled, i == param_bypass);
        EXPECT_EQ(param_table[i].step_count, i == param_bypass ? 1 : 0);
    }
    EXPECT_EQ(param_table[param_volume].maximum, 200.0);
}

}  // namespace
