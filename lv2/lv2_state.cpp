// The LV2 state interface: the whole plug-in state is one property holding
// the state blob that the VST3 module saves too.
#include <cstdlib>

#include "lv2_plugin.h"
#include "product_identity.h"
#include "plugin_state.h"

// Any thread but the audio thread, also during run; waits only for the brief parameter lock.
static LV2_State_Status save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle,
                             uint32_t, const LV2_Feature* const*)
{
    lv2_plugin* plugin = (lv2_plugin*)instance;
    if (!plugin->map) {
        lv2_log_error(&plugin->logger, "Host is trying to store state but didn't provide URID map\n");
        return LV2_STATE_ERR_UNKNOWN;
    }

    float values[param_count];
    instance_core_snapshot(&plugin->core, values);

    size_t length = 0;
    void* blob = plugin_state_save("lv2", instance_core_sample_rate(&plugin->core), values, &length);
    if (!blob)
        return LV2_STATE_ERR_UNKNOWN;
    int stored = store(handle, plugin->state_urid, blob, length, plugin->chunk_urid,
                       LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    free(blob);
    return stored == 0 ? LV2_STATE_SUCCESS : LV2_STATE_ERR_UNKNOWN;
}

// Any thread but the audio thread, also during run; waits only for the brief parameter lock.
static LV2_State_Status restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                                LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
{
    lv2_plugin* plugin = (lv2_plugin*)instance;
    if (!plugin->map) {
        lv2_log_error(&plugin->logger, "Host is trying to restore state but didn't provide URID map\n");
        return LV2_STATE_ERR_UNKNOWN;
    }

    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const void* blob = retrieve(handle, plugin->state_urid, &size, &type, &flags);
    // Hosts restore a fresh instance's port values as a state that holds no
    // property of ours: nothing failed, so nothing is logged.
    if (!blob)
        return LV2_STATE_ERR_NO_PROPERTY;

    float values[param_count];
    if (plugin_state_restore("lv2", blob, size, values) != 0) {
        lv2_log_error(&plugin->logger, "Cannot restore state since property <%s> holds no valid state\n",
                      VMO_LV2_STATE_URI);
        return LV2_STATE_ERR_UNKNOWN;
    }

    // The audio thread applies these at its next block that takes the lock.
    instance_core_hand_over_restore(&plugin->core, values);
    return LV2_STATE_SUCCESS;
}

const LV2_State_Interface lv2_state_interface = {save, restore};
