// The figures that the plots and the README show, as control_figures wrote
// them on its short grid (CTest runs it first into VMO_FIGURES_DIR), held
// against the engine measured here directly and against what the controls
// are built to do.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "denormals.h"
#include "engine_fixture.h"
#include "wav_file.h"

namespace {

struct csv_table {
    std::vector<std::string> header;
    std::vector<std::vector<double>> rows;

    int column(const std::string& name) const
    {
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i] == name)
                return (int)i;
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
};

static std::vector<std::string> split_fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream s(line);
    std::string field;
    while (std::getline(s, field, ','))
        fields.push_back(field);
    return fields;
}

static csv_table read_csv(const char* name)
{
    csv_table t;
    std::ifstream in(std::string(VMO_FIGURES_DIR) + "/" + name);
    std::string line;
    if (!std::getline(in, line)) {
        ADD_FAILURE() << "cannot read " << name;
        return t;
    }
    t.header = split_fields(line);
    while (std::getline(in, line)) {
        std::vector<double> row;
        for (const std::string& f : split_fields(line))
            row.push_back(std::stod(f));
        EXPECT_EQ(row.size(), t.header.size()) << name << ": " << line;
        t.rows.push_back(row);
    }
    return t;
}

static std::map<std::string, double> read_gain_staging()
{
    std::map<std::string, double> figures;
    for (const std::vector<std::string>& row : [] {
             std::vector<std::vector<std::string>> rows;
             std::ifstream in(std::string(VMO_FIGURES_DIR) + "/gain-staging.csv");
             std::string line;
             std::getline(in, line);
             while (std::getline(in, line))
                 rows.push_back(split_fields(line));
             return rows;
         }())
        figures[row.at(0)] = std::stod(row.at(1));
    return figures;
}

// A 1 kHz sine at `level_dbfs` through an engine started as a host starts
// it; the output's RMS against the input's over 100 ms of whole periods,
// after half a second.
static double direct_gain_db(float drive, double level_dbfs)
{
    float values[param_count] = {drive, 50.0f, 50.0f, 100.0f, 100.0f, 0.0f};
    const int fs = 48000, settle = fs / 2, window = fs / 10;
    std::vector<float> in(settle + window), out(in.size());
    double amplitude = std::pow(10.0, level_dbfs / 20.0);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (float)(amplitude * plain_cos(two_pi * (double)(i % 48) / 48.0));
    unsigned saved = flush_denormals_begin();
    engine e;
    engine_start(e, (float)fs, values);
    engine_process(e, in.data(), out.data(), (int32_t)in.size());
    flush_denormals_end(saved);
    double in_sum = 0.0, out_sum = 0.0;
    for (int i = settle; i < settle + window; ++i) {
        in_sum += (double)in[i] * in[i];
        out_sum += (double)out[i] * out[i];
    }
    return 10.0 * std::log10(out_sum / in_sum);
}

TEST(control_figures, small_signal_gain_matches_a_direct_measurement)
{
    std::map<std::string, double> figures = read_gain_staging();
    for (float drive : {0.0f, 50.0f, 100.0f}) {
        std::string key = "small_signal_gain_drive_" + std::to_string((int)drive) + "_db";
        ASSERT_EQ(figures.count(key), 1u) << key;
        EXPECT_NEAR(figures[key], direct_gain_db(drive, -100.0), 0.1) << key;
    }
    // The tone response at 1 kHz, Tone 50, is the same small-signal gain.
    csv_table tone = read_csv("tone.csv");
    bool found = false;
    for (const std::vector<double>& row : tone.rows)
        if (row[0] == 1000.0) {
            EXPECT_NEAR(row[tone.column("tone_50_db")], figures["small_signal_gain_drive_50_db"], 0.1);
            found = true;
        }
    EXPECT_TRUE(found) << "tone.csv has no 1 kHz row";
}

TEST(control_figures, transfer_curves_match_a_direct_measurement_and_saturate)
{
    csv_table t = read_csv("transfer.csv");
    ASSERT_GE(t.rows.size(), 3u);
    const char* drives[] = {"0", "25", "50", "75", "100"};
    // The quietest point: small enough for RMS and fundamental to agree.
    EXPECT_EQ(t.rows.front()[0], -60.0);
    for (float drive : {0.0f, 100.0f}) {
        std::string name = "drive_" + std::to_string((int)drive) + "_dbfs";
        EXPECT_NEAR(t.rows.front()[t.column(name)] - t.rows.front()[0], direct_gain_db(drive, -60.0), 0.1) << name;
    }
    for (const char* d : drives) {
        int c = t.column(std::string("drive_") + d + "_dbfs");
        for (size_t r = 1; r < t.rows.size(); ++r) {
            EXPECT_GT(t.rows[r][c], t.rows[r - 1][c]) << "Drive " << d << " at " << t.rows[r][0] << " dBFS";
        }
    }
    // Quiet inputs: more Drive, more level and more distortion; at +6 dBFS
    // every Drive gives the same level.
    for (size_t k = 1; k < 5; ++k) {
        std::string lower = drives[k - 1], upper = drives[k];
        EXPECT_GT(t.rows.front()[t.column("drive_" + upper + "_dbfs")],
                  t.rows.front()[t.column("drive_" + lower + "_dbfs")]) << upper;
        EXPECT_GT(t.rows.front()[t.column("drive_" + upper + "_thd_percent")],
                  t.rows.front()[t.column("drive_" + lower + "_thd_percent")]) << upper;
    }
    EXPECT_EQ(t.rows.back()[0], 6.0);
    EXPECT_NEAR(t.rows.back()[t.column("drive_100_dbfs")], t.rows.back()[t.column("drive_0_dbfs")], 0.1);
}

