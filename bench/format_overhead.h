// What the two format benches share: the bare engine, timed at the same
// block sizes as the format's own call around it, and the report that reads
// the call against the engine.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "denormal_scope.h"
#include "engine.h"
#include "slice_timer.h"

static const int format_block_sizes[] = {32, 256, 1024};
// Host samples per slice: a few milliseconds of work.
static const int format_slice_samples = 16384;
// Blocks of no samples per slice, for the call's own per-block work.
static const int format_empty_blocks = 4096;

// "engine <block>": the engine on the blocks of in, one after another; `at`
// counts the blocks taken.
static inline slice_case format_engine_case(engine& e, const std::vector<float>& in, std::vector<float>& out,
                                            int block, size_t& at)
{
    size_t count = in.size() / (size_t)block;
    return {"engine " + std::to_string(block),
            [&e, &in, &out, &at, block, count] {
                unsigned saved = denormals_flush_begin();
                for (int done = 0; done < format_slice_samples; done += block) {
                    size_t offset = (at++ % count) * (size_t)block;
                    engine_process(e, &in[offset], &out[offset], block);
                }
                denormals_flush_end(saved);
            },
            (double)format_slice_samples, 0.0};
}

// The call's cases are "<call> <block>" for each block size, and the two
// named in empty_cases for blocks of no samples.
static inline void format_overhead_report(const std::vector<slice_case>& cases, const char* call,
                                          const char* const (&empty_cases)[2])
{
    std::string per_sample = std::string(call) + " ns/sample", ratio = std::string(call) + "/engine";
    std::printf("%-6s %18s %18s %14s\n", "block", "engine ns/sample", per_sample.c_str(), ratio.c_str());
    for (int block : format_block_sizes) {
        double eng = slice_case_ns(cases, "engine " + std::to_string(block));
        double own = slice_case_ns(cases, std::string(call) + " " + std::to_string(block));
        std::printf("%-6d %18.1f %18.1f %14.3f\n", block, eng, own, own / eng);
    }
    double block_256 = slice_case_ns(cases, "engine 256") * 256.0;
    std::printf("\nper-block work of %s, against the engine's cost of a block of 256 (%.0f ns)\n", call, block_256);
    for (const char* name : empty_cases) {
        double ns = slice_case_ns(cases, name);
        std::printf("  %-28s %8.1f ns  %7.3f %%\n", name, ns, 100.0 * ns / block_256);
    }
}
