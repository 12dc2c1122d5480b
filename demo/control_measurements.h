// Steady-state measurements of what the controls do, taken through the
// engine's own operations as a host drives it: one engine per measurement,
// every control applied, rate set, reset, then whole blocks of audio.
#pragma once

#include <vector>

#include "param_table.h"

enum {
    measure_rate = 48000,
    measure_block = 256,
    measure_max_harmonics = 40
};

// Drive 50, Tone 50, Heat 50, Mix 100, Volume 100, Bypass off.
extern const float measure_defaults[param_count];

// The defaults with one control moved to x.
void defaults_with(float values[param_count], int index, float x);

// The output for one sine: levels in dBFS, a full-scale sine (peak 1.0)
// being 0 dBFS.
struct sine_response {
    double rms_dbfs;  // the whole output, as the level of a sine of equal RMS
    // [0] is the fundamental; harmonics not measured are silence_db.
    double harmonic_dbfs[measure_max_harmonics];
    double thd_percent;  // harmonics 2.. against the fundamental, by amplitude
};

// Plays a sine of `hz` (whole hertz) at peak level `level_dbfs` through an
// engine set to `values`, lets it settle for `settle_seconds`, and measures
// one window of whole periods.  `harmonics` counts the fundamental and stops
// below half the rate.
sine_response measure_sine(const float values[param_count], int hz, double level_dbfs,
                           int harmonics, double settle_seconds);

// The engine's output for `in`, with `values` applied before the first block
// and `change(block_start)` called before each block to move controls.
std::vector<float> render_through_engine(const float values[param_count], const std::vector<float>& in,
                                         void (*change)(float values[param_count], long block_start) = nullptr);

// The level of nothing at all, far below anything the engine puts out.
static const double silence_db = -400.0;

// 20 log10(ratio), or silence_db for 0.
double decibels_of(double ratio);
double rms_of(const float* v, long n);

// The first 100 ms of a rendering, where the input filters settle, count in
// no level.
static const long settle_samples = measure_rate / 10;
// The RMS level after settle_samples, and the peak level, in dBFS.
double settled_rms_dbfs(const std::vector<float>& v);
double peak_dbfs_of(const std::vector<float>& v);