TEST(control_figures, tone_responses_are_monotonic_where_the_network_makes_them)
{
    csv_table t = read_csv("tone.csv");
    ASSERT_GE(t.rows.size(), 8u);
    EXPECT_EQ(t.rows.front()[0], 20.0);
    EXPECT_EQ(t.rows.back()[0], 20000.0);
    const char* tones[] = {"tone_0_db", "tone_25_db", "tone_50_db", "tone_75_db", "tone_100_db"};
    for (const std::vector<double>& row : t.rows) {
        // From 1 kHz up, more Tone is more treble.
        if (row[0] < 1000.0)
            continue;
        for (int k = 1; k < 5; ++k) {
            EXPECT_GT(row[t.column(tones[k])], row[t.column(tones[k - 1])]) << tones[k] << " at " << row[0];
        }
    }
    for (size_t r = 1; r < t.rows.size(); ++r) {
        const std::vector<double>& row = t.rows[r];
        const std::vector<double>& before = t.rows[r - 1];
        // Below 200 Hz the input and output high-passes rule at every Tone.
        if (row[0] <= 200.0) {
            for (const char* tone : tones) {
                EXPECT_GT(row[t.column(tone)], before[t.column(tone)]) << tone << " at " << row[0];
            }
        }
        // Tone 0 darkens all the way up from 1 kHz.
        if (before[0] >= 1000.0) {
            EXPECT_LT(row[t.column("tone_0_db")], before[t.column("tone_0_db")]) << row[0];
        }
    }
}

TEST(control_figures, heat_lowers_the_level_after_the_clipper)
{
    csv_table t = read_csv("heat.csv");
    ASSERT_EQ(t.rows.size(), 12u);
    for (size_t r = 0; r < t.rows.size(); ++r) {
        EXPECT_EQ(t.rows[r][t.column("frequency_hz")], 220.0 * (double)(r + 1));
        if (r == 0)
            continue;
        for (const char* heat : {"heat_0_dbfs", "heat_50_dbfs", "heat_100_dbfs"}) {
            EXPECT_LT(t.rows[r][t.column(heat)], t.rows[0][t.column(heat)]) << heat << " harmonic " << r + 1;
        }
    }
    // Heat's gain after the clipper falls from 1.39 at 0 to 0.84 at 100.
    const std::vector<double>& fundamental = t.rows[0];
    EXPECT_GT(fundamental[t.column("heat_0_dbfs")], fundamental[t.column("heat_50_dbfs")]);
    EXPECT_GT(fundamental[t.column("heat_50_dbfs")], fundamental[t.column("heat_100_dbfs")]);
}

TEST(control_figures, gain_staging_and_the_quiet_demo_hold_together)
{
    std::map<std::string, double> g = read_gain_staging();
    EXPECT_NEAR(g["volume_200_db"], 24.0, 0.05);
    EXPECT_NEAR(g["volume_50_db"], -12.0, 0.05);
    EXPECT_NEAR(g["unity_volume_gain_db"], 0.0, 0.15);
    // The quieter the input, the more the Drive sweep changes the output.
    double previous = -1000.0;
    for (const char* level : {"-1", "-13", "-21", "-30", "-45"}) {
        double difference = g[std::string("plucked_") + level + "_dbfs_sweep_difference_db"];
        EXPECT_GT(difference, previous) << level;
        previous = difference;
    }

    std::vector<float> render;
    uint32_t rate = 0;
    ASSERT_TRUE(wav_read(std::string(VMO_FIGURES_DIR) + "/drive-steps-quiet.wav", &render, &rate));
    EXPECT_EQ(rate, 48000u);
    ASSERT_EQ(render.size(), 6u * 48000u);
    double peak = 0.0;
    for (float x : render)
        peak = std::fmax(peak, std::fabs((double)x));
    EXPECT_NEAR(db_of(peak), g["quiet_demo_peak_dbfs"], 0.01);
    EXPECT_LE(db_of(peak), -1.0);
    // Each step of 1.5 s raises Drive, and at this input level the output
    // follows: every step louder than the one before.
    double step_rms[4];
    for (int s = 0; s < 4; ++s) {
        double sum = 0.0;
        for (int i = s * 72000 + 4800; i < (s + 1) * 72000; ++i)
            sum += (double)render[(size_t)i] * render[(size_t)i];
        step_rms[s] = sum;
        if (s > 0) {
            EXPECT_GT(step_rms[s], step_rms[s - 1] * 1.12) << "step " << s;
        }
    }
}

}  // namespace
