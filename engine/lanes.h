// Consecutive samples' values side by side, one per lane of a vector
// register: four lanes (f4) in every build, eight (f8) in the build of the
// engine's loops for processors with AVX2 (engine_avx2.cpp).  The lane code
// is written once for both widths with the compiler's vector operators, which
// act lane by lane with the scalar operation (float to float, int to int); a
// scalar operand stands for every lane.  What the operators cannot say is
// here, once per width.  A comparison gives a lane mask of all ones or all
// zeros; mask ? a : b picks per lane.
#pragma once

#include <cstdint>
#include <cstring>
#include <immintrin.h>

// The intrinsics' __m128 and __m256, without the leave to alias other types
// that they carry and that a template argument would drop.
typedef float f4 __attribute__((vector_size(16)));
typedef int32_t i4 __attribute__((vector_size(16)));
typedef uint32_t u4 __attribute__((vector_size(16)));
#ifdef __AVX2__
typedef float f8 __attribute__((vector_size(32)));
typedef int32_t i8 __attribute__((vector_size(32)));
typedef uint32_t u8 __attribute__((vector_size(32)));
#endif

template <class V>
struct lanes_of;

template <>
struct lanes_of<f4> {
    enum { count = 4 };
    typedef i4 ints;
    typedef u4 uints;
};

#ifdef __AVX2__
template <>
struct lanes_of<f8> {
    enum { count = 8 };
    typedef i8 ints;
    typedef u8 uints;
};
#endif

template <class V>
__attribute__((always_inline)) static inline V lanes_broadcast(float x)
{
    V v;
    for (int l = 0; l < lanes_of<V>::count; ++l)
        v[l] = x;
    return v;
}

template <class V>
__attribute__((always_inline)) static inline void lanes_store(float* to, V v)
{
    std::memcpy(to, &v, sizeof v);
}

// The sign bit cleared.
template <class V>
__attribute__((always_inline)) static inline V lanes_abs(V a)
{
    return (V)((typename lanes_of<V>::uints)a & 0x7FFFFFFFu);
}

// min_of(a, b) lane by lane: b where b < a, else a.
template <class V>
__attribute__((always_inline)) static inline V lanes_min_of(V a, float b)
{
    V bv = lanes_broadcast<V>(b);
    return bv < a ? bv : a;
}

// Truncation toward zero with the processor's rule for NaN and overflow, as
// truncate_to_int; and the conversion back, rounded to nearest.
static inline i4 lanes_truncate(f4 x)
{
    return (i4)_mm_cvttps_epi32(x);
}

static inline f4 lanes_to_float(i4 i)
{
    return _mm_cvtepi32_ps((__m128i)i);
}

// Whether a comparison held in every lane, in none.
static inline bool lanes_all(i4 mask)
{
    return _mm_movemask_ps((f4)mask) == 0xF;
}

static inline bool lanes_none(i4 mask)
{
    return _mm_movemask_ps((f4)mask) == 0;
}

// Each lane gets the value of the lane below; lane 0 gets `first`.
static inline f4 lanes_shift_in(f4 v, float first)
{
    return _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4)), _mm_set_ss(first));
}

// (float)((double)x * c) per lane: a product taken wide, rounded once.
static inline f4 lanes_wide_product(f4 x, double c)
{
    __m128d wide = _mm_set1_pd(c);
    return _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(x), wide)),
                         _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(x, x)), wide)));
}

// The lanes from quarters: quarter q holds samples 4q to 4q + 3, and
// quarters[q * stride] is quarter q.
static inline void lanes_from_quarters(f4& v, const f4* quarters, int)
{
    v = quarters[0];
}

#ifdef __AVX2__
static inline i8 lanes_truncate(f8 x)
{
    return (i8)_mm256_cvttps_epi32(x);
}

static inline f8 lanes_to_float(i8 i)
{
    return _mm256_cvtepi32_ps((__m256i)i);
}

static inline bool lanes_all(i8 mask)
{
    return _mm256_movemask_ps((f8)mask) == 0xFF;
}

static inline bool lanes_none(i8 mask)
{
    return _mm256_movemask_ps((f8)mask) == 0;
}

static inline f8 lanes_shift_in(f8 v, float first)
{
    f8 up = _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6));
    return _mm256_blend_ps(up, _mm256_set1_ps(first), 1);
}

static inline f8 lanes_wide_product(f8 x, double c)
{
    __m256d wide = _mm256_set1_pd(c);
    __m128 lo = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(x)), wide));
    __m128 hi = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(x, 1)), wide));
    return _mm256_set_m128(hi, lo);
}

static inline void lanes_from_quarters(f8& v, const f4* quarters, int stride)
{
    v = _mm256_set_m128(quarters[stride], quarters[0]);
}
#endif
