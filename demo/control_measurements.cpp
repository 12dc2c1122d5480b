/*
 * Takes steady-state measurements of the engine as a host would run it. render_through_engine
 * builds a fresh engine for each call, applies every control, sets the rate, resets, then feeds
 * 256-sample blocks under flush-to-zero, letting an optional callback move controls before each
 * block. measure_sine builds a sine whose measured window holds whole periods and renders it
 * through render_through_engine. It then skips the settling part and reads each harmonic from its
 * own DFT bin. The decibel, RMS and peak helpers turn those outputs into levels, with silence_db
 * standing for zero.
 */
#include "control_measurements.h"

#include <cmath>

#include "denormal_scope.h"
#include "engine.h"

const float measure_defaults[param_count] = {50.0f, 50.0f, 50.0f, 100.0f, 100.0f, 0.0f};

void defaults_with(float values[param_count], int index, float x)
{
    for (int i = 0; i < param_count; ++i)
        values[i] = measure_defaults[i];
    // index is not checked: it must be below param_count.
    values[index] = x;
}

static const double pi = 3.14159265358979323846;

double decibels_of(double ratio)
{
    // Zero, negative and NaN ratios all fail this test and map to silence_db.
    return ratio > 0.0 ? 20.0 * std::log10(ratio) : silence_db;
}

double rms_of(const float* v, long n)
{
    double sum = 0.0;
    for (long i = 0; i < n; ++i)
        sum += (double)v[i] * v[i];
    return n > 0 ? std::sqrt(sum / (double)n) : 0.0;
}

double settled_rms_dbfs(const std::vector<float>& v)
{
    // Expects v to be longer than settle_samples (4800 samples at 48 kHz); only the samples after
    // them enter the RMS.
    return decibels_of(rms_of(&v[(size_t)settle_samples], (long)v.size() - settle_samples));
}

double peak_dbfs_of(const std::vector<float>& v)
{
    double peak = 0.0;
    for (float x : v)
        peak = std::fmax(peak, std::fabs((double)x));
    return decibels_of(peak);
}

static long gcd_of(long a, long b)
{
    while (b != 0) {
        long t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Flush-to-zero and denormals-are-zero around the engine, as both plug-in
// formats set them in their audio callbacks: the bits measured are the bits
// a host gets.
std::vector<float> render_through_engine(const float values[param_count], const std::vector<float>& in,
                                         void (*change)(float values[param_count], long block_start))
{
    unsigned saved = denormals_flush_begin();
    engine e;
    float current[param_count];
    engine_init(e);
    for (int i = 0; i < param_count; ++i) {
        current[i] = values[i];
        engine_set_parameter(e, i, values[i]);
    }
    engine_set_sample_rate(e, (float)measure_rate);
    engine_reset(e);
    std::vector<float> out(in.size());
    long n = (long)in.size();
    for (long at = 0; at < n; at += measure_block) {
        // The callback edits a copy of the current values, and only the controls it actually
        // changed are passed to the engine again, so unchanged ones are not re-sent every block.
        if (change) {
            float before[param_count];
            for (int i = 0; i < param_count; ++i)
                before[i] = current[i];
            change(current, at);
            for (int i = 0; i < param_count; ++i)
                if (current[i] != before[i])
                    engine_set_parameter(e, i, current[i]);
        }
        // The last block takes what is left: 1000 samples run as 256, 256, 256 and 232.
        long count = n - at < (long)measure_block ? n - at : (long)measure_block;
        engine_process(e, &in[(size_t)at], &out[(size_t)at], (int32_t)count);
    }
    denormals_flush_end(saved);
    return out;
}

sine_response measure_sine(const float values[param_count], int hz, double level_dbfs,
                           int harmonics, double settle_seconds)
{
    // The shortest window holding whole periods of the sine, and so of every
    // harmonic: there each harmonic falls on its own DFT bin, without leakage.
    long window = measure_rate / gcd_of(measure_rate, hz);
    // Whole periods in one window: at 1000 Hz the window is 48000 / 1000 = 48 samples holding 1
    // period; at 220 Hz (gcd 20) it is 2400 samples holding 11.
    long periods = (long)hz * window / measure_rate;
    // At least 50 ms, so that a window spans many engine blocks.
    long repeat = (measure_rate / 20 + window - 1) / window;
    // The window is repeated up to at least 2400 samples: 1 kHz takes 50 repeats, giving 2400
    // samples and 50 periods, while 220 Hz already has 2400 and takes 1.
    window *= repeat;
    periods *= repeat;
    long settle = (long)(settle_seconds * measure_rate);
    // Settling is cut to whole windows so the measured window starts at the sine's phase 0; 0.5 s
    // is 24000 samples, exactly ten 2400-sample windows.
    settle -= settle % window;

    double amplitude = std::pow(10.0, level_dbfs / 20.0);
    std::vector<float> in((size_t)(settle + window));
    for (long i = 0; i < (long)in.size(); ++i) {
        // The phase in whole periods of the window, so long runs stay exact.
        long step = ((long)hz * i) % measure_rate;
        in[(size_t)i] = (float)(amplitude * std::sin(2.0 * pi * (double)step / measure_rate));
    }
    std::vector<float> out = render_through_engine(values, in);
    const float* y = &out[(size_t)settle];

    sine_response r = {};
    for (double& h : r.harmonic_dbfs)
        h = silence_db;
    // RMS times √2 gives the level of a sine with that RMS: a full-scale sine's RMS of 0.707 reads
    // as 0 dBFS.
    r.rms_dbfs = decibels_of(rms_of(y, window) * std::sqrt(2.0));
    if (harmonics > measure_max_harmonics)
        harmonics = measure_max_harmonics;
    double distortion_power = 0.0, fundamental = 0.0;
    for (int k = 1; k <= harmonics && (long)k * hz * 2 < measure_rate; ++k) {
        double re = 0.0, im = 0.0;
        // Harmonic k completes k times as many whole cycles in the window as the fundamental, so
        // its bin is periods × k; the loop ends before any harmonic at or above half the rate.
        long bin = periods * k;
        for (long i = 0; i < window; ++i) {
            long step = (bin * i) % window;
            double phase = 2.0 * pi * (double)step / (double)window;
            re += y[i] * std::cos(phase);
            im -= y[i] * std::sin(phase);
        }
        // A sine of amplitude A on its bin gives a magnitude of A × window / 2, so this recovers A
        // itself.
        double a = 2.0 * std::sqrt(re * re + im * im) / (double)window;
        r.harmonic_dbfs[k - 1] = decibels_of(a);
        if (k == 1)
            fundamental = a;
        else
            distortion_power += a * a;
    }
    // The root of the summed harmonic powers over the fundamental's amplitude, in percent; 0 when
    // there is no fundamental.
    r.thd_percent = fundamental > 0.0 ? 100.0 * std::sqrt(distortion_power) / fundamental : 0.0;
    return r;
}
