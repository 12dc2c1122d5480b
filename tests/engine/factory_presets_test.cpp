// The factory presets as a user meets them: every value one the controls
// can take, no two presets alike, and names that every format can carry.
// Their level claims are measured in tests/demo/preset_levels_test.cpp.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "factory_presets.h"
#include "param_rules.h"

namespace {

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

}  // namespace
