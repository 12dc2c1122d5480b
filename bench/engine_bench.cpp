// Cost of the engine per host sample, natively, with the denormal flags the
// plug-in formats set, read against two yardsticks measured in the same run:
//   - the floor: the clipping stage's per-sample solve alone, with steady
//     controls, on the same signal already filtered and oversampled, built
//     in the same instruction encoding as the engine takes (SSE2, AVX or AVX2).
//     Its loop-carried chain is what no reordering of the engine can hide.
//   - the plain definition: every coefficient every oversampled sample, the
//     resampler sections as a scalar chain (tests/support/engine_plain.h).
// "Moving" sweeps Drive, Tone and Heat over their whole range twice a second,
// setting them before every block, so that their smoothers glide throughout.
// "Silence" times blocks of digital silence once the engine rests at the
// fixed point of the zero step (engine_rest.h), against the steady loud
// block; where no fixed point comes within a minute it times the silence as
// it is.  Apart from the timing, the samples of silence each rate and a few
// settings take to come to rest after -1 dBFS input stops.
// The cases are timed in slices taking turns (slice_timer.h).
// usage: engine_bench [rounds [sse2|avx|avx2]]; by default the encoding the
// engine picks, the best this processor runs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cpu_features.h"
#include "denormal_scope.h"
#include "engine_fixture.h"
#include "engine_plain.h"
#include "slice_timer.h"

enum bench_kind { kind_engine, kind_plain, kind_floor, kind_silent };

struct bench_case {
    bench_kind kind;
    int rate;
    bool moving;
    int block;
    engine e;
    std::vector<float> in, os, out;
    size_t at;
    int64_t samples;
    int64_t blocks_run, gliding;
    double best_ns;
};

static const char* const encoding_names[] = {"SSE2", "AVX", "AVX2"};
static const char* const encoding_options[] = {"sse2", "avx", "avx2"};
static const int rates[] = {44100, 48000, 96000, 192000};
static const int block_sizes[] = {32, 256, 1024};
// Host samples per slice: a few milliseconds of work.
static const int64_t slice_samples = 16384;

// 0 to 100 and back every second.
static float sweep_at(int64_t sample, float fs)
{
    double t = (double)sample / fs;
    double u = t - (double)(int64_t)t;
    return (float)(u < 0.5 ? 200.0 * u : 200.0 * (1.0 - u));
}

// -1 dBFS at 997 Hz.
static float loud_sample(int64_t i, float fs)
{
    return (float)(0.89125094 * std::sin(two_pi * 997.0 * (double)i / fs));
}

static const int silence_block = 256;
static const int silence_limit_seconds = 60;

// A second of loud input, then blocks of silence until the engine rests:
// the samples of silence that took, or -1 if it did not rest within the limit.
static int64_t samples_to_rest(engine& e, float fs)
{
    std::vector<float> block(silence_block);
    for (int64_t i = 0; i < (int64_t)fs; i += silence_block) {
        for (int j = 0; j < silence_block; ++j)
            block[j] = loud_sample(i + j, fs);
        engine_process(e, block.data(), block.data(), silence_block);
    }
    for (int64_t done = 0; done < (int64_t)fs * silence_limit_seconds;) {
        std::fill(block.begin(), block.end(), 0.0f);
        engine_process(e, block.data(), block.data(), silence_block);
        done += silence_block;
        if (engine_resting(e))
            return done;
    }
    return -1;
}

static void prepare(bench_case& c, int encoding)
{
    float fs = (float)c.rate;
    engine_start(c.e, fs);
    c.e.encoding = encoding;
    c.in = plucked_signal((int)fs * 2, fs);
    c.out.assign(c.in.size() * (size_t)c.e.os_factor, 0.0f);
    c.at = 0;
    c.samples = c.blocks_run = c.gliding = 0;
    if (c.kind == kind_silent) {
        c.in.assign(c.in.size(), 0.0f);
        samples_to_rest(c.e, fs);
    }
    if (c.kind != kind_floor)
        return;
    // The engine's own oversampled signal: input gain, input filters, upsampler.
    int f = c.e.os_factor;
    c.os.assign(c.in.size() * (size_t)f, 0.0f);
    for (size_t i = 0; i < c.in.size(); ++i) {
        float w = highpass1_step(c.e.input_hp[1], highpass1_step(c.e.input_hp[0], c.in[i] * 4.0f));
        if (f >= 2)
            resampler_process(c.e.upsampler, &w, &c.os[i * (size_t)f], 1);
        else
            c.os[i] = w;
    }
}

