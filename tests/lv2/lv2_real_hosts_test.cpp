// The Linux bundle in real, independent LV2 hosts: lilv's lv2info, lv2apply
// and lv2bench, Debian's lv2proc, and the LV2 project's own data validator.
// The Windows bundle's data, which also declares the editor, is written here
// by the same writer and checked by the same tools.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command_output.h"
#include "denormal_scope.h"
#include "engine_fixture.h"
#include "product_identity.h"
#include "wav_file.h"

namespace {

static std::string bundles_dir()
{
    std::string bundle = VMO_LV2_BUNDLE_DIR;
    return bundle.substr(0, bundle.rfind('/'));
}

// How the host programs are started: with the bundles on their search path,
// and in a sanitized build with the sanitizer runtime they need for our plug-in.
static std::string host_environment()
{
    return std::string(VMO_HOST_ENVIRONMENT) + "LV2_PATH=" + bundles_dir() + " ";
}

static std::string temp_dir()
{
    char pattern[] = "/tmp/vmo-lv2-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

static bool mentions_a_problem(const std::string& output)
{
    return output.find("error") != std::string::npos || output.find("warning") != std::string::npos ||
           output.find("Error") != std::string::npos || output.find("Warning") != std::string::npos;
}

// The Windows bundle's data in a bundle folder of its own under a fresh
// search path; the folder to remove afterwards.
static std::string windows_bundle_data()
{
    std::string dir = temp_dir();
    std::string bundle = dir + "/" VMO_LV2_NAME ".lv2";
    run_command("mkdir -p " + bundle);
    run_command(std::string(VMO_TTL_WRITER) + " windows " VMO_LV2_NAME ".dll " + bundle);
    return dir;
}

static void expect_valid(const std::string& bundle)
{
    command_result r = run_command("lv2_validate " + bundle + "/manifest.ttl " + bundle + "/" VMO_LV2_NAME ".ttl " +
                                   bundle + "/presets.ttl");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Found 0 errors"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
}

TEST(lv2_real_hosts, bundle_data_passes_the_validator_for_both_platforms)
{
    {
        SCOPED_TRACE("linux");
        expect_valid(VMO_LV2_BUNDLE_DIR);
    }
    {
        SCOPED_TRACE("windows");
        std::string dir = windows_bundle_data();
        std::string bundle = dir + "/" VMO_LV2_NAME ".lv2";
        expect_valid(bundle);
        EXPECT_NE(run_command("grep -c '" VMO_LV2_NAME ".dll' " + bundle + "/manifest.ttl").output, "0\n");
        run_command("rm -rf " + dir);
    }
}

// Every control port says in words what it does; hosts show it as a tooltip.
TEST(lv2_real_hosts, every_control_port_has_a_comment)
{
    command_result r = run_command("sordi -i turtle -o ntriples " VMO_LV2_BUNDLE_DIR "/" VMO_LV2_NAME ".ttl");
    ASSERT_EQ(r.status, 0) << r.output;
    size_t comments = 0;
    for (size_t at = r.output.find("<http://www.w3.org/2000/01/rdf-schema#comment>"); at != std::string::npos;
         at = r.output.find("<http://www.w3.org/2000/01/rdf-schema#comment>", at + 1))
        ++comments;
    EXPECT_EQ(comments, (size_t)param_count) << r.output;
    for (const char* words : {"percent from 0 to 100", "0 to 200", "unity gain", "effect on"})
        EXPECT_NE(r.output.find(words), std::string::npos) << words;
}

// The level in dBFS of the hz component of what lv2apply renders from a
// sine of hz at input_dbfs with the given controls, measured over the second
// half of a second, once the controls' glides and the filters have settled.
static double rendered_level_dbfs(const std::string& dir, const std::string& controls, int hz, double input_dbfs)
{
    const uint32_t rate = 48000;
    std::vector<float> sine(rate);
    for (uint32_t i = 0; i < rate; ++i)
        sine[i] = (float)(std::pow(10.0, input_dbfs / 20.0) * std::sin(2.0 * M_PI * hz * i / rate));
    if (!wav_write(dir + "/sine.wav", sine, rate))
        return NAN;
    command_result r = run_command(host_environment() + "lv2apply -i " + dir + "/sine.wav -o " + dir +
                                   "/level.wav" + controls + " " VMO_LV2_PLUGIN_URI);
    std::vector<float> out;
    uint32_t out_rate = 0;
    if (r.status != 0 || !wav_read(dir + "/level.wav", &out, &out_rate) || out.size() != sine.size())
        return NAN;
    // Half a second holds a whole number of periods of every hz used here.
    double re = 0.0, im = 0.0;
    for (uint32_t i = rate / 2; i < rate; ++i) {
        re += out[i] * std::cos(2.0 * M_PI * hz * i / rate);
        im += out[i] * std::sin(2.0 * M_PI * hz * i / rate);
    }
    return 20.0 * std::log10(2.0 * std::hypot(re, im) / (rate / 2));
}

// The figures the control descriptions give are what the plug-in does: each
// level, measured through lv2apply, appears in the description as written.
TEST(lv2_real_hosts, the_control_descriptions_state_measured_levels)
{
    command_result ttl = run_command("cat " VMO_LV2_BUNDLE_DIR "/" VMO_LV2_NAME ".ttl");
    ASSERT_EQ(ttl.status, 0);
    std::string dir = temp_dir();
    auto level = [&](const char* controls, int hz, double input_dbfs) {
        return rendered_level_dbfs(dir, controls, hz, input_dbfs);
    };
    double bypassed = level(" -c enabled 0", 1000, -18.0);
    double mix_0 = level(" -c mix 0", 1000, -18.0);
    struct stated_level {
        const char* format;  // how the description writes the figure
        double value;
    };
    const stated_level levels[] = {
        {"at %.1f dBFS with the effect off", bypassed},
        {"comes out at %.1f dBFS", mix_0},
        {"makeup gain of %+.1f dB", mix_0 - bypassed},
        {"50 is %.0f dB", level(" -c mix 0 -c volume 50", 1000, -18.0) - mix_0},
        {"200 is %+.0f dB", level(" -c mix 0 -c volume 200", 1000, -18.0) - mix_0},
        {"10 is %.1f dB", level(" -c mix 0 -c volume 10", 1000, -18.0) - mix_0},
        {"comes out %.1f dB quieter at 100", level(" -c heat 0", 220, -1.0) - level(" -c heat 100", 220, -1.0)},
        {"4 kHz rises by %.0f dB", level(" -c tone 100", 4000, -100.0) - level(" -c tone 0", 4000, -100.0)},
    };
    char text[64];
    for (const stated_level& stated : levels) {
        snprintf(text, sizeof text, stated.format, stated.value);
        EXPECT_NE(ttl.output.find(text), std::string::npos) << text;
    }
    run_command("rm -rf " + dir);
}

TEST(lv2_real_hosts, lv2info_accepts_the_bundle_and_sees_its_x11_ui)
{
    command_result r = run_command(host_environment() + "lv2info " VMO_LV2_PLUGIN_URI);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(mentions_a_problem(r.output)) << r.output;
    EXPECT_NE(r.output.find("Vellomarquin Overdrive"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("http://lv2plug.in/ns/ext/state#interface"), std::string::npos) << r.output;
    for (const char* symbol : {"in", "out", "drive", "tone", "heat", "mix", "volume", "enabled"})
        EXPECT_NE(r.output.find(std::string("Symbol:      ") + symbol + "\n"), std::string::npos) << symbol;
    EXPECT_NE(r.output.find("Designation: http://lv2plug.in/ns/lv2core#enabled"), std::string::npos) << r.output;
    // The map is asked for, not required: hosts without one still run the plug-in.
    EXPECT_EQ(r.output.find("Required Features"), std::string::npos) << r.output;
    // The editor, in the plug-in's own binary, for X11 hosts.
    size_t uis = r.output.find("UIs:");
    ASSERT_NE(uis, std::string::npos) << r.output;
    std::string ui = r.output.substr(uis, r.output.find("Data URIs:") - uis);
    EXPECT_NE(ui.find(VMO_LV2_UI_URI "\n"), std::string::npos) << ui;
    EXPECT_NE(ui.find("Class:  http://lv2plug.in/ns/extensions/ui#X11UI"), std::string::npos) << ui;
    EXPECT_NE(ui.find("Binary: file://" VMO_LV2_BUNDLE_DIR "/" VMO_LV2_BINARY_NAME), std::string::npos) << ui;
}

TEST(lv2_real_hosts, lv2info_shows_the_ui_of_the_windows_bundle)
{
    std::string dir = windows_bundle_data();
    command_result r = run_command(std::string(VMO_HOST_ENVIRONMENT) + "LV2_PATH=" + dir + " lv2info " VMO_LV2_PLUGIN_URI);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(mentions_a_problem(r.output)) << r.output;
    size_t uis = r.output.find("UIs:");
    ASSERT_NE(uis, std::string::npos) << r.output;
    std::string ui = r.output.substr(uis, r.output.find("Data URIs:") - uis);
    EXPECT_NE(ui.find(VMO_LV2_UI_URI "\n"), std::string::npos) << ui;
    EXPECT_NE(ui.find("Class:  http://lv2plug.in/ns/extensions/ui#WindowsUI"), std::string::npos) << ui;
    EXPECT_NE(ui.find("Binary: file://" + dir + "/" VMO_LV2_NAME ".lv2/" VMO_LV2_NAME ".dll"), std::string::npos)
        << ui;
    run_command("rm -rf " + dir);
}

struct render_case {
    const char* name;
    float values[param_count];  // in the engine's sense: Bypass 1 is bypassed
};

// What lv2apply renders must be, to the bit, what the engine makes of the
// same input with the same settings.
TEST(lv2_real_hosts, lv2apply_renders_what_the_engine_renders)
{
    const render_case cases[] = {
        {"defaults", {50.0f, 50.0f, 50.0f, 100.0f, 100.0f, 0.0f}},
        {"crunch", {90.0f, 70.0f, 30.0f, 85.0f, 80.0f, 0.0f}},
        {"bypassed", {90.0f, 70.0f, 30.0f, 85.0f, 80.0f, 1.0f}},
    };
    std::string dir = temp_dir();
    const uint32_t rate = 48000;
    std::vector<float> input = plucked_signal(rate * 2, (float)rate);
    ASSERT_TRUE(wav_write(dir + "/in.wav", input, rate));

    for (const render_case& c : cases) {
        std::string controls;
        for (int i = 0; i < param_count; ++i) {
            const char* symbol = i == param_bypass ? "enabled" : param_table[i].string_id;
            float port = i == param_bypass ? 1.0f - c.values[i] : c.values[i];
            controls += std::string(" -c ") + symbol + " " + std::to_string(port);
        }
        command_result r = run_command(host_environment() + "lv2apply -i " + dir + "/in.wav -o " + dir +
                                       "/out.wav" + controls + " " VMO_LV2_PLUGIN_URI);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.output;
        // lv2apply offers no URID map, which is optional: a healthy run says nothing.
        EXPECT_EQ(r.output, "") << c.name;
        std::vector<float> rendered;
        uint32_t rendered_rate = 0;
        ASSERT_TRUE(wav_read(dir + "/out.wav", &rendered, &rendered_rate)) << c.name;
        EXPECT_EQ(rendered_rate, rate);
        ASSERT_EQ(rendered.size(), input.size()) << c.name;

        unsigned saved = denormals_flush_begin();
        engine e;
        engine_start(e, (float)rate, c.values);
        std::vector<float> expected(input.size());
        engine_process(e, input.data(), expected.data(), (int32_t)input.size());
        denormals_flush_end(saved);
        EXPECT_EQ(digest_of(rendered.data(), rendered.size()), digest_of(expected.data(), expected.size()))
            << c.name;
    }
    run_command("rm -rf " + dir);
}

// Debian's lv2proc offers no URID map: it refused the plug-in while the data
// required one.  Its float output is the engine's, to the bit (at a volume
// that stays below full scale, where lv2proc clips).
TEST(lv2_real_hosts, lv2proc_renders_what_the_engine_renders)
{
    const float values[param_count] = {80.0f, 35.0f, 60.0f, 90.0f, 50.0f, 0.0f};
    std::string dir = temp_dir();
    const uint32_t rate = 44100;
    std::vector<float> input = plucked_signal(rate, (float)rate);
    ASSERT_TRUE(wav_write(dir + "/in.wav", input, rate));
    std::string controls;
    for (int i = 0; i < param_bypass; ++i)
        controls += std::string(" -c ") + param_table[i].string_id + ":" + std::to_string(values[i]);
    command_result r = run_command(host_environment() + "lv2proc -i " + dir + "/in.wav -o " + dir + "/out.wav" +
                                   controls + " -c enabled:1 " VMO_LV2_PLUGIN_URI);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    std::vector<float> rendered;
    uint32_t rendered_rate = 0;
    ASSERT_TRUE(wav_read(dir + "/out.wav", &rendered, &rendered_rate));
    EXPECT_EQ(rendered_rate, rate);
    ASSERT_EQ(rendered.size(), input.size());

    unsigned saved = denormals_flush_begin();
    engine e;
    engine_start(e, (float)rate, values);
    std::vector<float> expected(input.size());
    engine_process(e, input.data(), expected.data(), (int32_t)input.size());
    denormals_flush_end(saved);
    EXPECT_EQ(digest_of(rendered.data(), rendered.size()), digest_of(expected.data(), expected.size()));
    run_command("rm -rf " + dir);
}

TEST(lv2_real_hosts, lv2bench_runs_the_plugin)
{
    command_result r = run_command(host_environment() + "lv2bench -n 48000 -b 256 " VMO_LV2_PLUGIN_URI);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(VMO_LV2_PLUGIN_URI), std::string::npos) << r.output;
}

}  // namespace
