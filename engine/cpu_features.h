// What the processor offers beyond the SSE2 every x86-64 has, and the
// encoding of the engine's loops that it runs best.  Each encoding performs
// the same operations on every sample, so all give the same bits.
#pragma once

#include <cpuid.h>

enum cpu_encoding {
    encoding_sse2,
    // AVX's three-operand encoding of the same 128-bit operations: fewer
    // register copies.
    encoding_avx,
    // AVX2: the gliding coefficients are planned on eight lanes, not four.
    encoding_avx2
};

// Whether the system saves the AVX registers on a switch of threads: a
// processor may have AVX that the system leaves off.
static inline bool cpu_system_saves_avx()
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

static inline cpu_encoding cpu_best_encoding()
{
    if (!cpu_system_saves_avx())
        return encoding_sse2;
    unsigned a, b, c, d;
    const unsigned avx2 = 1u << 5;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & avx2) != 0)
        return encoding_avx2;
    return encoding_avx;
}
