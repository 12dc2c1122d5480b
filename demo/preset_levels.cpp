/*
 * Measures one factory preset by rendering the input it is voiced for through the engine with its
 * values, then comparing peaks and settled RMS levels.
 */
#include "preset_levels.h"

#include <cmath>
#include <vector>

#include "control_measurements.h"
#include "engine_fixture.h"
#include "gain_staging.h"

preset_level measure_preset_level(const factory_preset& preset)
{
    const int samples = (int)(preset_demo_seconds * measure_rate);
    std::vector<float> demo = plucked_signal(samples, (float)measure_rate);
    std::vector<float> in =
        preset.input == preset_input_quiet ? plucked_at_peak(preset_quiet_peak_dbfs, preset_demo_seconds) : demo;
    float values[param_count];
    factory_preset_values(preset, values);
    std::vector<float> out = render_through_engine(values, in);

    preset_level level;
    level.input_peak_dbfs = peak_dbfs_of(in);
    level.output_peak_dbfs = peak_dbfs_of(out);
    // Measured against the demo signal rather than this preset's own input, so quiet-input presets
    // share one reference.
    level.output_against_demo_db = settled_rms_dbfs(out) - settled_rms_dbfs(demo);
    return level;
}
