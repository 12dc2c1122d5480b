// What each factory preset does to the level of the demo's plucked test
// signal, the figures behind the presets' level claims and the README's
// table of presets.
#pragma once

#include "factory_presets.h"

// The demo input's length, as input.wav has it.
static const double preset_demo_seconds = 6.0;

struct preset_level {
    double input_peak_dbfs;    // the input the preset is voiced for
    double output_peak_dbfs;
    // The output's RMS level against input.wav's, the test signal as it is:
    // near 0 dB for a level-matched preset, whichever its input.
    double output_against_demo_db;
};

preset_level measure_preset_level(const factory_preset& preset);
