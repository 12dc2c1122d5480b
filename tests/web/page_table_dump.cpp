// Writes, as JSON, what the page's tables must agree with: each parameter's
// name, range, default and kind from param_table, the gain the engine's
// Volume law gives over the whole range, and the factory presets.
// page_table_check.js compares web/param_table.js and web/presets.js with it.
#include <cmath>
#include <cstdio>

#include "engine.h"
#include "factory_presets.h"

int main()
{
    printf("{\"volume_index\": %d, \"bypass_index\": %d, \"params\": [", param_volume, param_bypass);
    for (int i = 0; i < param_count; ++i) {
        const param_desc& p = param_table[i];
        printf("%s{\"name\": \"", i ? ", " : "");
        for (const char16_t* c = p.title; *c; ++c)
            putchar((char)*c);
        printf("\", \"min\": %.17g, \"max\": %.17g, \"def\": %.17g, \"toggled\": %s}", p.minimum, p.maximum,
               p.default_value, p.toggled ? "true" : "false");
    }
    // The output gain: the engine's volume target times its fixed input gain of 4.
    printf("], \"volume_gain_db\": [");
    engine e;
    engine_init(e);
    for (int k = 0; k <= 800; ++k) {
        float x = (float)k * 0.25f;
        engine_set_parameter(e, param_volume, x);
        float gain = e.volume.target * 4.0f;
        if (gain > 0.0f)
            printf("%s[%.9g, %.17g]", k ? ", " : "", x, 20.0 * std::log10((double)gain));
        else
            printf("%s[%.9g, null]", k ? ", " : "", x);
    }
    // Names and descriptions need no escaping: factory_presets_test holds them to plain ASCII.
    printf("], \"presets\": [");
    for (int p = 0; p < factory_preset_count; ++p) {
        const factory_preset& preset = factory_presets[p];
        printf("%s{\"id\": \"%s\", \"name\": \"%s\", \"description\": \"%s\", \"values\": [", p ? ", " : "",
               preset.id, preset.name, preset.description);
        for (int i = 0; i < preset_control_count; ++i)
            printf("%s%.9g", i ? ", " : "", (double)preset.values[i]);
        printf("]}");
    }
    printf("]}\n");
    return 0;
}
