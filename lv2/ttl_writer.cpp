// Writes the bundle's LV2 data, manifest.ttl, the plug-in description and
// the factory presets, for one platform's binary, from param_table and
// factory_presets: the ports a host sees can never disagree with the ones
// the code reads.  Both binaries hold the UI:
// a Windows window UI on Windows, an X11 one on Linux.
// usage: ttl_writer windows|linux BINARY_NAME OUTPUT_DIR
#include <cstdio>
#include <cstdlib>
#include <string>

#include "factory_presets.h"
#include "product_identity.h"
#include "param_table.h"

static const char* const prefixes =
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix log:   <http://lv2plug.in/ns/ext/log#> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n";
static const char* const ui_prefix = "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n";
static const char* const pset_prefix = "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n";

static const char* const plugin_ttl_name = VMO_PRODUCT_ID ".ttl";
static const char* const presets_ttl_name = "presets.ttl";

// LV2 hosts take an odd minor version for a development build: the
// product's minor version doubled is always even and keeps the order.
static const int lv2_minor_version = 2 * VMO_VERSION_MINOR;

// What each control does, in words and in figures measured through the
// engine; hosts show it as the control's tooltip.
static const char* const control_comments[param_count] = {
    "Gain of the clipping stage, in percent from 0 to 100. It shapes quiet signals: the small-signal gain at "
    "1 kHz rises from +22 dB at 0 to +37 dB at 100, with more distortion. From about -39 dBFS input upwards the "
    "input stage saturates at any setting, and the whole range changes the level by less than 1 dB.",
    "Tone of the passive network, in percent from 0 to 100: higher is brighter. For small signals the "
    "response's peak moves from about 500 Hz at 0 to about 1.6 kHz at 100, and 4 kHz rises by 16 dB.",
    "Corner frequencies of the clipping stage and the gain after it, in percent from 0 to 100: higher moves the "
    "corners down and lowers the level. A -1 dBFS 220 Hz sine comes out 3.6 dB quieter at 100 than at 0, with "
    "a stronger third harmonic.",
    "Blend of the dry and the processed signal, in percent from 0 to 100, with a makeup gain that follows it: "
    "100 is the processed signal only; 0 is the dry signal only, raised by the makeup gain of +12.7 dB (a "
    "-18 dBFS sine comes out at -5.3 dBFS, and at -18.0 dBFS with the effect off).",
    "Output level in percent from 0 to 200: 100 is unity gain, 50 is -12 dB, 200 is +24 dB and 10 is -21.6 dB; "
    "below 10 it falls steeply, to silence at 0.",
    "Switches the effect on (1) or off (0). Off, the input passes through unchanged, after a crossfade with a "
    "50 ms time constant (the effect is 60 dB down after 0.35 s).",
};

// Titles as ASCII: the table's titles are UTF-16 but plain ASCII.
static std::string ascii_of(const char16_t* text)
{
    std::string s;
    for (; *text; ++text)
        s += (char)*text;
    return s;
}

// The UI class X11 and Windows hosts each embed.
static const char* ui_type = "ui:WindowsUI";
// The Windows editor sizes itself at the host's scale where the host gives
// it; on Linux the helper's toolkit follows the desktop's scale itself.
static const char* ui_scale_option =
    "    lv2:optionalFeature <http://lv2plug.in/ns/ext/options#options> , <http://lv2plug.in/ns/ext/urid#map> ;\n"
    "    <http://lv2plug.in/ns/ext/options#supportedOption> ui:scaleFactor ;\n";

// A preset's URI: the plug-in's, with the preset's id as the fragment.
static std::string preset_uri(const factory_preset& p)
{
    return std::string(VMO_LV2_PLUGIN_URI "#preset-") + p.id;
}

