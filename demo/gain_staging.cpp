/*
 * Derives the README's gain-staging figures by running the engine through control_measurements.
 * measure_gain_staging fills one gain_staging record in four steps. First come the sine figures:
 * small-signal gain, the level where Drive stops mattering, unity input and the Volume steps. Then
 * the plucked test signal is rendered at five peak levels, and a scan finds the peak level where
 * Drive changes the character most. Last comes the quiet demo's Volume, which renders at that
 * level. Each figure comes from fresh engine renderings, so the steps share only the record.
 */
#include "gain_staging.h"

#include <cmath>

#include "control_measurements.h"
#include "engine_fixture.h"

const float gain_staging_drives[gain_staging_drive_count] = {0.0f, 50.0f, 100.0f};
const double gain_staging_levels[gain_staging_level_count] = {-1.0, -13.0, -21.0, -30.0, -45.0};
// Four Drive steps for the quiet demo, each held for quiet_demo_step_seconds: 6 s of audio in all.
const float quiet_demo_drives[quiet_demo_step_count] = {0.0f, 33.0f, 67.0f, 100.0f};
const double quiet_demo_step_seconds = 1.5;

// Long enough for two passes of the six notes.
static const double plucked_seconds = 3.0;

std::vector<float> plucked_at_peak(double peak_dbfs, double seconds)
{
    std::vector<float> v = plucked_signal((int)(seconds * measure_rate), (float)measure_rate);
    double peak = 0.0;
    for (float x : v)
        peak = std::fmax(peak, std::fabs((double)x));
    // Scales the whole signal so its largest absolute sample sits at peak_dbfs: for -21 dBFS the
    // largest sample becomes 10^(-21/20), about 0.089.
    double gain = std::pow(10.0, peak_dbfs / 20.0) / peak;
    for (float& x : v)
        x = (float)(x * gain);
    return v;
}

static std::vector<float> render_with(const std::vector<float>& in, int index, float x)
{
    float values[param_count];
    defaults_with(values, index, x);
    return render_through_engine(values, in);
}

// RMS of a - b against RMS of a; with `match_levels`, both are first scaled
// to one RMS level.
static double difference_db(const std::vector<float>& a, const std::vector<float>& b, bool match_levels)
{
    long n = (long)a.size() - settle_samples;
    const float* pa = &a[(size_t)settle_samples];
    const float* pb = &b[(size_t)settle_samples];
    double ra = rms_of(pa, n), rb = rms_of(pb, n);
    // With match_levels, b is scaled to a's RMS before the subtraction, so a difference of
    // loudness alone cancels; both vectors are read over a's length after settle_samples.
    double sb = match_levels ? ra / rb : 1.0;
    std::vector<float> d((size_t)n);
    for (long i = 0; i < n; ++i)
        d[(size_t)i] = (float)(pa[i] - pb[i] * sb);
    return decibels_of(rms_of(d.data(), n) / ra);
}

// A 1 kHz sine through the defaults with one control moved: the gain of its
// fundamental, or of the whole output's RMS, in dB.
static double fundamental_gain_db(int index, float x, double level_dbfs)
{
    float values[param_count];
    defaults_with(values, index, x);
    return measure_sine(values, 1000, level_dbfs, 1, 0.5).harmonic_dbfs[0] - level_dbfs;
}

static double rms_gain_db(int index, float x, double level_dbfs)
{
    float values[param_count];
    defaults_with(values, index, x);
    return measure_sine(values, 1000, level_dbfs, 1, 0.5).rms_dbfs - level_dbfs;
}

static void step_drive(float values[param_count], long block_start)
{
    // The step is the block's start divided by 72000 samples, clamped to the last step; 256 does
    // not divide 72000, so Drive 33 first applies at the block starting at sample 72192.
    long step = (long)(block_start / (quiet_demo_step_seconds * measure_rate));
    if (step >= quiet_demo_step_count)
        step = quiet_demo_step_count - 1;
    values[param_drive] = quiet_demo_drives[step];
}

std::vector<float> render_quiet_demo(const std::vector<float>& quiet_input, float volume)
{
    float values[param_count];
    defaults_with(values, param_volume, volume);
    values[param_drive] = quiet_demo_drives[0];
    return render_through_engine(values, quiet_input, step_drive);
}

static void measure_sine_figures(gain_staging& g)
{
    for (int d = 0; d < gain_staging_drive_count; ++d)
        g.small_signal_gain_db[d] = fundamental_gain_db(param_drive, gain_staging_drives[d], -100.0);

    // Scans down from +6 dBFS, lowering the figure at each level where the full Drive sweep moves
    // the output RMS by under 1 dB; the first level where it moves 1 dB or more ends the scan, and
    // 6 stays if that happens at once.
    g.drive_level_range_closes_dbfs = 6.0;
    for (int level = 6; level >= -60; --level) {
        if (std::fabs(rms_gain_db(param_drive, 100.0f, level) - rms_gain_db(param_drive, 0.0f, level)) >= 1.0)
            break;
        g.drive_level_range_closes_dbfs = level;
    }

    // Output minus input falls as the level rises: bisect for where it is 0.
    double below = -60.0, above = 6.0;
    // 24 halvings of the 66 dB span leave an interval of about 0.000004 dB; a positive gain at mid
    // means unity lies higher, so mid becomes the lower bound.
    for (int i = 0; i < 24; ++i) {
        double mid = 0.5 * (below + above);
        (rms_gain_db(param_drive, measure_defaults[param_drive], mid) > 0.0 ? below : above) = mid;
    }
    g.unity_input_dbfs = 0.5 * (below + above);

    // The Volume figures are relative to Volume 100 and measured at -100 dBFS, so no clipping adds
    // to them.
    double unity = fundamental_gain_db(param_volume, 100.0f, -100.0);
    g.volume_200_db = fundamental_gain_db(param_volume, 200.0f, -100.0) - unity;
    g.volume_50_db = fundamental_gain_db(param_volume, 50.0f, -100.0) - unity;
}