// The floor's loop, in the same encoding as the engine's own loops take.
__attribute__((always_inline)) static inline void floor_slice(bench_case& c)
{
    size_t block = (size_t)c.block, count = c.in.size() / block;
    clipper_coeffs<1> coeffs;
    clipper_coeffs_of(c.e.clipper, coeffs);
    clipper_state s = {c.e.clipper.S0, c.e.clipper.S1, c.e.clipper.S2, c.e.clipper.S3};
    size_t f = (size_t)c.e.os_factor;
    for (int64_t done = 0; done < slice_samples; done += c.block) {
        size_t offset = (c.at++ % count) * block * f;
        for (size_t j = 0; j < block * f; ++j)
            c.out[offset + j] = clipper_solve(coeffs, 0, s, c.os[offset + j]);
    }
    c.e.clipper.S0 = s.S0;
    c.e.clipper.S1 = s.S1;
    c.e.clipper.S2 = s.S2;
    c.e.clipper.S3 = s.S3;
}

__attribute__((noinline)) static void floor_slice_sse2(bench_case& c)
{
    floor_slice(c);
}

__attribute__((noinline, target("avx,prefer-vector-width=128"))) static void floor_slice_avx(bench_case& c)
{
    floor_slice(c);
}

__attribute__((noinline, target("avx2"))) static void floor_slice_avx2(bench_case& c)
{
    floor_slice(c);
}

static void run_slice(bench_case& c)
{
    float fs = (float)c.rate;
    size_t block = (size_t)c.block, count = c.in.size() / block;
    if (c.kind == kind_floor) {
        if (c.e.encoding == encoding_avx2)
            floor_slice_avx2(c);
        else if (c.e.encoding == encoding_avx)
            floor_slice_avx(c);
        else
            floor_slice_sse2(c);
        return;
    }
    for (int64_t done = 0; done < slice_samples; done += c.block) {
        if (c.moving) {
            float v = sweep_at(c.samples, fs);
            engine_set_parameter(c.e, param_drive, v);
            engine_set_parameter(c.e, param_tone, 100.0f - v);
            engine_set_parameter(c.e, param_heat, v);
        }
        size_t offset = (c.at++ % count) * block;
        if (c.kind == kind_plain)
            plain_process(c.e, &c.in[offset], &c.out[offset], c.block);
        else
            engine_process(c.e, &c.in[offset], &c.out[offset], c.block);
        c.samples += c.block;
        ++c.blocks_run;
        c.gliding += clipper_moving(c.e.clipper) || tone_moving(c.e.tone);
    }
}

