// The figures behind the README's advice on input levels: how much Drive
// changes the output at a given input level, where the effect's gain is
// unity, and the level at which the quiet demo lets Drive be heard.
#pragma once

#include <vector>

enum { gain_staging_drive_count = 3, gain_staging_level_count = 5 };

// Drive 0, 50 and 100 %, the settings compared below.
extern const float gain_staging_drives[gain_staging_drive_count];
// The plucked test signal's peak levels reported in the table, dBFS; the
// first is the ordinary level of a track.
extern const double gain_staging_levels[gain_staging_level_count];

struct plucked_row {
    double peak_dbfs;
    double out_rms_db[gain_staging_drive_count];  // output RMS level, dBFS
    double in_rms_dbfs;
    // RMS of (Drive 100 render - Drive 0 render) against the Drive 100 render.
    double sweep_difference_db;
    // The same with both renders first scaled to one RMS level: the change
    // of character without the change of loudness.
    double matched_difference_db;
};

struct gain_staging {
    // 1 kHz sine at -100 dBFS, defaults otherwise, for the three drives.
    double small_signal_gain_db[gain_staging_drive_count];
    // The lowest input level of a 1 kHz sine, on a 1 dB grid, from which the
    // whole Drive sweep moves the output level by less than 1 dB.
    double drive_level_range_closes_dbfs;
    // The 1 kHz sine level at which output equals input at the defaults.
    double unity_input_dbfs;
    // Output change of a small 1 kHz sine at Volume 200 % and 50 %, against 100 %.
    double volume_200_db, volume_50_db;
    // The plucked signal at -1 dBFS peaks, defaults: the output RMS against
    // the input RMS, the whole Volume that brings it nearest 0 dB, and the
    // gain measured with that Volume.
    double ordinary_gain_db;
    float unity_volume;
    double unity_volume_gain_db;
    plucked_row rows[gain_staging_level_count];
    // The plucked signal's peak level, on a 3 dB grid from -60 to 0 dBFS, at
    // which Drive 0 and Drive 100 differ most once their levels are matched:
    // where Drive changes the character most, not only the loudness.
    double widest_peak_dbfs;
    double widest_matched_difference_db;
    // The peak of the other demos' input, input.wav: the test signal as it is.
    double demo_input_peak_dbfs;
    // The quiet demo: that input level, Drive stepped through
    // quiet_demo_drives, and a Volume that brings its peak near -1 dBFS.
    float quiet_demo_volume;
    double quiet_demo_peak_dbfs;
};

enum { quiet_demo_step_count = 4 };
extern const float quiet_demo_drives[quiet_demo_step_count];
// Seconds per Drive step: one pass of the plucked signal's six notes.
extern const double quiet_demo_step_seconds;

gain_staging measure_gain_staging();

// The plucked test signal, its peak scaled to `peak_dbfs`.
std::vector<float> plucked_at_peak(double peak_dbfs, double seconds);

// The quiet demo's input played through the engine with Drive stepped.
std::vector<float> render_quiet_demo(const std::vector<float>& quiet_input, float volume);