static void measure_plucked_rows(gain_staging& g)
{
    for (int r = 0; r < gain_staging_level_count; ++r) {
        plucked_row& row = g.rows[r];
        row.peak_dbfs = gain_staging_levels[r];
        std::vector<float> in = plucked_at_peak(row.peak_dbfs, plucked_seconds);
        row.in_rms_dbfs = settled_rms_dbfs(in);
        std::vector<float> out[gain_staging_drive_count];
        for (int d = 0; d < gain_staging_drive_count; ++d) {
            out[d] = render_with(in, param_drive, gain_staging_drives[d]);
            row.out_rms_db[d] = settled_rms_dbfs(out[d]);
        }
        // The last drive is 100 %; Sweep and Matched compare its rendering with Drive 0.
        const std::vector<float>& top = out[gain_staging_drive_count - 1];
        row.sweep_difference_db = difference_db(top, out[0], false);
        row.matched_difference_db = difference_db(top, out[0], true);
    }

    // The default Drive's column of the ordinary level.
    const plucked_row& ordinary = g.rows[0];
    // rows[0] is the -1 dBFS level and column 1 is Drive 50, the default; at 0.24 dB per percent,
    // a gain of +3.6 dB gives a unity Volume of 100 - 15 = 85, which is then rendered to measure
    // the gain it actually leaves.
    g.ordinary_gain_db = ordinary.out_rms_db[1] - ordinary.in_rms_dbfs;
    g.unity_volume = (float)std::lround(100.0 - g.ordinary_gain_db / 0.24);
    std::vector<float> in = plucked_at_peak(ordinary.peak_dbfs, plucked_seconds);
    g.unity_volume_gain_db = settled_rms_dbfs(render_with(in, param_volume, g.unity_volume)) - ordinary.in_rms_dbfs;
}

static void measure_widest_level(gain_staging& g)
{
    g.widest_matched_difference_db = silence_db;
    // 21 levels from -60 to 0 dBFS, with two renderings each; the strict > keeps the lowest of
    // equal levels, and starting from silence_db lets the first level with any difference set the
    // figure.
    for (int level = -60; level <= 0; level += 3) {
        std::vector<float> in = plucked_at_peak(level, plucked_seconds);
        double matched = difference_db(render_with(in, param_drive, 100.0f), render_with(in, param_drive, 0.0f), true);
        if (matched > g.widest_matched_difference_db) {
            g.widest_matched_difference_db = matched;
            g.widest_peak_dbfs = level;
        }
    }
}

// Volume moves the output 0.24 dB per percent from 10 % up: aim the loudest
// step at -1 dBFS, then step down while the rounding overshoots.
static void choose_quiet_demo_volume(gain_staging& g)
{
    g.demo_input_peak_dbfs = peak_dbfs_of(plucked_signal(
        (int)(quiet_demo_step_count * quiet_demo_step_seconds * measure_rate), (float)measure_rate));
    std::vector<float> quiet = plucked_at_peak(g.widest_peak_dbfs, quiet_demo_step_count * quiet_demo_step_seconds);
    double peak = peak_dbfs_of(render_quiet_demo(quiet, 100.0f));
    // The Volume 100 render's peak sets the aim: a -7 dBFS peak gives floor(100 + 6 / 0.24) = 125,
    // which is then clamped to the 10 to 200 range.
    float volume = (float)std::floor(100.0 + (-1.0 - peak) / 0.24);
    volume = std::fmin(200.0f, std::fmax(10.0f, volume));
    // Each pass renders the 6 s demo again and lowers Volume by one percent, until the peak is at
    // or below -1 dBFS or Volume reaches 10.
    for (;;) {
        g.quiet_demo_peak_dbfs = peak_dbfs_of(render_quiet_demo(quiet, volume));
        if (g.quiet_demo_peak_dbfs <= -1.0 || volume <= 10.0f)
            break;
        volume -= 1.0f;
    }
    g.quiet_demo_volume = volume;
}

gain_staging measure_gain_staging()
{
    // Zero-initialised; measure_widest_level must run before choose_quiet_demo_volume, which
    // renders at widest_peak_dbfs.
    gain_staging g = {};
    measure_sine_figures(g);
    measure_plucked_rows(g);
    measure_widest_level(g);
    choose_quiet_demo_volume(g);
    return g;
}
