// One instance of the LV2 plug-in: the instance core and the host's ports,
// log and map.
#pragma once

#include <cstdint>

#include <lv2/core/lv2.h>
#include <lv2/log/logger.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "instance_core.h"

enum {
    lv2_port_audio_in = 0,
    lv2_port_audio_out = 1,
    lv2_port_first_control = 2,
    lv2_port_count = lv2_port_first_control + param_count
};

struct lv2_plugin {
    instance_core core;                  // its noted values: the last converted value read from each port
    const float* audio_in;
    float* audio_out;
    const float* controls[param_count];  // ports 2 to 7, in parameter order
    LV2_Log_Logger logger;
    LV2_URID_Map* map;                   // may be null; these headers' logger keeps no map of its own
    LV2_URID chunk_urid;
    LV2_URID state_urid;
};

// The state save and restore, for extension_data.
extern const LV2_State_Interface lv2_state_interface;