static bench_case* find(std::vector<bench_case>& cases, bench_kind kind, int rate, bool moving, int block)
{
    for (bench_case& c : cases)
        if (c.kind == kind && c.rate == rate && (kind == kind_floor || (c.moving == moving && c.block == block)))
            return &c;
    return nullptr;
}

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 40;
    int encoding = cpu_best_encoding();
    if (argc > 2) {
        int asked = 0;
        while (asked < 3 && std::string(argv[2]) != encoding_options[asked])
            ++asked;
        if (asked > encoding) {
            std::fprintf(stderr, "engine_bench: %s is no encoding this processor runs (sse2, avx, avx2)\n", argv[2]);
            return 2;
        }
        encoding = asked;
    }
    unsigned saved = denormals_flush_begin();

    std::vector<bench_case> cases;
    for (int rate : rates) {
        cases.push_back(bench_case{kind_floor, rate, false, 256, {}, {}, {}, {}, 0, 0, 0, 0, 0.0});
        cases.push_back(bench_case{kind_silent, rate, false, silence_block, {}, {}, {}, {}, 0, 0, 0, 0, 0.0});
        for (int moving = 0; moving < 2; ++moving) {
            cases.push_back(bench_case{kind_plain, rate, moving != 0, 256, {}, {}, {}, {}, 0, 0, 0, 0, 0.0});
            for (int block : block_sizes)
                cases.push_back(bench_case{kind_engine, rate, moving != 0, block, {}, {}, {}, {}, 0, 0, 0, 0, 0.0});
        }
    }
    std::vector<slice_case> slices;
    for (bench_case& c : cases) {
        prepare(c, encoding);
        slices.push_back({"", [&c] { run_slice(c); }, (double)slice_samples, 0.0});
    }
    slice_cases_run(slices, rounds);
    for (size_t i = 0; i < cases.size(); ++i)
        cases[i].best_ns = slices[i].best_ns;
    denormals_flush_end(saved);

    std::printf("engine_bench: ns per host sample, fastest of %d slices of %lld samples each, %s encoding\n\n",
                rounds, (long long)slice_samples, encoding_names[cases[0].e.encoding]);
    std::printf("%-7s %-6s %8s %8s %8s %8s %8s | %9s %9s %9s %9s %8s\n", "rate", "block", "floor", "steady", "moving",
                "plain-st", "plain-mv", "mv/st", "st/floor", "st/plain", "mv/plain", "gliding");
    for (int rate : rates) {
        double floor = find(cases, kind_floor, rate, false, 0)->best_ns;
        double plain_steady = find(cases, kind_plain, rate, false, 256)->best_ns;
        double plain_moving = find(cases, kind_plain, rate, true, 256)->best_ns;
        for (int block : block_sizes) {
            bench_case* steady = find(cases, kind_engine, rate, false, block);
            bench_case* moving = find(cases, kind_engine, rate, true, block);
            std::printf("%-7d %-6d %8.1f %8.1f %8.1f %8.1f %8.1f | %9.3f %9.3f %9.3f %9.3f %8.2f\n", rate, block,
                        floor, steady->best_ns, moving->best_ns, plain_steady, plain_moving,
                        moving->best_ns / steady->best_ns, steady->best_ns / floor, steady->best_ns / plain_steady,
                        moving->best_ns / plain_moving, (double)moving->gliding / (double)moving->blocks_run);
        }
    }
    std::printf("\nblock 32 and block 1024 against block 256\n");
    std::printf("%-7s %10s %10s %12s %12s\n", "rate", "steady 32", "moving 32", "steady 1024", "moving 1024");
    for (int rate : rates) {
        double s256 = find(cases, kind_engine, rate, false, 256)->best_ns;
        double m256 = find(cases, kind_engine, rate, true, 256)->best_ns;
        std::printf("%-7d %10.3f %10.3f %12.3f %12.3f\n", rate, find(cases, kind_engine, rate, false, 32)->best_ns / s256,
                    find(cases, kind_engine, rate, true, 32)->best_ns / m256,
                    find(cases, kind_engine, rate, false, 1024)->best_ns / s256,
                    find(cases, kind_engine, rate, true, 1024)->best_ns / m256);
    }
    std::printf("\ngliding: the share of moving blocks after which a control was still gliding.\n");

    std::printf("\nsilence, block %d, against the steady loud block %d\n", silence_block, silence_block);
    std::printf("%-7s %10s %10s %8s %8s\n", "rate", "loud ns", "silent ns", "ratio", "resting");
    for (int rate : rates) {
        bench_case* silent = find(cases, kind_silent, rate, false, silence_block);
        double loud = find(cases, kind_engine, rate, false, silence_block)->best_ns;
        std::printf("%-7d %10.2f %10.3f %8.4f %8s\n", rate, loud, silent->best_ns, silent->best_ns / loud,
                    engine_resting(silent->e) ? "yes" : "no");
    }

    struct setting {
        const char* name;
        float values[param_count];
    };
    static const setting settings[] = {
        {"default", {50.0f, 50.0f, 50.0f, 100.0f, 100.0f, 0.0f}},
        {"drive/heat 100", {100.0f, 50.0f, 100.0f, 100.0f, 100.0f, 0.0f}},
        {"tone 0", {50.0f, 0.0f, 50.0f, 100.0f, 100.0f, 0.0f}},
        {"all 0", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"bypassed", {50.0f, 50.0f, 50.0f, 100.0f, 100.0f, 1.0f}},
    };
    saved = denormals_flush_begin();
    std::printf("\nsamples of silence until the engine rests after 1 s at -1 dBFS\n"
                "(blocks of %d; none: not within %d s)\n",
                silence_block, silence_limit_seconds);
    std::printf("%-16s", "setting");
    for (int rate : rates)
        std::printf(" %16d", rate);
    std::printf("\n");
    for (const setting& s : settings) {
        std::printf("%-16s", s.name);
        for (int rate : rates) {
            engine e;
            engine_start(e, (float)rate, s.values);
            e.encoding = encoding;
            int64_t took = samples_to_rest(e, (float)rate);
            if (took < 0)
                std::printf(" %16s", "none");
            else
                std::printf(" %9lld %5.2fs", (long long)took, (double)took / rate);
        }
        std::printf("\n");
    }
    denormals_flush_end(saved);
    return 0;
}
