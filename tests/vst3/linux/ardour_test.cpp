// The Linux VST3 module in a real host: Debian's Ardour 7, headless through
// its Lua interpreter with its dummy audio backend.  The bundle is copied
// into ~/.vst3 of a home folder of the test's own and found by Ardour's
// VST3 scanner, as a user's copy would be; a session is made, saved,
// exported, reopened and exported again.  The export holds on one channel
// what our plug-in made of a test signal and on the other that signal
// itself, so the engine can be held to the plug-in's output bit for bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "command_output.h"
#include "denormal_scope.h"
#include "engine_fixture.h"
#include "product_identity.h"
#include "wav_file.h"

namespace {

const uint32_t session_rate = 48000;
// Each control's normalized value is a short binary fraction, which Ardour's
// single-precision copy of it holds exactly: what is set is what the
// plug-in gets, and what it reads back.
const float controls[param_count] = {75.0f, 25.0f, 62.5f, 87.5f, 150.0f, 0.0f};

struct ardour_home {
    std::string root;     // the temporary folder holding everything
    std::string session;  // the session folder inside it
    std::string environment;
};

std::string shell_quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A home folder as a new user's, with our bundle copied into ~/.vst3, the
// test signal among Ardour's scripts and a float WAV export preset; the
// bundle scanned as Ardour scans it.  False on failure, the log telling why.
bool make_home(ardour_home& home, std::string& log)
{
    char pattern[] = "/tmp/vmo-ardour-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    home.root = pattern;
    home.session = home.root + "/session";
    std::string h = home.root + "/home";
    home.environment = "env HOME=" + shell_quoted(h) + " XDG_CONFIG_HOME=" + shell_quoted(h + "/.config") +
                       " XDG_CACHE_HOME=" + shell_quoted(h + "/.cache") + " XDG_DATA_HOME=" +
                       shell_quoted(h + "/.local/share") + " VMO_SESSION_DIR=" + shell_quoted(home.session) +
                       " VMO_LUA_DIR=" + shell_quoted(VMO_ARDOUR_LUA_DIR) + " VMO_PLUGIN_UID=" +
                       shell_quoted(VMO_PROCESSOR_UID) + " ";
    std::string scripts = h + "/.config/ardour7/scripts", presets = h + "/.config/ardour7/export";
    // Ardour trusts a scan only when it is newer than the module, counted in
    // whole seconds: the copy is dated a little back.
    std::string module = h + "/.vst3/" VMO_PRODUCT_ID ".vst3/Contents/x86_64-linux/" VMO_PRODUCT_ID ".so";
    command_result r = run_command(
        "mkdir -p " + shell_quoted(h + "/.vst3") + " " + shell_quoted(scripts) + " " + shell_quoted(presets) +
        " && cp -R " + shell_quoted(VMO_VST3_BUNDLE_DIR) + " " + shell_quoted(h + "/.vst3/") + " && cp " +
        shell_quoted(std::string(VMO_ARDOUR_LUA_DIR) + "/vmo_test_signal.lua") + " " + shell_quoted(scripts) +
        " && cp " + shell_quoted(std::string(VMO_ARDOUR_LUA_DIR) + "/vmo_float_wav.preset") + " " +
        shell_quoted(presets) + " && touch -d '-10 seconds' " + shell_quoted(module) + " && " + home.environment +
        "LD_LIBRARY_PATH=" VMO_ARDOUR_LIB_DIR " " +
        VMO_ARDOUR_VST3_SCANNER " -f " + shell_quoted(h + "/.vst3/" VMO_PRODUCT_ID ".vst3"));
    log = r.output;
    return r.status == 0;
}

// Ardour 7.3's Lua interpreter now and then corrupts its own heap and
// aborts or crashes, with or without any plug-in loaded: seen in about one
// run in eight of a bare session (two empty tracks, nothing else) under
// MALLOC_CHECK_=3, and in sessions holding only Ardour's own a-delay.  A
// run counts when its script printed its last line; one that died before
// is started again, from scratch, at most five times in all.
command_result run_lua(const ardour_home& home, const std::string& script, const std::string& extra_environment,
                       const char* finished, bool fresh_session)
{
    command_result r{-1, ""};
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (fresh_session)
            run_command("rm -rf " + shell_quoted(home.session));
        r = run_command(home.environment + extra_environment + " timeout 300 ardour7-lua " +
                        shell_quoted(std::string(VMO_ARDOUR_LUA_DIR) + "/" + script));
        if (r.output.find(finished) != std::string::npos)
            return r;
        std::printf("%s died before its last line (status %d), started again\n", script.c_str(), r.status);
    }
    return r;
}

