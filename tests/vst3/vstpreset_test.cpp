// The VST3 preset files the build writes, read as a host reads them: the
// header, the chunk list and every chunk's place in the file, the class ID
// of our processor, and the component chunk, given to the processor's
// setState, restoring exactly the preset's values.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "factory_presets.h"
#include "plugin_state.h"
#include "uid_text.h"
#include "vst3_class_ids.h"
#include "vst3_direct_processor.h"
#include "vst3_test_block.h"
#include "vst3_test_stream.h"

namespace {

std::vector<char> file_bytes(const std::string& path)
{
    std::vector<char> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

uint64_t le_at(const std::vector<char>& b, size_t at, int bytes)
{
    uint64_t x = 0;
    for (int i = bytes - 1; i >= 0; --i)
        x = (x << 8) | (uint8_t)b[at + (size_t)i];
    return x;
}

struct chunk {
    std::string id;
    uint64_t offset, size;
};

// The documented layout: "VST3", an int32 version, the class ID as 32
// characters, the int64 offset of the chunk list; the chunk list "List", an
// int32 count and per chunk its id, int64 offset and int64 size.  Chunks
// lie between the header and the list, which ends the file.
struct preset_file {
    std::string class_id;
    std::vector<chunk> chunks;
};

::testing::AssertionResult parse(const std::vector<char>& b, preset_file& out)
{
    const uint64_t header = 48;
    if (b.size() < header + 8)
        return ::testing::AssertionFailure() << "only " << b.size() << " bytes";
    if (memcmp(b.data(), "VST3", 4) != 0)
        return ::testing::AssertionFailure() << "no VST3 header";
    if (le_at(b, 4, 4) != 1)
        return ::testing::AssertionFailure() << "version " << le_at(b, 4, 4);
    out.class_id.assign(&b[8], 32);
    uint64_t list = le_at(b, 40, 8);
    if (list < header || list + 8 > b.size() || memcmp(&b[list], "List", 4) != 0)
        return ::testing::AssertionFailure() << "no chunk list at " << list;
    uint64_t count = le_at(b, list + 4, 4);
    if (list + 8 + 20 * count != b.size())
        return ::testing::AssertionFailure() << count << " chunks do not end the file";
    uint64_t previous_end = header;
    for (uint64_t i = 0; i < count; ++i) {
        size_t at = (size_t)(list + 8 + 20 * i);
        chunk c{std::string(&b[at], 4), le_at(b, at + 4, 8), le_at(b, at + 12, 8)};
        if (c.offset < previous_end || c.offset + c.size > list)
            return ::testing::AssertionFailure() << "chunk " << c.id << " at " << c.offset << ", " << c.size
                                                 << " bytes, outside the data area or overlapping";
        previous_end = c.offset + c.size;
        out.chunks.push_back(c);
    }
    return ::testing::AssertionSuccess();
}

// One block of silence, after which restored values are the engine's.
void run_block(direct_processor& p)
{
    float in[64] = {}, out[64];
    test_block block;
    test_block_init(block, in, out, 64, nullptr);
    p.audio->vtbl->process(p.audio, &block.data);
}

std::string preset_path(const factory_preset& p)
{
    return std::string(VMO_VST3_PRESETS_DIR "/") + p.name + ".vstpreset";
}

TEST(vst3_presets, the_folder_holds_one_file_per_preset)
{
    std::set<std::string> expected, found;
    for (const factory_preset& p : factory_presets)
        expected.insert(std::string(p.name) + ".vstpreset");
    for (const auto& entry : std::filesystem::directory_iterator(VMO_VST3_PRESETS_DIR))
        found.insert(entry.path().filename().string());
    EXPECT_EQ(found, expected);
}

class vst3_preset_files : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(direct_processor_open(processor)); }
    void TearDown() override { direct_processor_close(processor); }
    direct_processor processor = {};
};

TEST_F(vst3_preset_files, each_file_restores_its_presets_values)
{
    char our_class[33];
    vst3_uid_text(processor_class_id, our_class);
    for (const factory_preset& p : factory_presets) {
        SCOPED_TRACE(p.name);
        std::vector<char> bytes = file_bytes(preset_path(p));
        preset_file file;
        ASSERT_TRUE(parse(bytes, file));
        EXPECT_EQ(file.class_id, our_class);
        const chunk* component_state = nullptr;
        for (const chunk& c : file.chunks)
            if (c.id == "Comp")
                component_state = &c;
        ASSERT_NE(component_state, nullptr);

        test_stream stream;
        test_stream_init_with(stream, std::vector<char>(bytes.begin() + (long)component_state->offset,
                                                        bytes.begin() + (long)(component_state->offset +
                                                                               component_state->size)));
        ASSERT_EQ(processor.component->vtbl->setState(processor.component, &stream.face), kResultOk);
        run_block(processor);

        test_stream saved;
        test_stream_init(saved);
        ASSERT_EQ(processor.component->vtbl->getState(processor.component, &saved.face), kResultOk);
        float held[param_count], expected[param_count];
        ASSERT_EQ(plugin_state_restore("vst3", saved.bytes.data(), saved.bytes.size(), held), 0);
        factory_preset_values(p, expected);
        for (int i = 0; i < param_count; ++i)
            EXPECT_EQ(held[i], expected[i]) << param_table[i].string_id;
    }
}

}  // namespace
