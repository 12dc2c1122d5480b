// The factory presets: the one table behind the page's preset selector, the
// LV2 bundles' presets and the VST3 preset files.  A preset sets the five
// sound controls; Bypass is the player's, and no preset touches it.
#pragma once

#include "param_table.h"

// Drive, Tone, Heat, Mix and Volume: the parameters before Bypass.
enum { preset_control_count = param_bypass };

// The input a preset is voiced for.  The quiet one is the quiet demo's: the
// plucked test signal with its peaks at -45 dBFS, where Drive is heard.
enum preset_input { preset_input_ordinary, preset_input_quiet };
static const double preset_quiet_peak_dbfs = -45.0;

struct factory_preset {
    const char* id;           // fixed for ever: LV2 hosts store presets under it
    const char* name;         // what every preset menu shows
    const char* description;  // one line: what the preset is for
    float values[preset_control_count];
    preset_input input;
    // With its input, the output's RMS level is within 1 dB of the demo
    // input's (input.wav, the plucked test signal as it is): an ordinary
    // input comes out as loud as it went in, a quiet one as loud as the
    // track was before its trim.
    bool level_matched;
};

enum { factory_preset_count = 10 };
extern const factory_preset factory_presets[factory_preset_count];

// The preset's six plain values in param_table order, Bypass off.
void factory_preset_values(const factory_preset& preset, float values[param_count]);
