// The engine's block loop for processors with AVX2 (this file alone is
// compiled with -mavx2): the gliding coefficients are planned eight samples
// at a time.  engine_process takes it only where cpu_features.h finds AVX2.
#include "engine_runs.h"

namespace {

struct avx2_encoding {
    typedef f8 lanes;
    // Not inlined, as in engine.cpp.
    template <bool clip_moves, bool tone_moves, bool waves, bool host>
    __attribute__((noinline)) static void run(engine& e, coefficient_slots<lanes_of<lanes>::count>& slots, float* os,
                                                 int32_t count, const float* in, float* out)
    {
        oversampled_steps<lanes, clip_moves, tone_moves, waves, host>(e, slots, os, count, in, out);
    }
};

}  // namespace

void engine_process_avx2(engine& e, const float* in, float* out, int32_t n)
{
    process_runs<avx2_encoding>(e, in, out, n);
}
