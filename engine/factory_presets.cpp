/*
 * Holds the table of factory presets and turns one preset into a full array of plain parameter
 * values. Each entry gives a fixed id, a display name, a one-line description, five control values
 * in Drive, Tone, Heat, Mix, Volume order, the input it is voiced for, and whether its output
 * level is matched to the input's. factory_preset_values copies the five controls and then writes
 * Bypass itself, so no preset's value reaches it.
 */
#include "factory_presets.h"

// Voiced and level-matched with the demo's plucked test signal, through the
// engine; factory_presets_test holds every level claim made here.
const factory_preset factory_presets[factory_preset_count] = {
    {"clean-boost", "Clean Boost",
     "About 5 dB louder, nearly all dry signal with a trace of edge: pushes what comes after it.",
     {0.0f, 60.0f, 30.0f, 15.0f, 69.0f}, preset_input_ordinary, false},
    {"edge", "Edge", "Light grit blended under the dry signal, as loud as it came in.",
     {0.0f, 55.0f, 40.0f, 45.0f, 55.0f}, preset_input_ordinary, true},
    {"crunch", "Crunch", "A full crunch at an ordinary track level, as loud as it came in.",
     {60.0f, 55.0f, 40.0f, 100.0f, 93.0f}, preset_input_ordinary, true},
    {"warm-drive", "Warm Drive", "Darker and thicker, with more Heat, as loud as it came in.",
     {70.0f, 40.0f, 70.0f, 100.0f, 96.0f}, preset_input_ordinary, true},
    {"parallel-grit", "Parallel Grit", "Heavy drive mixed with the dry signal, which keeps the attack; level-matched.",
     {80.0f, 50.0f, 50.0f, 40.0f, 53.0f}, preset_input_ordinary, true},
    {"bright-lead", "Bright Lead", "A bright, driven lead that stands about 3 dB above the input.",
     {85.0f, 80.0f, 30.0f, 100.0f, 103.0f}, preset_input_ordinary, false},
    {"full-drive", "Full Drive", "Drive all the way up, a little dry signal kept, as loud as it came in.",
     {100.0f, 35.0f, 20.0f, 80.0f, 76.0f}, preset_input_ordinary, true},
    {"quiet-edge", "Quiet Edge",
     "For an input trimmed to peaks near -45 dBFS: Drive at its least, the trim's level given back.",
     {0.0f, 50.0f, 50.0f, 100.0f, 197.0f}, preset_input_quiet, true},
    {"quiet-crunch", "Quiet Crunch",
     "For an input trimmed to peaks near -45 dBFS: Drive halfway, the trim's level given back.",
     {50.0f, 55.0f, 45.0f, 100.0f, 177.0f}, preset_input_quiet, true},
    {"quiet-full-drive", "Quiet Full Drive",
     "For an input trimmed to peaks near -45 dBFS: the fullest drive, the trim's level given back.",
     {100.0f, 40.0f, 30.0f, 100.0f, 170.0f}, preset_input_quiet, true},
};

void factory_preset_values(const factory_preset& preset, float values[param_count])
{
    // preset_control_count equals param_bypass, so this fills every index below Bypass in
    // param_table order; for Crunch that gives 60, 55, 40, 100, 93.
    for (int i = 0; i < preset_control_count; ++i)
        values[i] = preset.values[i];
    // Bypass is written after the controls and is always 0, whatever the array held before.
    values[param_bypass] = 0.0f;
}
