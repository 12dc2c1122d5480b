// The LV2 plug-in's cost, loaded from its bundle as a host loads it, next to
// the bare engine at the same block sizes at 48 kHz, and the per-block work
// `run` adds around the engine (lock, port scan, MXCSR), timed alone with
// blocks of no samples: with still ports, and with Drive, Tone and Heat
// ports changed every block.  Timed in slices taking turns (slice_timer.h).
// usage: lv2_bench [rounds]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine_fixture.h"
#include "format_overhead.h"
#include "lv2_test_host.h"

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

    static const char* const empty_cases[2] = {"run 0, still ports", "run 0, three ports moving"};
    std::vector<slice_case> cases;
    for (int block : format_block_sizes) {
        size_t count = in.size() / (size_t)block;
        cases.push_back(format_engine_case(e, in, out, block, engine_at));
        cases.push_back({"run " + std::to_string(block),
                         [&, block, count] {
                             for (int done = 0; done < format_slice_samples; done += block) {
                                 size_t offset = (lv2_at++ % count) * (size_t)block;
                                 d->connect_port(p.handle, 0, &in[offset]);
                                 d->connect_port(p.handle, 1, &out[offset]);
                                 d->run(p.handle, (uint32_t)block);
                             }
                         },
                         (double)format_slice_samples, 0.0});
    }
    cases.push_back({empty_cases[0],
                     [&] {
                         for (int b = 0; b < format_empty_blocks; ++b)
                             d->run(p.handle, 0);
                     },
                     (double)format_empty_blocks, 0.0});
    cases.push_back({empty_cases[1],
                     [&] {
                         for (int b = 0; b < format_empty_blocks; ++b) {
                             float v = (float)(changes++ % 100);
                             p.ports[param_drive] = v;
                             p.ports[param_tone] = 100.0f - v;
                             p.ports[param_heat] = v;
                             d->run(p.handle, 0);
                         }
                     },
                     (double)format_empty_blocks, 0.0});

    slice_cases_run(cases, rounds);

    std::printf("lv2_bench at 48 kHz: fastest of %d slices\n\n", rounds);
    format_overhead_report(cases, "run", empty_cases);

    d->cleanup(p.handle);
    lv2_test_module_unload(&p.module);
    return 0;
}
