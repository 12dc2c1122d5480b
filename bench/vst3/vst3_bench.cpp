// The VST3 processor's cost, loaded from its bundle as a host loads it (the
// Windows module under Wine, the Linux module natively), next to the bare
// engine built into this program, at 48 kHz; and
// the per-block work `process` adds around the engine (MXCSR, lock, the two
// passes over the parameter changes), timed alone with blocks of no samples:
// without changes, and with Drive, Tone and Heat changed every block.
// Timed in slices taking turns (slice_timer.h).
// usage: vst3_bench [rounds]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine_fixture.h"
#include "format_overhead.h"
#include "vst3_test_changes.h"
#include "vst3_test_handler.h"
#include "vst3_test_processor.h"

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
    // The changes go to a processor of their own: the one timed against the
    // engine keeps the engine's values, never gliding.
    test_processor t = {}, changed = {};
    if (!test_processor_open(t, module.factory, &context.face) ||
        !test_processor_open(changed, module.factory, &context.face)) {
        std::fprintf(stderr, "vst3_bench: no processor\n");
        return 1;
    }
    test_processor_start(t, fs);
    test_processor_start(changed, fs);

    test_changes moving;
    test_changes_init(moving);
    const int swept[] = {param_drive, param_tone, param_heat};
    for (int index : swept)
        test_changes_add_queue(moving, param_table[index].vst3_id, {{0, 0.5}});

    engine e;
    engine_start(e, fs);
    size_t engine_at = 0, process_at = 0;
    int64_t changes = 0;

    static const char* const empty_cases[2] = {"process 0, no changes", "process 0, three changes"};
    std::vector<slice_case> cases;
    for (int block : format_block_sizes) {
        size_t count = in.size() / (size_t)block;
        cases.push_back(format_engine_case(e, in, out, block, engine_at));
        cases.push_back({"process " + std::to_string(block),
                         [&, block, count] {
                             for (int done = 0; done < format_slice_samples; done += block) {
                                 size_t offset = (process_at++ % count) * (size_t)block;
                                 test_processor_run(t, &in[offset], &out[offset], block);
                             }
                         },
                         (double)format_slice_samples, 0.0});
    }
    cases.push_back({empty_cases[0],
                     [&] {
                         for (int b = 0; b < format_empty_blocks; ++b)
                             test_processor_run(t, in.data(), out.data(), 0);
                     },
                     (double)format_empty_blocks, 0.0});
    cases.push_back({empty_cases[1],
                     [&] {
                         for (int b = 0; b < format_empty_blocks; ++b) {
                             double v = (double)(changes++ % 100) * 0.01;
                             for (test_queue& q : moving.queues)
                                 q.points[0].value = v;
                             test_processor_run(changed, in.data(), out.data(), 0, &moving.face);
                         }
                     },
                     (double)format_empty_blocks, 0.0});

    slice_cases_run(cases, rounds);

#if defined(_WIN32)
    const char* module_kind = "the Windows module under Wine";
#else
    const char* module_kind = "the Linux module";
#endif
    std::printf("vst3_bench at 48 kHz, %s: fastest of %d slices\n\n", module_kind, rounds);
    format_overhead_report(cases, "process", empty_cases);

    test_processor_close(changed);
    test_processor_close(t);
    vst3_test_module_unload(module);
    return 0;
}
