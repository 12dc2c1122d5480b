// The factory presets as LV2 hosts find them through lilv: every preset of
// the table listed for our plug-in, in both bundles' data, with its label and
// comment; the values a host applies are exactly the table's, for the five
// sound controls and not the enable switch; the plug-in, given them on its
// ports, holds exactly those values; and jalv loads every one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include "command_output.h"
#include "factory_presets.h"
#include "lv2_test_host.h"
#include "plugin_state.h"
#include "product_identity.h"

namespace {

const char pset_preset[] = "http://lv2plug.in/ns/ext/presets#Preset";
const char rdfs_label[] = "http://www.w3.org/2000/01/rdf-schema#label";
const char rdfs_comment[] = "http://www.w3.org/2000/01/rdf-schema#comment";

std::string preset_uri(const factory_preset& p)
{
    return std::string(VMO_LV2_PLUGIN_URI "#preset-") + p.id;
}

std::string text_of(LilvWorld* world, const LilvNode* subject, const char* predicate_uri)
{
    LilvNode* predicate = lilv_new_uri(world, predicate_uri);
    LilvNode* value = lilv_world_get(world, subject, predicate, nullptr);
    std::string text = value && lilv_node_is_string(value) ? lilv_node_as_string(value) : "<none>";
    lilv_node_free(value);
    lilv_node_free(predicate);
    return text;
}

// Port values as lilv hands them to a host, by symbol.
void record_value(const char* symbol, void* user_data, const void* value, uint32_t size, uint32_t)
{
    auto* values = (std::map<std::string, float>*)user_data;
    ASSERT_EQ(size, sizeof(float)) << symbol;
    float x;
    memcpy(&x, value, sizeof x);
    (*values)[symbol] = x;
}

// A lilv world that sees one folder of bundles, with our plug-in in it.
struct preset_world {
    lv2_test_host host;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;

    explicit preset_world(const std::string& bundles_dir)
    {
        lv2_test_host_init(&host, lv2_test_with_map);
        setenv("LV2_PATH", bundles_dir.c_str(), 1);
        world = lilv_world_new();
        lilv_world_load_all(world);
        LilvNode* uri = lilv_new_uri(world, VMO_LV2_PLUGIN_URI);
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
    }
    ~preset_world() { lilv_world_free(world); }

    // The preset as a host loads it once chosen: its data read, then made a
    // state; null if lilv finds none.
    LilvState* load(const factory_preset& p)
    {
        LilvNode* uri = lilv_new_uri(world, preset_uri(p).c_str());
        lilv_world_load_resource(world, uri);
        LilvState* state = lilv_state_new_from_world(world, &host.map, uri);
        lilv_node_free(uri);
        return state;
    }

