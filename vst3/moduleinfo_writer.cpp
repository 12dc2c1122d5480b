// Writes the bundle's Contents/Resources/moduleinfo.json, through which a
// host learns the module's classes without loading it, from the tables the
// factory answers with.  Built for the build machine and run by the build.
// usage: moduleinfo_writer MODULE_NAME OUTPUT_FILE
#include <cstdio>
#include <cstring>

#include "uid_text.h"
#include "vst3_classes.h"

// vst3_uid_text writes 32 hex digits, two per byte, and its last snprintf adds the terminator, so
// the buffer needs 33 chars; the digits go out as one JSON string.
static void write_uid(FILE* out, const vst3_uid& uid)
{
    char text[33];
    vst3_uid_text(uid, text);
    fprintf(out, "\"%s\"", text);
}

static void write_string(FILE* out, const char* text, size_t length)
{
    fputc('"', out);
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = (unsigned char)text[i];
        if (c == '"' || c == '\\')
            fprintf(out, "\\%c", c);
        else if (c < 0x20)
            fprintf(out, "\\u%04x", c);
        else
            fputc(c, out);
    }
    fputc('"', out);
}

static void write_text(FILE* out, const char* text)
{
    write_string(out, text, strlen(text));
}

// "Fx|Distortion" becomes ["Fx", "Distortion"]; an empty text no entry.
static void write_sub_categories(FILE* out, const char* names)
{
    fputc('[', out);
    const char* start = names;
    while (*start != 0) {
        const char* end = strchr(start, '|');
        // For "Fx|Distortion": the first pass finds the bar 2 bytes in and writes "Fx", then steps
        // over the bar. The next pass finds no bar and writes the remaining 10 bytes,
        // "Distortion". "a||b" gives an empty entry between the bars, but a trailing bar adds no
        // entry.
        size_t length = end != nullptr ? (size_t)(end - start) : strlen(start);
        // start equals names only on the first pass, so every entry but the first is preceded by a
        // comma.
        if (start != names)
            fputs(", ", out);
        write_string(out, start, length);
        start += length;
        if (*start == '|')
            ++start;
    }
    fputc(']', out);
}

int main(int argc, char** argv)
{
    // Exits with 2 on a wrong argument count, and with 1 when the output cannot be opened or
    // closed.
    if (argc != 3) {
        fprintf(stderr, "usage: moduleinfo_writer MODULE_NAME OUTPUT_FILE\n");
        return 2;
    }
    // Binary mode keeps each newline a single \n on every platform.
    FILE* out = fopen(argv[2], "wb");
    if (out == nullptr) {
        perror(argv[2]);
        return 1;
    }
    fputs("{\n  \"Name\": ", out);
    write_text(out, argv[1]);
    fputs(",\n  \"Version\": ", out);
    write_text(out, vst3_product_version);
    fputs(",\n  \"Factory Info\": {\n    \"Vendor\": ", out);
    write_text(out, vst3_vendor);
    fputs(",\n    \"URL\": ", out);
    write_text(out, vst3_vendor_url);
    fputs(",\n    \"E-Mail\": ", out);
    write_text(out, vst3_vendor_email);
    // Each of the three flags is written as true or false from its bit in vst3_factory_flags.
    fprintf(out,
            ",\n    \"Flags\": {\n      \"Unicode\": %s,\n      \"Classes Discardable\": %s,\n"
            "      \"Component Non Discardable\": %s\n    }\n  },\n",
            (vst3_factory_flags & kUnicode) ? "true" : "false", (vst3_factory_flags & kClassesDiscardable) ? "true" : "false",
            (vst3_factory_flags & kComponentNonDiscardable) ? "true" : "false");
    fputs("  \"Compatibility\": [],\n  \"Classes\": [\n", out);
    for (int i = 0; i < vst3_class_count; ++i) {
        const vst3_class_description& c = vst3_classes[i];
        fputs("    {\n      \"CID\": ", out);
        write_uid(out, *c.cid);
        fputs(",\n      \"Category\": ", out);
        write_text(out, c.category);
        fputs(",\n      \"Name\": ", out);
        write_text(out, c.name);
        // The factory gives its classes no vendor of their own.
        fputs(",\n      \"Vendor\": \"\",\n      \"Version\": ", out);
        write_text(out, vst3_product_version);
        // What a host reading the factory's UTF-16 class information sees.
        fputs(",\n      \"SDKVersion\": ", out);
        write_text(out, vst3_sdk_version_utf16);
        fputs(",\n      \"Sub Categories\": ", out);
        write_sub_categories(out, c.sub_categories);
        // Every class object but the last gets a trailing comma, which keeps the array valid JSON.
        // Cardinality is kManyInstances, as the factory answers.
        fprintf(out, ",\n      \"Class Flags\": %u,\n      \"Cardinality\": %d,\n      \"Snapshots\": []\n    }%s\n",
                (unsigned)c.class_flags, (int)kManyInstances, i + 1 < vst3_class_count ? "," : "");
    }
    fputs("  ]\n}\n", out);
    // Buffered writes can fail only when they are flushed here; the file may then be incomplete
    // and the exit code is 1.
    if (fclose(out) != 0) {
        perror(argv[2]);
        return 1;
    }
    return 0;
}
