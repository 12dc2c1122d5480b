// Measures what Drive, Tone and Heat do, through the engine's own
// operations, and writes the figures the README and the demo show:
//   transfer.csv  output level against input level, 1 kHz sine, per Drive
//   tone.csv      small-signal frequency response per Tone
//   heat.csv      harmonics of a 220 Hz sine per Heat
//   gain-staging.csv, readme-figures.md  the README's figures on input levels
//                 and its table of the factory presets
//   input-quiet.wav, drive-steps-quiet.wav  the quiet demo, Drive stepped
// usage: control_figures OUTPUT_DIR [--short]   (OUTPUT_DIR is made if missing)
// --short measures a coarse grid, for the tests; the gain-staging figures
// and the quiet demo do not depend on the grid.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "control_measurements.h"
#include "gain_staging.h"
#include "preset_levels.h"
#include "wav_file.h"

// Drive and Tone are each measured at these five positions, which also name the CSV columns
// through %g (0, 25, 50, 75, 100); knob_count must equal the array's length, since the per-row
// response arrays are sized by it.
static const float knob_positions[] = {0.0f, 25.0f, 50.0f, 75.0f, 100.0f};
static const int knob_count = 5;
static const float heat_positions[] = {0.0f, 50.0f, 100.0f};
static const int heat_count = 3;
// At 220 Hz the twelfth harmonic is 2640 Hz, far under half of 48 kHz, so measure_sine fills all
// twelve heat.csv rows; heat_harmonics must stay at or below measure_max_harmonics (40).
static const int heat_hz = 220;
// Peaks near full scale: the level most tracks are recorded at.
static const double heat_level_dbfs = -1.0;
static const int heat_harmonics = 12;
// Far below any clipping, also at Drive 100: the response of the filters alone.
static const double small_signal_dbfs = -100.0;

// Closes a file written with stdio: false when any write or the close failed.
static bool close_written(FILE* f)
{
    // ferror is read before fclose because the stream may not be touched once closed; a buffered
    // write that only fails on the final flush shows up as fclose's non-zero result.
    bool ok = !ferror(f);
    return fclose(f) == 0 && ok;
}

// main uses {1, 6} for the full figures and {6, 1} for --short: 67 transfer rows against 12, and
// about six tone frequencies per octave against one.
struct grid {
    int level_step_db;         // transfer curves, -60 to +6 dBFS
    int steps_per_octave;      // tone responses, 20 Hz to 20 kHz
};

// Each row holds one input level, then the output RMS level for every Drive position, then the THD
// for every Drive position, in the header's order.
static bool write_transfer(const std::string& path, const grid& g)
{
    FILE* f = fopen(path.c_str(), "w");
    if (!f)
        return false;
    fprintf(f, "input_dbfs");
    for (float d : knob_positions)
        fprintf(f, ",drive_%g_dbfs", d);
    for (float d : knob_positions)
        fprintf(f, ",drive_%g_thd_percent", d);
    fprintf(f, "\n");
    for (int level = -60; level <= 6; level += g.level_step_db) {
        // All five responses are measured before the row is printed, so the RMS columns and the
        // THD columns can be written as two separate groups.
        sine_response r[knob_count];
        for (int k = 0; k < knob_count; ++k) {
            float values[param_count];
            defaults_with(values, param_drive, knob_positions[k]);
            // A 1 kHz sine at the row's level with 20 harmonics, up to 20 kHz and so all below 24
            // kHz and all measured, after 0.5 s of settling.
            r[k] = measure_sine(values, 1000, level, 20, 0.5);
        }
        fprintf(f, "%d", level);
        for (int k = 0; k < knob_count; ++k)
            fprintf(f, ",%.2f", r[k].rms_dbfs);
        for (int k = 0; k < knob_count; ++k)
            fprintf(f, ",%.3f", r[k].thd_percent);
        fprintf(f, "\n");
    }
    return close_written(f);
}

