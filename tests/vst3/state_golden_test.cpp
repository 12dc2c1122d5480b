// A project saved with the module on one system reopens with the module on
// the other to the bit.  Both builds hold their saves against one blob the
// Windows module writes (golden/), which the Linux module's save matches
// byte for byte once the one record that names the saving system says
// "windows" too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vst3_processor_fixture.h"

namespace {

typedef vst3_processor_test vst3_state_golden;

// The host's edits that make the saved values, as normalized values at 44.1 kHz.
const ParamValue edits[param_count] = {0.25, 0.8, 0.1, 0.6, 0.9, 1.0};

std::vector<char> golden_blob()
{
    std::ifstream file(VMO_VST3_GOLDEN_STATE, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct copied_map {
    kv_map* to;
    const char* platform;
};

int copy_entry(const void* key, size_t key_len, const void* value, size_t value_len, void* user)
{
    copied_map* copy = (copied_map*)user;
    if (key_len == 8 && memcmp(key, "platform", 8) == 0) {
        value = copy->platform;
        value_len = strlen(copy->platform);
    }
    return kv_map_insert(copy->to, key, key_len, value, value_len);
}

// The same blob written again, its "platform" record naming the given system.
std::vector<char> as_saved_on(const std::vector<char>& blob, const char* platform)
{
    plugin_state parsed, renamed;
    if (plugin_state_parse(&parsed, blob.data(), blob.size()) != 0)
        return {};
    std::vector<char> out;
    if (plugin_state_init(&renamed) == 0) {
        copied_map info = {renamed.info, platform};
        copied_map same[] = {{renamed.parameters, nullptr}, {renamed.inner_extra, nullptr},
                             {renamed.outer_extra, nullptr}};
        renamed.version = parsed.version;
        size_t length = 0;
        void* bytes = nullptr;
        if (kv_map_foreach(parsed.info, copy_entry, &info) == 0 &&
            kv_map_foreach(parsed.parameters, copy_entry, &same[0]) == 0 &&
            kv_map_foreach(parsed.inner_extra, copy_entry, &same[1]) == 0 &&
            kv_map_foreach(parsed.outer_extra, copy_entry, &same[2]) == 0)
            bytes = plugin_state_write(&renamed, &length);
        if (bytes != nullptr)
            out.assign((char*)bytes, (char*)bytes + length);
        free(bytes);
        plugin_state_free(&renamed);
    }
    plugin_state_free(&parsed);
    return out;
}

const char* platform_of(const std::vector<char>& blob)
{
    plugin_state parsed;
    if (plugin_state_parse(&parsed, blob.data(), blob.size()) != 0)
        return "(unparsed)";
    size_t length = 0;
    const void* value = kv_map_lookup(parsed.info, "platform", 8, &length);
    static std::string text;
    text = value != nullptr ? std::string((const char*)value, length) : "(none)";
    plugin_state_free(&parsed);
    return text.c_str();
}

TEST_F(vst3_state_golden, the_save_of_host_edits_is_the_windows_modules_blob)
{
    std::vector<char> golden = golden_blob();
    ASSERT_EQ(golden.size(), 5632u) << VMO_VST3_GOLDEN_STATE;
    test_processor_start(processor, 44100.0);
    test_changes changes;
    test_changes_init(changes);
    for (int i = 0; i < param_count; ++i)
        test_changes_add_queue(changes, param_table[i].vst3_id, {{0, edits[i]}});
    test_processor_flush(processor, &changes.face);

    std::vector<char> saved_blob = saved(processor).blob;
#if defined(_WIN32)
    EXPECT_STREQ(platform_of(saved_blob), "windows");
#else
    EXPECT_STREQ(platform_of(saved_blob), "linux");
#endif
    std::vector<char> as_windows = as_saved_on(saved_blob, "windows");
    ASSERT_EQ(as_windows.size(), golden.size());
    EXPECT_EQ(memcmp(as_windows.data(), golden.data(), golden.size()), 0);
}

// The golden blob opened here and saved again keeps every value to the bit.
TEST_F(vst3_state_golden, the_windows_modules_blob_reopens_to_the_bit)
{
    std::vector<char> golden = golden_blob();
    ASSERT_EQ(golden.size(), 5632u) << VMO_VST3_GOLDEN_STATE;
    saved_state expected = {};
    ASSERT_TRUE(read_saved_state(golden, expected));
    test_processor_start(processor, 44100.0);
    ASSERT_EQ(test_processor_restore(processor, golden), kResultOk);
    test_processor_flush(processor, nullptr);
    saved_state reopened = saved(processor);
    EXPECT_EQ(memcmp(reopened.values, expected.values, sizeof expected.values), 0);
    std::vector<char> as_windows = as_saved_on(reopened.blob, "windows");
    EXPECT_TRUE(as_windows == golden);
}

}  // namespace