    // The preset's port values as a host applies them; empty if lilv finds none.
    std::map<std::string, float> values_of(const factory_preset& p)
    {
        std::map<std::string, float> values;
        LilvState* state = load(p);
        if (state)
            lilv_state_restore(state, nullptr, record_value, &values, 0, nullptr);
        lilv_state_free(state);
        return values;
    }
};

std::string linux_bundles_dir()
{
    std::string bundle = VMO_LV2_BUNDLE_DIR;
    return bundle.substr(0, bundle.rfind('/'));
}

// The Windows bundle's data, written by the same writer into a fresh folder;
// lilv lists presets from the data alone, without loading the binary.
struct windows_bundle_data {
    std::string dir;
    windows_bundle_data()
    {
        char pattern[] = "/tmp/vmo-lv2-presets-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "";
        std::string bundle = dir + "/" VMO_LV2_NAME ".lv2";
        command_result written = run_command("mkdir -p " + bundle + " && " VMO_TTL_WRITER " windows " VMO_LV2_NAME ".dll " + bundle);
        EXPECT_EQ(written.status, 0) << written.output;
    }
    ~windows_bundle_data() { EXPECT_EQ(run_command("rm -rf " + dir).status, 0); }
};

void expect_every_preset(const std::string& bundles_dir)
{
    preset_world w(bundles_dir);
    ASSERT_NE(w.plugin, nullptr);
    LilvNode* preset_class = lilv_new_uri(w.world, pset_preset);
    LilvNodes* related = lilv_plugin_get_related(w.plugin, preset_class);
    std::map<std::string, const LilvNode*> found;
    LILV_FOREACH (nodes, i, related) {
        const LilvNode* node = lilv_nodes_get(related, i);
        found[lilv_node_as_uri(node)] = node;
    }
    EXPECT_EQ(found.size(), (size_t)factory_preset_count);

    const char* sound_symbols[preset_control_count] = {"drive", "tone", "heat", "mix", "volume"};
    for (const factory_preset& p : factory_presets) {
        SCOPED_TRACE(p.name);
        auto at = found.find(preset_uri(p));
        ASSERT_NE(at, found.end());
        std::map<std::string, float> values = w.values_of(p);
        EXPECT_EQ(text_of(w.world, at->second, rdfs_label), p.name);
        EXPECT_EQ(text_of(w.world, at->second, rdfs_comment), p.description);
        EXPECT_EQ(values.size(), (size_t)preset_control_count);
        EXPECT_EQ(values.count("enabled"), 0u);
        for (int i = 0; i < preset_control_count; ++i) {
            ASSERT_EQ(values.count(sound_symbols[i]), 1u) << sound_symbols[i];
            EXPECT_EQ(values[sound_symbols[i]], p.values[i]) << sound_symbols[i];
        }
    }
    lilv_nodes_free(related);
    lilv_node_free(preset_class);
}

TEST(lv2_presets, lilv_lists_every_factory_preset_of_the_linux_bundle)
{
    expect_every_preset(linux_bundles_dir());
}

TEST(lv2_presets, lilv_lists_every_factory_preset_of_the_windows_bundle)
{
    windows_bundle_data data;
    expect_every_preset(data.dir);
}

struct port_values {
    const LilvPlugin* plugin;
    float* controls;  // param_table order
};

// A host's set_value: the value goes into the control port of that symbol.
void set_port(const char* symbol, void* user_data, const void* value, uint32_t size, uint32_t)
{
    auto* ports = (port_values*)user_data;
    ASSERT_EQ(size, sizeof(float)) << symbol;
    for (int i = 0; i < param_count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(ports->plugin, param_table[i].lv2_port);
        if (strcmp(lilv_node_as_string(lilv_port_get_symbol(ports->plugin, port)), symbol) == 0) {
            memcpy(&ports->controls[i], value, sizeof(float));
            return;
        }
    }
    ADD_FAILURE() << "no control port " << symbol;
}

// Each preset applied to one running instance in turn: after a block, the
// state the plug-in saves holds the preset's values, Bypass still off.
TEST(lv2_presets, the_plugin_takes_each_presets_values)
{
    preset_world w(linux_bundles_dir());
    ASSERT_NE(w.plugin, nullptr);
    lv2_test_module module;
    ASSERT_TRUE(lv2_test_module_load(&module));
    float in[64] = {}, out[64];
    // The host's enable switch is on; every other port at its default.
    float controls[param_count] = {50.0f, 50.0f, 50.0f, 100.0f, 100.0f, 1.0f};
    LV2_Handle instance = lv2_test_start(&w.host, &module, 48000.0, in, out, controls);
    ASSERT_NE(instance, nullptr);
    port_values ports{w.plugin, controls};

    for (const factory_preset& p : factory_presets) {
        SCOPED_TRACE(p.name);
        LilvState* state = w.load(p);
        ASSERT_NE(state, nullptr);
        lilv_state_restore(state, nullptr, set_port, &ports, 0, nullptr);
        lilv_state_free(state);
        module.descriptor->run(instance, 64);

        w.host.properties.clear();
        ASSERT_EQ(lv2_test_save(&w.host, module.descriptor, instance), LV2_STATE_SUCCESS);
        ASSERT_EQ(w.host.properties.size(), 1u);
        float held[param_count];
        ASSERT_EQ(plugin_state_restore("lv2", w.host.properties[0].value.data(), w.host.properties[0].value.size(),
                                       held), 0);
        float expected[param_count];
        factory_preset_values(p, expected);
        for (int i = 0; i < param_count; ++i)
            EXPECT_EQ(held[i], expected[i]) << param_table[i].string_id;
    }
    module.descriptor->cleanup(instance);
    lv2_test_module_unload(&module);
}

// jalv prints its control values as "symbol = value" when it starts and
// again once a preset is applied: the last value of each symbol after the
// preset's "== URI" line is the one the preset left.
TEST(lv2_presets, jalv_applies_every_preset)
{
    std::string command = std::string(VMO_HOST_ENVIRONMENT) + "sh " VMO_JALV_PRESET_SCRIPT " " + linux_bundles_dir();
    for (const factory_preset& p : factory_presets)
        command += " '" + preset_uri(p) + "'";
    command_result jalv = run_command(command);
    ASSERT_EQ(jalv.status, 0) << jalv.output;
    std::istringstream lines(jalv.output);

    std::map<std::string, std::map<std::string, std::string>> seen;  // preset URI, symbol, value text
    std::string line, current;
    while (std::getline(lines, line)) {
        // jalv's prompt has no line of its own.
        if (line.rfind("> ", 0) == 0)
            line = line.substr(2);
        if (line.rfind("== ", 0) == 0) {
            current = line.substr(3);
            continue;
        }
        size_t equals = line.find(" = ");
        if (!current.empty() && equals != std::string::npos)
            seen[current][line.substr(0, equals)] = line.substr(equals + 3);
    }

    const char* symbols[param_count] = {"drive", "tone", "heat", "mix", "volume", "enabled"};
    for (const factory_preset& p : factory_presets) {
        SCOPED_TRACE(p.name);
        float values[param_count];
        factory_preset_values(p, values);
        // The host's enable switch stays on: no preset bypasses the effect.
        values[param_bypass] = 1.0f;
        for (int i = 0; i < param_count; ++i) {
            char expected[64];
            snprintf(expected, sizeof expected, "%f", (double)values[i]);
            EXPECT_EQ(seen[preset_uri(p)][symbols[i]], expected) << symbols[i];
        }
    }
}

}  // namespace