// The "control <index> <value>" lines a script printed.
std::map<int, double> printed_controls(const std::string& output)
{
    std::map<int, double> values;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        int index;
        double value;
        if (words >> word && word == "control" && words >> index >> value)
            values[index] = value;
    }
    return values;
}

void expect_controls(const std::map<int, double>& printed, const char* when)
{
    ASSERT_EQ(printed.size(), (size_t)param_count) << when;
    for (int i = 0; i < param_count; ++i)
        EXPECT_EQ(printed.at(i), (double)controls[i]) << when << ": control " << i;
}

struct render {
    std::vector<float> ours;    // the plug-in's output
    std::vector<float> signal;  // the test signal as the plug-in got it
};

bool read_render(const std::string& path, render& r)
{
    std::vector<float> frames;
    uint32_t rate = 0;
    uint16_t channels = 0;
    if (!wav_read_frames(path, &frames, &rate, &channels) || rate != session_rate || channels != 2)
        return false;
    for (size_t i = 0; i + 1 < frames.size(); i += 2) {
        r.ours.push_back(frames[i]);
        r.signal.push_back(frames[i + 1]);
    }
    return true;
}

// What the engine makes of the signal along the plug-in's own path: it
// starts at the defaults and sits in silence, the host's values arrive and
// the engine glides to them in silence, then the export rolls.  The path
// matters: a glide ends where the smoothing arithmetic settles, a few
// steps short of where a fresh start at those values would be.
std::vector<float> engine_output(const std::vector<float>& signal)
{
    unsigned saved = denormals_flush_begin();
    engine e;
    engine_start(e, (float)session_rate);
    std::vector<float> silence(session_rate, 0.0f), ignored(session_rate);
    engine_process(e, silence.data(), ignored.data(), (int32_t)silence.size());
    for (int i = 0; i < param_count; ++i)
        engine_set_parameter(e, i, controls[i]);
    for (int second = 0; second < 2; ++second)
        engine_process(e, silence.data(), ignored.data(), (int32_t)silence.size());
    std::vector<float> out(signal.size());
    engine_process(e, signal.data(), out.data(), (int32_t)signal.size());
    denormals_flush_end(saved);
    return out;
}

TEST(vst3_ardour, a_session_made_saved_and_reopened_sounds_as_the_engine)
{
    ardour_home home;
    std::string log;
    ASSERT_TRUE(make_home(home, log)) << log;

    std::ostringstream values;
    for (float v : controls)
        values << v << " ";
    command_result made =
        run_lua(home, "make_session.lua", "VMO_CONTROLS=" + shell_quoted(values.str()), "exported made", true);
    ASSERT_NE(made.output.find("exported made"), std::string::npos) << made.output;
    expect_controls(printed_controls(made.output), "as set");

    render first;
    ASSERT_TRUE(read_render(home.session + "/renders/made.wav", first)) << made.output;
    ASSERT_EQ(first.signal.size(), (size_t)session_rate);
    size_t sounding = 0;
    for (float x : first.signal)
        sounding += x != 0.0f;
    EXPECT_GT(sounding, first.signal.size() * 9 / 10) << "the test signal did not reach the tracks";
    std::vector<float> expected = engine_output(first.signal);
    EXPECT_EQ(digest_of(first.ours.data(), first.ours.size()), digest_of(expected.data(), expected.size()));
    size_t first_difference = 0;
    while (first_difference < expected.size() && first.ours[first_difference] == expected[first_difference])
        ++first_difference;
    EXPECT_EQ(first_difference, expected.size()) << "first differing sample";

    command_result reopened = run_lua(home, "reopen_session.lua", "", "exported reopened", false);
    ASSERT_NE(reopened.output.find("exported reopened"), std::string::npos) << reopened.output;
    expect_controls(printed_controls(reopened.output), "reopened");
    render second;
    ASSERT_TRUE(read_render(home.session + "/renders/reopened.wav", second)) << reopened.output;
    EXPECT_TRUE(second.signal == first.signal);
    EXPECT_TRUE(second.ours == first.ours);

    // What a failure leaves stays for a look: the session, its renders, Ardour's logs.
    if (::testing::Test::HasFailure())
        std::printf("kept for a look: %s\n", home.root.c_str());
    else
        run_command("rm -rf " + shell_quoted(home.root));
}

}  // namespace