// 20 Hz, then equal steps per octave through 1 kHz, then 20 kHz; as whole
// hertz, rounded to 1 Hz below 100 Hz and to 10 Hz above, so that most
// windows of whole periods stay short.
static std::vector<int> tone_frequencies(const grid& g)
{
    // With one step per octave the loop starts at 1000 / 64 = 15.6 Hz, which is skipped, then
    // yields 31, 63, 130, 250, 500, 1000, 2000, 4000, 8000 and 16000, and stops at 32000; with 20
    // first and 20000 last, that makes twelve frequencies.
    std::vector<int> hz = {20};
    for (int k = -6 * g.steps_per_octave;; ++k) {
        double f = 1000.0 * std::pow(2.0, (double)k / g.steps_per_octave);
        if (f <= 20.0)
            continue;
        if (f >= 20000.0)
            break;
        // measure_sine's window is 48000 / gcd(48000, hz) samples: 31 Hz needs a full second,
        // while any multiple of 10 Hz shares a factor of at least 10 with the rate, and 130 Hz
        // gives 4800 samples.
        int rounded = f < 100.0 ? (int)std::lround(f) : 10 * (int)std::lround(f / 10.0);
        // Neighbouring steps can round to the same whole number, and 20 is already first; repeats
        // are dropped so that each row has its own frequency.
        if (rounded != hz.back())
            hz.push_back(rounded);
    }
    hz.push_back(20000);
    return hz;
}

// Each cell is the fundamental's level minus the input level: the gain in dB at that frequency and
// Tone position, taken at -100 dBFS so that no stage clips.
static bool write_tone(const std::string& path, const grid& g)
{
    FILE* f = fopen(path.c_str(), "w");
    if (!f)
        return false;
    fprintf(f, "frequency_hz");
    for (float t : knob_positions)
        fprintf(f, ",tone_%g_db", t);
    fprintf(f, "\n");
    for (int hz : tone_frequencies(g)) {
        // The output filters ring longest at the lowest frequencies.
        double settle = hz < 200 ? 1.0 : 0.4;
        fprintf(f, "%d", hz);
        for (float t : knob_positions) {
            float values[param_count];
            defaults_with(values, param_tone, t);
            // Only the fundamental is measured; measure_sine rounds the settling time down to
            // whole windows.
            sine_response r = measure_sine(values, hz, small_signal_dbfs, 1, settle);
            fprintf(f, ",%.2f", r.harmonic_dbfs[0] - small_signal_dbfs);
        }
        fprintf(f, "\n");
    }
    return close_written(f);
}

static bool write_heat(const std::string& path)
{
    sine_response r[heat_count];
    for (int k = 0; k < heat_count; ++k) {
        float values[param_count];
        defaults_with(values, param_heat, heat_positions[k]);
        r[k] = measure_sine(values, heat_hz, heat_level_dbfs, heat_harmonics, 0.5);
    }
    // The file is opened only after all three measurements, so no file is held open while they
    // run.
    FILE* f = fopen(path.c_str(), "w");
    if (!f)
        return false;
    fprintf(f, "harmonic,frequency_hz");
    for (float h : heat_positions)
        fprintf(f, ",heat_%g_dbfs", h);
    fprintf(f, "\n");
    for (int n = 1; n <= heat_harmonics; ++n) {
        // Row n is harmonic n at n × 220 Hz; harmonic_dbfs counts from 0, with the fundamental at
        // [0].
        fprintf(f, "%d,%d", n, n * heat_hz);
        for (int k = 0; k < heat_count; ++k)
            fprintf(f, ",%.2f", r[k].harmonic_dbfs[n - 1]);
        fprintf(f, "\n");
    }
    return close_written(f);
}

