// Flush-to-zero and denormals-are-zero for the length of an audio callback.
// Only these two bits of the control register (the same register on Windows
// and Linux on x86-64) are ours: the rest, the exception flags the engine may
// raise included, stay as the host will find them.
#pragma once

#include <xmmintrin.h>

enum : unsigned {
    mxcsr_denormals_are_zero = 1u << 6,
    mxcsr_flush_to_zero = 1u << 15,
    mxcsr_denormal_bits = mxcsr_denormals_are_zero | mxcsr_flush_to_zero
};

// Sets both bits and returns what they were before.
static inline unsigned denormals_flush_begin()
{
    unsigned csr = _mm_getcsr();
    _mm_setcsr(csr | mxcsr_denormal_bits);
    return csr & mxcsr_denormal_bits;
}

// Puts the two bits back, each on its own, leaving every other bit as it is now.
static inline void denormals_flush_end(unsigned saved_bits)
{
    _mm_setcsr((_mm_getcsr() & ~mxcsr_denormal_bits) | saved_bits);
}
