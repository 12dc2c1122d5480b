// The LV2 plug-in: ports, lifecycle and the audio callback.
#include "lv2_plugin.h"

#include <cstdlib>
#include <cstring>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2_util.h>

#include "param_rules.h"
#include "product_identity.h"

// Instantiation class: no other call on this instance meanwhile; never blocks.
static LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                              const LV2_Feature* const* features)
{
    lv2_plugin* plugin = (lv2_plugin*)calloc(1, sizeof(lv2_plugin));
    if (!plugin)
        return nullptr;

    LV2_Log_Log* log = nullptr;
    LV2_URID_Map* map = nullptr;
    // Both optional: without a map the instance still processes audio, and
    // only state fails, with its own message when a host attempts it. The
    // missing map itself is not logged: no log type can be named without it.
    lv2_features_query(features, LV2_LOG__log, (void**)&log, false, LV2_URID__map, (void**)&map, false, nullptr);
    lv2_log_logger_init(&plugin->logger, map, log);
    plugin->map = map;
    if (map) {
        plugin->chunk_urid = map->map(map->handle, LV2_ATOM__Chunk);
        plugin->state_urid = map->map(map->handle, VMO_LV2_STATE_URI);
    }

    // The defaults are each port's last good value, should a host write a
    // NaN before any number.
    instance_core_init(&plugin->core);
    instance_core_set_sample_rate(&plugin->core, (float)rate);
    return plugin;
}

// Any thread, never during run; never blocks.
static void connect_port(LV2_Handle instance, uint32_t port, void* data)
{
    lv2_plugin* plugin = (lv2_plugin*)instance;
    if (port == lv2_port_audio_in)
        plugin->audio_in = (const float*)data;
    else if (port == lv2_port_audio_out)
        plugin->audio_out = (float*)data;
    else if (port < lv2_port_count)
        plugin->controls[port - lv2_port_first_control] = (const float*)data;
}

// The converted value of a connected control port, or the last good value
// when the port holds something that is not a number: such a value must
// never reach the engine.
static float read_control(const lv2_plugin* plugin, int i)
{
    float value = param_plain_from_port(i, *plugin->controls[i]);
    return value == value ? value : instance_core_noted(&plugin->core, i);
}

// Instantiation class; never blocks.
static void activate(LV2_Handle instance)
{
    lv2_plugin* plugin = (lv2_plugin*)instance;
    float values[param_count];
    for (int i = 0; i < param_count; ++i)
        values[i] = plugin->controls[i] ? read_control(plugin, i) : (float)param_table[i].default_value;
    // A restore that came before activation is superseded by the ports.
    instance_core_start(&plugin->core, values);
    instance_core_reset(&plugin->core);
}

// Audio thread; never blocks, allocates or makes a system call.
static void run(LV2_Handle instance, uint32_t n_samples)
{
    lv2_plugin* plugin = (lv2_plugin*)instance;
    unsigned saved_bits = instance_core_audio_begin();

    // Tried once: the audio thread never waits.  Without the lock, port
    // changes are only noted, and a later block hands them over.
    bool locked = instance_core_begin_pass(&plugin->core);
    for (int i = 0; i < param_count; ++i) {
        if (plugin->controls[i])
            instance_core_note(&plugin->core, locked, i, read_control(plugin, i));
    }
    instance_core_end_pass(&plugin->core, locked);

    instance_core_process(&plugin->core, plugin->audio_in, plugin->audio_out, (int32_t)n_samples);
    instance_core_audio_end(saved_bits);
}

// Instantiation class; never blocks.
static void cleanup(LV2_Handle instance)
{
    free(instance);
}

// Any thread; never blocks.
static const void* extension_data(const char* uri)
{
    return strcmp(uri, LV2_STATE__interface) == 0 ? &lv2_state_interface : nullptr;
}

static const LV2_Descriptor descriptor = {
    VMO_LV2_PLUGIN_URI, instantiate, connect_port, activate, run, nullptr, cleanup, extension_data,
};

// Any thread; never blocks.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