// One figure per line as name,value; the names are built from the drive positions and the plucked
// rows' peak levels, so they change whenever those tables do.
static bool write_gain_staging_csv(const std::string& path, const gain_staging& g)
{
    FILE* f = fopen(path.c_str(), "w");
    if (!f)
        return false;
    fprintf(f, "figure,value\n");
    for (int d = 0; d < gain_staging_drive_count; ++d)
        fprintf(f, "small_signal_gain_drive_%g_db,%.3f\n", gain_staging_drives[d], g.small_signal_gain_db[d]);
    fprintf(f, "drive_level_range_closes_dbfs,%.0f\n", g.drive_level_range_closes_dbfs);
    fprintf(f, "unity_input_dbfs,%.3f\n", g.unity_input_dbfs);
    fprintf(f, "volume_200_db,%.3f\n", g.volume_200_db);
    fprintf(f, "volume_50_db,%.3f\n", g.volume_50_db);
    fprintf(f, "ordinary_gain_db,%.3f\n", g.ordinary_gain_db);
    fprintf(f, "unity_volume_percent,%.0f\n", g.unity_volume);
    fprintf(f, "unity_volume_gain_db,%.3f\n", g.unity_volume_gain_db);
    for (const plucked_row& row : g.rows) {
        fprintf(f, "plucked_%g_dbfs_input_rms_dbfs,%.3f\n", row.peak_dbfs, row.in_rms_dbfs);
        for (int d = 0; d < gain_staging_drive_count; ++d)
            fprintf(f, "plucked_%g_dbfs_drive_%g_output_rms_dbfs,%.3f\n", row.peak_dbfs, gain_staging_drives[d],
                    row.out_rms_db[d]);
        fprintf(f, "plucked_%g_dbfs_sweep_difference_db,%.3f\n", row.peak_dbfs, row.sweep_difference_db);
        fprintf(f, "plucked_%g_dbfs_matched_difference_db,%.3f\n", row.peak_dbfs, row.matched_difference_db);
    }
    fprintf(f, "widest_peak_dbfs,%.0f\n", g.widest_peak_dbfs);
    fprintf(f, "widest_matched_difference_db,%.3f\n", g.widest_matched_difference_db);
    fprintf(f, "demo_input_peak_dbfs,%.3f\n", g.demo_input_peak_dbfs);
    fprintf(f, "quiet_demo_volume_percent,%.0f\n", g.quiet_demo_volume);
    fprintf(f, "quiet_demo_peak_dbfs,%.3f\n", g.quiet_demo_peak_dbfs);
    return close_written(f);
}

// A level as the README prints it: a sign always, and a true minus sign.
static std::string signed_number(double x, int decimals)
{
    char text[32];
    // %+ forces a sign; if the text reads back as zero, a signed zero was printed (-0.04 with one
    // decimal gives -0.0), and it is written again without a sign as 0.0.
    snprintf(text, sizeof text, "%+.*f", decimals, x);
    if (std::strtod(text, nullptr) == 0.0)
        snprintf(text, sizeof text, "%.*f", decimals, 0.0);
    std::string s = text;
    // A leading hyphen becomes U+2212, three bytes in UTF-8: -3.27 with one decimal prints as
    // −3.3.
    if (s[0] == '-')
        s.replace(0, 1, "\u2212");
    return s;
}

static std::string level(double x)
{
    return signed_number(x, 1);
}

// The factory presets, each measured with the input it is voiced for.
static void write_preset_table(FILE* f)
{
    // The intro names the preset count and the quiet inputs' peak level in whole decibels; %% in
    // these format strings prints a literal percent sign.
    fprintf(f,
            "\n"
            "## Factory presets\n"
            "\n"
            "The same %d starting points in every host and both formats: in the\n"
            "page's preset selector, in LV2 hosts' own preset menus, and as VST3\n"
            "preset files (see \"Installing\"). Each sets Drive, Tone, Heat, Mix and\n"
            "Volume and leaves Bypass as it is. The quiet ones are for an input trimmed\n"
            "down before the effect, to peaks near %s dBFS, where Drive is heard.\n"
            "*Output* is the output's RMS level against `input.wav`'s, with the input\n"
            "the preset is for; the level-matched ones stay within 1 dB of it.\n"
            "\n",
            (int)factory_preset_count, signed_number(preset_quiet_peak_dbfs, 0).c_str());
    fprintf(f, "| Preset | Drive | Tone | Heat | Mix | Volume | Input peaks | Output | Level-matched | What it is for |\n");
    fprintf(f, "|---|---:|---:|---:|---:|---:|---:|---:|---|---|\n");
    for (const factory_preset& p : factory_presets) {
        preset_level m = measure_preset_level(p);
        fprintf(f, "| %s |", p.name);
        // Writes one cell for each entry of p.values, each followed by a percent sign; the row
        // lines up with the header's five control columns only when the preset holds exactly five
        // values.
        for (float x : p.values)
            fprintf(f, " %g %% |", x);
        fprintf(f, " %s dBFS | %s dB | %s | %s |\n", level(m.input_peak_dbfs).c_str(),
                level(m.output_against_demo_db).c_str(), p.level_matched ? "yes" : "no", p.description);
    }
}

