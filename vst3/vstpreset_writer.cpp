// Writes one VST3 preset file per factory preset, "<name>.vstpreset", into a
// folder, in the documented preset file format: a header naming our
// processor's class, the component state, and the chunk list that says where
// it lies.  The component state is our state blob exactly as the Windows
// module's getState writes it, so a host hands it to setState unchanged.
// Built for the build machine and run by the build.
// usage: vstpreset_writer OUTPUT_DIR
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "factory_presets.h"
#include "plugin_state.h"
#include "uid_text.h"
#include "vst3_class_ids.h"

static const int32_t preset_format_version = 1;
// 'VST3', the version, the class ID's 32 characters, the chunk list's offset.
static const int64_t header_size = 4 + 4 + 32 + 8;

static void put_bytes(std::vector<char>& out, const void* bytes, size_t n)
{
    out.insert(out.end(), (const char*)bytes, (const char*)bytes + n);
}

// Every number in the file is little-endian.
static void put_le(std::vector<char>& out, uint64_t x, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back((char)((x >> (8 * i)) & 0xFF));
}

// The file's bytes, or an empty vector when the state cannot be written.
static std::vector<char> preset_file(const factory_preset& preset)
{
    float values[param_count];
    factory_preset_values(preset, values);
    // A processor that was never activated saves the rate 0, and a preset
    // belongs to no session.
    size_t state_size = 0;
    void* state = plugin_state_save("vst3", 0.0f, values, &state_size);
    if (state == nullptr)
        return {};

    char class_id[33];
    vst3_uid_text(processor_class_id, class_id);
    std::vector<char> out;
    put_bytes(out, "VST3", 4);
    put_le(out, (uint32_t)preset_format_version, 4);
    put_bytes(out, class_id, 32);
    put_le(out, (uint64_t)(header_size + (int64_t)state_size), 8);
    put_bytes(out, state, state_size);
    free(state);
    put_bytes(out, "List", 4);
    put_le(out, 1, 4);
    put_bytes(out, "Comp", 4);
    put_le(out, (uint64_t)header_size, 8);
    put_le(out, (uint64_t)state_size, 8);
    return out;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: vstpreset_writer OUTPUT_DIR\n");
        return 2;
    }
    for (const factory_preset& preset : factory_presets) {
        std::string path = std::string(argv[1]) + "/" + preset.name + ".vstpreset";
        std::vector<char> bytes = preset_file(preset);
        FILE* out = fopen(path.c_str(), "wb");
        bool written = !bytes.empty() && out != nullptr && fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (out != nullptr && fclose(out) != 0)
            written = false;
        if (!written) {
            fprintf(stderr, "vstpreset_writer: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
