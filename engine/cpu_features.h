// What the processor offers beyond the SSE2 every x86-64 has.
#pragma once

#include <cpuid.h>

// Whether AVX instructions run: the processor has them and the system saves
// their registers on a switch of threads.  The engine then takes a build of
// its loops in AVX's three-operand encoding: the same operations on the same
// 128-bit registers, so the same bits, with fewer register copies.
static inline bool cpu_runs_avx()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const unsigned osxsave = 1u << 27, avx = 1u << 28;
    if ((c & osxsave) == 0 || (c & avx) == 0)
        return false;
    unsigned lo, hi;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    // The system saves the SSE and the AVX state.
    return (lo & 6u) == 6u;
}