// Markdown for the README's gain-staging section.  Levels that were set
// print as whole decibels, measured ones to a tenth.
static bool write_readme_figures(const std::string& path, const gain_staging& g)
{
    FILE* f = fopen(path.c_str(), "w");
    if (!f)
        return false;
    const double* gain = g.small_signal_gain_db;
    // The first of gain_staging_levels (-1 dBFS) is the ordinary level; the ordinary gain and
    // unity Volume come from rows[0], measured at that same level.
    const double ordinary_peak = gain_staging_levels[0];
    fprintf(f,
            "- Volume 100 %% leaves the circuit's level as it is. Measured, 200 %% adds\n"
            "  %s dB and 50 %% %s dB: 0.24 dB per percent from 10 %% up.\n",
            level(g.volume_200_db).c_str(), level(g.volume_50_db).c_str());
    fprintf(f,
            "- Unity gain: with peaks at %s dBFS and the other controls at their\n"
            "  defaults (Drive, Tone and Heat 50 %%, Mix 100 %%), the output's RMS level\n"
            "  is %s dB from the input's at Volume 100 %% and %s dB at Volume %g %%.\n"
            "  A 1 kHz sine comes out as loud as it goes in at %s dBFS; quieter\n"
            "  inputs come out louder, louder ones quieter.\n",
            signed_number(ordinary_peak, 0).c_str(), level(g.ordinary_gain_db).c_str(),
            level(g.unity_volume_gain_db).c_str(), g.unity_volume, level(g.unity_input_dbfs).c_str());
    // gain[0], [1] and [2] are Drive 0, 50 and 100 %, in the order of gain_staging_drives.
    fprintf(f,
            "- Drive sets the small-signal gain at 1 kHz: %s dB at Drive 0 %%, %s dB\n"
            "  at 50 %%, %s dB at 100 %%. From a %s dBFS sine upwards the input stage\n"
            "  saturates whatever Drive says, and the whole sweep moves the output\n"
            "  level by less than 1 dB.\n",
            level(gain[0]).c_str(), level(gain[1]).c_str(), level(gain[2]).c_str(),
            signed_number(g.drive_level_range_closes_dbfs, 0).c_str());
    fprintf(f,
            "- Drive changes the character most with input peaks near %s dBFS, and\n"
            "  that is the level of the quiet demo. The other demos' `input.wav` peaks\n"
            "  at %s dBFS, where Drive changes little.\n",
            signed_number(g.widest_peak_dbfs, 0).c_str(), level(g.demo_input_peak_dbfs).c_str());
    fprintf(f,
            "\n"
            "The test signal at five peak levels, rendered at Drive 0, 50 and 100 %%.\n"
            "*Sweep* is the difference between the Drive 0 %% and Drive 100 %%\n"
            "renderings, against the Drive 100 %% one: how much the whole Drive sweep\n"
            "changes the output. *Matched* is the same with both renderings first\n"
            "brought to one level: the change of character without the change of\n"
            "loudness.\n"
            "\n");
    fprintf(f, "| Input peaks | Input RMS | Output RMS, Drive 0 %% | Drive 50 %% | Drive 100 %% | Sweep | Matched |\n");
    fprintf(f, "|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const plucked_row& row : g.rows)
        fprintf(f, "| %s dBFS | %s dBFS | %s dBFS | %s dBFS | %s dBFS | %s dB | %s dB |\n",
                signed_number(row.peak_dbfs, 0).c_str(), level(row.in_rms_dbfs).c_str(),
                level(row.out_rms_db[0]).c_str(), level(row.out_rms_db[1]).c_str(),
                level(row.out_rms_db[2]).c_str(), level(row.sweep_difference_db).c_str(),
                level(row.matched_difference_db).c_str());
    fprintf(f, "\n`drive-steps-quiet.wav` plays `input-quiet.wav`, the test signal with its\n"
               "peaks at %s dBFS, with Drive at ",
            signed_number(g.widest_peak_dbfs, 0).c_str());
    // For four steps, the first two values are followed by a comma, the third by "and" and the
    // last by the unit, giving "0, 33, 67 and 100 %".
    for (int s = 0; s < quiet_demo_step_count; ++s)
        fprintf(f, "%g%s", quiet_demo_drives[s],
                s + 2 < quiet_demo_step_count ? ", " : s + 1 < quiet_demo_step_count ? " and " : " %");
    fprintf(f,
            " for %g s\n"
            "each, Tone and Heat 50 %%, Mix 100 %% and Volume %g %%; its loudest peak is\n"
            "%s dBFS.\n",
            quiet_demo_step_seconds, g.quiet_demo_volume, level(g.quiet_demo_peak_dbfs).c_str());
    write_preset_table(f);
    return close_written(f);
}

int main(int argc, char** argv)
{
    // Only two forms are accepted, OUTPUT_DIR alone or OUTPUT_DIR followed by exactly --short;
    // anything else prints the usage and exits with 2.
    bool short_grid = argc == 3 && std::strcmp(argv[2], "--short") == 0;
    if (argc < 2 || argc > 3 || (argc == 3 && !short_grid)) {
        fprintf(stderr, "usage: %s OUTPUT_DIR [--short]\n", argv[0]);
        return 2;
    }
    // mkdir's result is not checked: a folder that already exists is fine, and one that cannot be
    // made is only noticed when transfer.csv fails to open.
    std::string dir = argv[1];
    // The folder itself may be new; its parent must exist.
    mkdir(dir.c_str(), 0777);
    grid g = short_grid ? grid{6, 1} : grid{1, 6};

    // The gain-staging figures are measured before any file is written, because the quiet demo's
    // input level (widest_peak_dbfs) and its Volume come from them; the quiet input spans four
    // steps of 1.5 s, 6 s in all.
    gain_staging staging = measure_gain_staging();
    std::vector<float> quiet_input =
        plucked_at_peak(staging.widest_peak_dbfs, quiet_demo_step_count * quiet_demo_step_seconds);
    std::vector<float> quiet_render = render_quiet_demo(quiet_input, staging.quiet_demo_volume);

    const char* failed = nullptr;
    // Files are written in order and the chain stops at the first failure, so later files stay
    // unwritten and only the failing one is named before the exit with 1.
    if (!write_transfer(dir + "/transfer.csv", g))
        failed = "transfer.csv";
    else if (!write_tone(dir + "/tone.csv", g))
        failed = "tone.csv";
    else if (!write_heat(dir + "/heat.csv"))
        failed = "heat.csv";
    else if (!write_gain_staging_csv(dir + "/gain-staging.csv", staging))
        failed = "gain-staging.csv";
    else if (!write_readme_figures(dir + "/readme-figures.md", staging))
        failed = "readme-figures.md";
    else if (!wav_write(dir + "/input-quiet.wav", quiet_input, measure_rate))
        failed = "input-quiet.wav";
    else if (!wav_write(dir + "/drive-steps-quiet.wav", quiet_render, measure_rate))
        failed = "drive-steps-quiet.wav";
    if (failed) {
        fprintf(stderr, "%s: cannot write %s/%s\n", argv[0], dir.c_str(), failed);
        return 1;
    }
    return 0;
}
