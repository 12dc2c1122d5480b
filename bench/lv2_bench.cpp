// The LV2 plug-in's cost, loaded from its bundle as a host loads it, next to
// the bare engine at the same block sizes at 48 kHz, and the per-block work
// `run` adds around the engine (lock, port scan, MXCSR), timed alone with
// blocks of no samples: with still ports, and with Drive, Tone and Heat
// ports changed every block.  Timed in slices taking turns (slice_timer.h).
// usage: lv2_bench [rounds]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "denormals.h"
#include "engine_fixture.h"
#include "lv2_test_host.h"
#include "slice_timer.h"

static const int block_sizes[] = {32, 256, 1024};
static const int slice_samples = 16384;
static const int empty_blocks = 4096;

struct lv2_instance {
    lv2_test_module module;
    lv2_test_host host;
    LV2_Handle handle;
    float ports[param_count];
};

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 40;
    const float fs = 48000.0f;
    std::vector<float> in = plucked_signal((int)fs * 2, fs), out(in.size());

    lv2_instance p{};
    if (!lv2_test_module_load(&p.module)) {
        std::fprintf(stderr, "lv2_bench: the LV2 bundle cannot be loaded\n");
        return 1;
    }
    lv2_test_host_init(&p.host, lv2_test_with_map);
    const float ports[param_count] = {50.0f, 50.0f, 50.0f, 100.0f, 100.0f, 1.0f};
    std::copy(ports, ports + param_count, p.ports);
    p.handle = lv2_test_start(&p.host, &p.module, fs, nullptr, nullptr, p.ports);
    const LV2_Descriptor* d = p.module.descriptor;

    engine e;
    engine_start(e, fs);
    size_t engine_at = 0, lv2_at = 0;
    int64_t changes = 0;

    std::vector<slice_case> cases;
    for (int block : block_sizes) {
        size_t count = in.size() / (size_t)block;
        cases.push_back({"engine " + std::to_string(block),
                         [&, block, count] {
                             unsigned saved = flush_denormals_begin();
                             for (int done = 0; done < slice_samples; done += block) {
                                 size_t offset = (engine_at++ % count) * (size_t)block;
                                 engine_process(e, &in[offset], &out[offset], block);
                             }
                             flush_denormals_end(saved);
                         },
                         (double)slice_samples, 0.0});
        cases.push_back({"run " + std::to_string(block),
                         [&, block, count] {
                             for (int done = 0; done < slice_samples; done += block) {
                                 size_t offset = (lv2_at++ % count) * (size_t)block;
                                 d->connect_port(p.handle, 0, &in[offset]);
                                 d->connect_port(p.handle, 1, &out[offset]);
                                 d->run(p.handle, (uint32_t)block);
                             }
                         },
                         (double)slice_samples, 0.0});
    }
    cases.push_back({"run 0, still ports",
                     [&] {
                         for (int b = 0; b < empty_blocks; ++b)
                             d->run(p.handle, 0);
                     },
                     (double)empty_blocks, 0.0});
    cases.push_back({"run 0, three ports moving",
                     [&] {
                         for (int b = 0; b < empty_blocks; ++b) {
                             float v = (float)(changes++ % 100);
                             p.ports[param_drive] = v;
                             p.ports[param_tone] = 100.0f - v;
                             p.ports[param_heat] = v;
                             d->run(p.handle, 0);
                         }
                     },
                     (double)empty_blocks, 0.0});

    slice_cases_run(cases, rounds);

    std::printf("lv2_bench at 48 kHz: fastest of %d slices\n\n", rounds);
    std::printf("%-6s %18s %18s %10s\n", "block", "engine ns/sample", "run ns/sample", "run/engine");
    for (int block : block_sizes) {
        double eng = slice_case_ns(cases, "engine " + std::to_string(block));
        double run = slice_case_ns(cases, "run " + std::to_string(block));
        std::printf("%-6d %18.1f %18.1f %10.3f\n", block, eng, run, run / eng);
    }
    double block_256 = slice_case_ns(cases, "engine 256") * 256.0;
    std::printf("\nper-block work of run, against the engine's cost of a block of 256 (%.0f ns)\n", block_256);
    for (const char* name : {"run 0, still ports", "run 0, three ports moving"}) {
        double ns = slice_case_ns(cases, name);
        std::printf("  %-28s %8.1f ns  %7.3f %%\n", name, ns, 100.0 * ns / block_256);
    }

    d->cleanup(p.handle);
    lv2_test_module_unload(&p.module);
    return 0;
}
