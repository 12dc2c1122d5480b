// Silence at rest.  Once the input has been digital silence long enough, a
// zero sample may leave every bit of the engine as it found it: the state is
// a fixed point of the zero-input step, and every further zero sample gives
// the same output.  engine_process then writes that output instead of
// running the stages, and picks up from the unchanged state at the first
// sample that is not +0.0.  The test is exact, made on the bits of the whole
// state, so nothing is approximated: a state that keeps changing, however
// little, is processed as always.
#pragma once

#include <cstdint>
#include <cstring>
#include <emmintrin.h>

// Room for the engine's state: every byte of it before the rest record (the
// filters, resamplers, stages, smoothers, controls and settings).  engine.h
// checks that it fits.
enum { engine_state_room = 1024 };

struct engine_rest {
    // The state at the end of the last block that ended in silence; while
    // resting, the fixed point itself.
    unsigned char state[engine_state_room];
    // What a zero sample gives at the fixed point.
    float output;
    // The rounding and flush-to-zero bits the fixed point was found under:
    // under other ones the zero step may no longer leave it unchanged.
    uint32_t csr;
    bool resting;
    // The last block that ended in silence left the state as the one before
    // it had: worth a sample-by-sample test at the next zero sample.
    bool repeated;
    // The state kept above was tested and is no fixed point.
    bool refuted;
};

// Rounding control, flush-to-zero and denormals-are-zero.
static const uint32_t rest_csr_bits = 0xE040u;

static inline uint32_t rest_csr_now()
{
    return _mm_getcsr() & rest_csr_bits;
}

// Bit for bit, so that -0.0 differs from +0.0 and a NaN equals only its own
// pattern.  The engine library calls no library function (not memcmp).
static inline bool rest_bytes_equal(const unsigned char* a, const unsigned char* b, size_t n)
{
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128((const __m128i*)(a + i));
        __m128i y = _mm_loadu_si128((const __m128i*)(b + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) != 0xFFFF)
            return false;
    }
    for (; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

static inline void rest_bytes_copy(unsigned char* to, const unsigned char* from, size_t n)
{
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
        _mm_storeu_si128((__m128i*)(to + i), _mm_loadu_si128((const __m128i*)(from + i)));
    for (; i < n; ++i)
        to[i] = from[i];
}

// How many samples from the start are +0.0, bit for bit: the fixed point is
// tested on +0.0 alone, so every other sample (-0.0, and what
// engine_input_sample hears as silence) is processed.
static inline int32_t rest_silent_samples(const float* in, int32_t n)
{
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i v = _mm_loadu_si128((const __m128i*)(in + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) != 0xFFFF)
            break;
    }
    uint32_t bits;
    for (; i < n; ++i) {
        std::memcpy(&bits, &in[i], sizeof bits);
        if (bits != 0)
            break;
    }
    return i;
}