// Hosts list the presets from the manifest alone and read the port values
// from the presets file once one is chosen.
static void write_manifest_presets(FILE* f)
{
    for (const factory_preset& p : factory_presets)
        fprintf(f,
                "\n<%s>\n    a pset:Preset ;\n    lv2:appliesTo <%s> ;\n    rdfs:label \"%s\" ;\n"
                "    rdfs:seeAlso <%s> .\n",
                preset_uri(p).c_str(), VMO_LV2_PLUGIN_URI, p.name, presets_ttl_name);
}

static bool write_manifest(const std::string& dir, const char* binary)
{
    FILE* f = fopen((dir + "/manifest.ttl").c_str(), "w");
    if (!f)
        return false;
    fputs("@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
          "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n", f);
    fputs(pset_prefix, f);
    fputs(ui_prefix, f);
    fputs("\n", f);
    fprintf(f, "<%s>\n    a lv2:Plugin ;\n    lv2:binary <%s> ;\n    rdfs:seeAlso <%s> .\n", VMO_LV2_PLUGIN_URI, binary,
            plugin_ttl_name);
    // The UI lives in the plug-in's own binary.
    fprintf(f, "\n<%s>\n    a %s ;\n    ui:binary <%s> ;\n    rdfs:seeAlso <%s> .\n", VMO_LV2_UI_URI,
            ui_type, binary, plugin_ttl_name);
    write_manifest_presets(f);
    return fclose(f) == 0;
}

// Bypass reaches hosts as their own enable switch, under its own symbol.
static const char* port_symbol(int i)
{
    return param_table[i].toggled ? "enabled" : param_table[i].string_id;
}

static void write_control_port(FILE* f, int i)
{
    const param_desc& p = param_table[i];
    fprintf(f, "    [\n        a lv2:InputPort , lv2:ControlPort ;\n        lv2:index %u ;\n", p.lv2_port);
    if (p.toggled) {
        // The host's own bypass switch: on (1) means the effect processes.
        fprintf(f, "        lv2:symbol \"%s\" ;\n", port_symbol(i));
        fputs("        lv2:name \"Enabled\" ;\n"
              "        lv2:designation lv2:enabled ;\n"
              "        lv2:portProperty lv2:toggled ;\n"
              "        lv2:default 1 ;\n"
              "        lv2:minimum 0 ;\n"
              "        lv2:maximum 1 ;\n", f);
    } else {
        fprintf(f,
                "        lv2:symbol \"%s\" ;\n"
                "        lv2:name \"%s\" ;\n"
                "        lv2:default %g ;\n"
                "        lv2:minimum %g ;\n"
                "        lv2:maximum %g ;\n"
                "        units:unit units:pc ;\n",
                port_symbol(i), ascii_of(p.title).c_str(), p.default_value, p.minimum, p.maximum);
    }
    fprintf(f, "        rdfs:comment \"%s\"\n", control_comments[i]);
    fputs(i + 1 < param_count ? "    ] , " : "    ] .\n", f);
}

// The editor: a window the host parents, fed every control port's value.
static void write_ui(FILE* f)
{
    fprintf(f,
            "\n<%s>\n"
            "    a %s ;\n"
            "    lv2:optionalFeature ui:parent , ui:touch ;\n"
            "%s"
            "    lv2:extensionData ui:idleInterface ;\n"
            "    ui:portNotification ",
            VMO_LV2_UI_URI, ui_type, ui_scale_option);
    for (int i = 0; i < param_count; ++i) {
        fprintf(f,
                "[\n"
                "        ui:plugin <%s> ;\n"
                "        ui:portIndex %u ;\n"
                "        lv2:symbol \"%s\" ;\n"
                "        ui:protocol ui:floatProtocol\n"
                "    ]%s",
                VMO_LV2_PLUGIN_URI, param_table[i].lv2_port, port_symbol(i), i + 1 < param_count ? " , " : " .\n");
    }
}

