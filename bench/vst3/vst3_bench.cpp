// The VST3 processor's cost under Wine, loaded from its bundle as a host
// loads it, next to the bare engine built into this program, at 48 kHz; and
// the per-block work `process` adds around the engine (MXCSR, lock, the two
// passes over the parameter changes), timed alone with blocks of no samples:
// without changes, and with Drive, Tone and Heat changed every block.
// Timed in slices taking turns (slice_timer.h).
// usage: vst3_bench [rounds]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "denormals.h"
#include "engine_fixture.h"
#include "slice_timer.h"
#include "vst3_test_changes.h"
#include "vst3_test_handler.h"
#include "vst3_test_processor.h"

static const int block_sizes[] = {32, 256, 1024};
static const int slice_samples = 16384;
static const int empty_blocks = 4096;

int main(int argc, char** argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 40;
    const float fs = 48000.0f;
    std::vector<float> in = plucked_signal((int)fs * 2, fs), out(in.size());

    vst3_test_module module = {};
    if (!vst3_test_module_load(module, bundle_module_path())) {
        std::fprintf(stderr, "vst3_bench: the VST3 module cannot be loaded\n");
        return 1;
    }
    test_unknown context;
    test_unknown_init(context);
    test_processor t = {};
    if (!test_processor_open(t, module.factory, &context.face)) {
        std::fprintf(stderr, "vst3_bench: no processor\n");
        return 1;
    }
    test_processor_start(t, fs);

    test_changes moving;
    test_changes_init(moving);
    const int swept[] = {param_drive, param_tone, param_heat};
    for (int index : swept)
        test_changes_add_queue(moving, param_table[index].vst3_id, {{0, 0.5}});

    engine e;
    engine_start(e, fs);
    size_t engine_at = 0, process_at = 0;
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
        cases.push_back({"process " + std::to_string(block),
                         [&, block, count] {
                             for (int done = 0; done < slice_samples; done += block) {
                                 size_t offset = (process_at++ % count) * (size_t)block;
                                 test_processor_run(t, &in[offset], &out[offset], block);
                             }
                         },
                         (double)slice_samples, 0.0});
    }
    cases.push_back({"process 0, no changes",
                     [&] {
                         for (int b = 0; b < empty_blocks; ++b)
                             test_processor_run(t, in.data(), out.data(), 0);
                     },
                     (double)empty_blocks, 0.0});
    cases.push_back({"process 0, three changes",
                     [&] {
                         for (int b = 0; b < empty_blocks; ++b) {
                             double v = (double)(changes++ % 100) * 0.01;
                             for (test_queue& q : moving.queues)
                                 q.points[0].value = v;
                             test_processor_run(t, in.data(), out.data(), 0, &moving.face);
                         }
                     },
                     (double)empty_blocks, 0.0});

    slice_cases_run(cases, rounds);

    std::printf("vst3_bench at 48 kHz, under Wine: fastest of %d slices\n\n", rounds);
    std::printf("%-6s %18s %18s %14s\n", "block", "engine ns/sample", "process ns/sample", "process/engine");
    for (int block : block_sizes) {
        double eng = slice_case_ns(cases, "engine " + std::to_string(block));
        double proc = slice_case_ns(cases, "process " + std::to_string(block));
        std::printf("%-6d %18.1f %18.1f %14.3f\n", block, eng, proc, proc / eng);
    }
    double block_256 = slice_case_ns(cases, "engine 256") * 256.0;
    std::printf("\nper-block work of process, against the engine's cost of a block of 256 (%.0f ns)\n", block_256);
    for (const char* name : {"process 0, no changes", "process 0, three changes"}) {
        double ns = slice_case_ns(cases, name);
        std::printf("  %-28s %8.1f ns  %7.3f %%\n", name, ns, 100.0 * ns / block_256);
    }

    test_processor_close(t);
    vst3_test_module_unload(module);
    return 0;
}