static bool write_plugin(const std::string& dir)
{
    FILE* f = fopen((dir + "/" + plugin_ttl_name).c_str(), "w");
    if (!f)
        return false;
    fputs(prefixes, f);
    fputs(ui_prefix, f);
    fputs("\n", f);
    fprintf(f,
            "<%s>\n"
            "    a lv2:Plugin , lv2:DistortionPlugin ;\n"
            "    doap:name \"" VMO_PRODUCT_NAME "\" ;\n"
            "    lv2:project [\n"
            "        a doap:Project ;\n"
            "        doap:name \"" VMO_PRODUCT_NAME "\" ;\n"
            "        doap:maintainer [\n"
            "            a foaf:Organization ;\n"
            "            foaf:name \"" VMO_VENDOR_NAME "\"\n"
            "        ]\n"
            "    ] ;\n"
            "    lv2:minorVersion %d ;\n"
            "    lv2:microVersion %d ;\n"
            // Only save and restore need the map, and they report its absence.
            "    lv2:optionalFeature urid:map , log:log , lv2:hardRTCapable ;\n"
            "    lv2:extensionData state:interface ;\n"
            "    lv2:port [\n"
            "        a lv2:InputPort , lv2:AudioPort ;\n"
            "        lv2:index 0 ;\n"
            "        lv2:symbol \"in\" ;\n"
            "        lv2:name \"In\"\n"
            "    ] , [\n"
            "        a lv2:OutputPort , lv2:AudioPort ;\n"
            "        lv2:index 1 ;\n"
            "        lv2:symbol \"out\" ;\n"
            "        lv2:name \"Out\"\n"
            "    ] , ",
            VMO_LV2_PLUGIN_URI, lv2_minor_version, VMO_VERSION_REVISION);
    for (int i = 0; i < param_count; ++i)
        write_control_port(f, i);
    fprintf(f, "\n<%s>\n    ui:ui <%s> .\n", VMO_LV2_PLUGIN_URI, VMO_LV2_UI_URI);
    write_ui(f);
    return fclose(f) == 0;
}

// A control value in the fewest decimals that read back as the same float,
// always with a decimal point: Turtle reads "60" as an integer, "60.0" as a
// number of the kind a control port holds.
static std::string decimal_text(float x)
{
    char text[64];
    for (int decimals = 1; decimals <= 12; ++decimals) {
        snprintf(text, sizeof text, "%.*f", decimals, (double)x);
        if (strtof(text, nullptr) == x)
            break;
    }
    return text;
}

// Every preset sets the five sound controls and leaves the host's enable
// switch as it is.
static bool write_presets(const std::string& dir)
{
    FILE* f = fopen((dir + "/" + presets_ttl_name).c_str(), "w");
    if (!f)
        return false;
    fputs("@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
          "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n", f);
    fputs(pset_prefix, f);
    for (const factory_preset& p : factory_presets) {
        fprintf(f,
                "\n<%s>\n    a pset:Preset ;\n    lv2:appliesTo <%s> ;\n    rdfs:label \"%s\" ;\n"
                "    rdfs:comment \"%s\" ;\n    lv2:port ",
                preset_uri(p).c_str(), VMO_LV2_PLUGIN_URI, p.name, p.description);
        for (int i = 0; i < preset_control_count; ++i)
            fprintf(f, "[\n        lv2:symbol \"%s\" ;\n        pset:value %s\n    ]%s", port_symbol(i),
                    decimal_text(p.values[i]).c_str(), i + 1 < preset_control_count ? " , " : " .\n");
    }
    return fclose(f) == 0;
}

int main(int argc, char** argv)
{
    bool windows = argc == 4 && std::string(argv[1]) == "windows";
    if (argc != 4 || (!windows && std::string(argv[1]) != "linux")) {
        fprintf(stderr, "usage: %s windows|linux BINARY_NAME OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    if (!windows) {
        ui_type = "ui:X11UI";
        ui_scale_option = "";
    }
    if (!write_manifest(argv[3], argv[2]) || !write_plugin(argv[3]) || !write_presets(argv[3])) {
        fprintf(stderr, "%s: cannot write into %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
