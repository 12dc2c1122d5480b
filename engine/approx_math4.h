// The approximations of approx_math.h on four lanes at once.  Each lane
// performs exactly the operations of the scalar function, in the same order
// and with the same constants, so every lane gives the scalar function's
// bits; branches become selects, which compute both sides.
#pragma once

#include "approx_math.h"

typedef __m128 f4;
typedef __m128i i4;

static inline f4 f4_set(float v) { return _mm_set1_ps(v); }
static inline f4 f4_add(f4 a, f4 b) { return _mm_add_ps(a, b); }
static inline f4 f4_sub(f4 a, f4 b) { return _mm_sub_ps(a, b); }
static inline f4 f4_mul(f4 a, f4 b) { return _mm_mul_ps(a, b); }
static inline f4 f4_neg(f4 a) { return _mm_xor_ps(a, _mm_castsi128_ps(_mm_set1_epi32((int)0x80000000u))); }
static inline f4 f4_abs(f4 a) { return _mm_and_ps(a, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))); }
static inline f4 f4_of_bits(i4 b) { return _mm_castsi128_ps(b); }
static inline i4 bits4_of(f4 a) { return _mm_castps_si128(a); }

// a where mask is set, else b.
static inline f4 f4_select(f4 mask, f4 a, f4 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// min_of(a, b) lane by lane: b where b < a, else a.
static inline f4 f4_min_of(f4 a, f4 b)
{
    // MINPS returns its first operand only where that operand is strictly less, and the second
    // operand otherwise, NaN and equal lanes included. Passing b first yields exactly b where b <
    // a, else a.
    return _mm_min_ps(b, a);
}

static inline f4 approx_rcp4(f4 x)
{
    // The first guess comes from an integer subtraction on the float bits. Each step r = 2r -
    // x·r·r is a Newton iteration for 1/x.
    f4 r = f4_of_bits(_mm_sub_epi32(_mm_set1_epi32(0x7EF0E840), bits4_of(x)));
    r = f4_sub(f4_add(r, r), f4_mul(f4_mul(x, r), r));
    r = f4_sub(f4_add(r, r), f4_mul(f4_mul(x, r), r));
    return r;
}

static inline f4 approx_pow2_4(f4 x)
{
    // Truncation goes toward zero, and subtracting the sign bit lowers negative lanes by one. For
    // x = -2.5 this gives i = -3 and fr = 0.5, while for x = -3 it gives i = -4 and fr = 1.
    i4 i = _mm_sub_epi32(_mm_cvttps_epi32(x), _mm_srli_epi32(bits4_of(x), 31));
    f4 fr = f4_sub(x, _mm_cvtepi32_ps(i));
    // Shifting i into the exponent field and adding the bits of 1.0 builds 2^i directly while i
    // stays in the normal exponent range.
    f4 s = f4_of_bits(_mm_add_epi32(_mm_slli_epi32(i, 23), _mm_set1_epi32(0x3F800000)));
    f4 p = f4_add(f4_mul(f4_add(f4_mul(f4_add(f4_mul(f4_set(0.07944154f), fr), f4_set(0.22741129f)), fr),
                                f4_set(0.6931472f)),
                         f4_mul(fr, s)),
                  s);
    return _mm_andnot_ps(_mm_cmplt_ps(x, f4_set(-126.0f)), p);
}

static inline f4 approx_log2_bracket4(f4 x)
{
    i4 xb = bits4_of(x);
    // The arithmetic shift brings down the biased exponent. Putting the mantissa into the bits of
    // 1.0 gives m in [1, 2).
    f4 e = _mm_cvtepi32_ps(_mm_srai_epi32(xb, 23));
    f4 m = f4_of_bits(_mm_or_si128(_mm_and_si128(xb, _mm_set1_epi32(0x7FFFFF)), _mm_set1_epi32(0x3F800000)));
    f4 cubic = f4_mul(f4_add(f4_mul(f4_add(f4_mul(f4_set(0.16404256f), m), f4_set(-1.0988653f)), m), f4_set(3.148298f)), m);
    return f4_add(cubic, f4_add(e, f4_set(-129.21347f)));
}

static inline f4 approx_ln4(f4 x)
{
    return f4_mul(approx_log2_bracket4(x), f4_set(0.6931472f));
}

static inline f4 frac_turns4(f4 x)
{
    i4 xb = bits4_of(x);
    i4 e = _mm_and_si128(_mm_srli_epi32(xb, 23), _mm_set1_epi32(0xFF));
    i4 k = _mm_sub_epi32(_mm_set1_epi32(150), e);
    // k = 150 - e, clamped to 0..23, counts the mantissa bits below the binary point. For example,
    // x = 2.75 has e = 128, so k = 22.
    k = _mm_andnot_si128(_mm_cmplt_epi32(k, _mm_setzero_si128()), k);
    i4 over = _mm_cmpgt_epi32(k, _mm_set1_epi32(23));
    k = _mm_or_si128(_mm_and_si128(over, _mm_set1_epi32(23)), _mm_andnot_si128(over, k));
    // 0xFFFFFFFF << k is -(2^k); 2^k comes exactly from the float 2^k.
    i4 power = _mm_cvttps_epi32(f4_of_bits(_mm_slli_epi32(_mm_add_epi32(k, _mm_set1_epi32(127)), 23)));
    i4 shifted = _mm_sub_epi32(_mm_setzero_si128(), power);
    // Lanes with e <= 126 keep only the sign bit, so t is ±0. Larger lanes keep their bits above
    // k, so t is x truncated toward zero.
    i4 big = _mm_cmpgt_epi32(e, _mm_set1_epi32(126));
    i4 mask = _mm_and_si128(_mm_or_si128(big, _mm_set1_epi32((int)0x80000000u)), shifted);
    f4 t = f4_of_bits(_mm_and_si128(xb, mask));
    // A lane where both x - t and x are negative gets c = 1.0. For example, x = -2.25 gives t =
    // -2, a remainder of -0.25, and a result of 0.75, which lies in [0, 1).
    i4 negative_fraction = _mm_srai_epi32(_mm_and_si128(bits4_of(f4_sub(x, t)), xb), 31);
    f4 c = _mm_and_ps(f4_of_bits(negative_fraction), f4_set(1.0f));
    return f4_sub(x, f4_sub(t, c));
}

// approx_sin_turns4 from the fraction f = frac_turns4(x).
static inline f4 sin_of_fraction4(f4 f)
{
    f4 s = f4_add(f4_add(f, f), f4_set(-1.0f));
    f4 a = f4_abs(s);
    f4 y = f4_add(f4_mul(f4_abs(f4_add(f4_add(a, a), f4_set(-1.0f))), f4_set(-1.5707964f)), f4_set(1.5707964f));
    f4 p = f4_add(f4_mul(f4_add(f4_mul(y, f4_set(-0.11073982f)), f4_set(-0.05738534f)), f4_mul(y, y)), y);
    // Where the sign bit of s is clear, the sign of p is flipped.
    i4 flip = _mm_andnot_si128(bits4_of(s), _mm_set1_epi32((int)0x80000000u));
    return f4_of_bits(_mm_xor_si128(bits4_of(p), flip));
}

static inline f4 approx_sin_turns4(f4 x)
{
    return sin_of_fraction4(frac_turns4(x));
}

static inline f4 approx_tan_turns4(f4 x)
{
    // The callers' arguments lie in [0, 0.25), where frac_turns gives x
    // itself (x - (0 - 0)), for x and for x + 0.25 alike.
    f4 x_quarter = f4_add(x, f4_set(0.25f));
    f4 in_first_turn = _mm_and_ps(_mm_cmpge_ps(x, _mm_setzero_ps()), _mm_cmplt_ps(x_quarter, f4_set(1.0f)));
    // The cheaper form is taken only when all four lanes pass; otherwise every lane goes through
    // frac_turns4.
    if (_mm_movemask_ps(in_first_turn) == 0xF)
        return f4_mul(sin_of_fraction4(x), approx_rcp4(sin_of_fraction4(x_quarter)));
    return f4_mul(approx_sin_turns4(x), approx_rcp4(approx_sin_turns4(x_quarter)));
}

static inline f4 approx_sqrt4(f4 x)
{
    i4 X = bits4_of(x);
    i4 k = _mm_and_si128(_mm_srli_epi32(X, 29), _mm_set1_epi32(3));
    // k is the top two exponent bits. Lanes with k of 0 or 3 are moved 64 exponent steps toward
    // the middle of the range, and 32 steps are taken off the result's bits at the end.
    i4 k0 = _mm_cmpeq_epi32(k, _mm_setzero_si128());
    i4 k3 = _mm_cmpeq_epi32(k, _mm_set1_epi32(3));
    i4 add = _mm_or_si128(_mm_and_si128(k0, _mm_set1_epi32(0x20000000)), _mm_and_si128(k3, _mm_set1_epi32((int)0xE0000000u)));
    i4 back = _mm_or_si128(_mm_and_si128(k0, _mm_set1_epi32(0x10000000)), _mm_and_si128(k3, _mm_set1_epi32((int)0xF0000000u)));
    i4 Xs = _mm_add_epi32(X, add);
    f4 xs = f4_of_bits(Xs);
    f4 h = f4_of_bits(_mm_sub_epi32(_mm_set1_epi32(0x7EF0E840), Xs));
    h = f4_sub(f4_add(h, h), f4_mul(f4_mul(xs, h), h));
    // h ends as roughly half of 1/xs. The updates y += (0.5 - h·y·y)·y stand still where y·y = xs,
    // so y refines toward sqrt(xs).
    h = f4_mul(f4_sub(f4_add(h, h), f4_mul(f4_mul(xs, h), h)), f4_set(0.5f));
    i4 guess = _mm_add_epi32(_mm_srli_epi32(_mm_add_epi32(Xs, _mm_set1_epi32((int)0xC07D5ED9u)), 1), _mm_set1_epi32(0x3F7D8FC7));
    f4 y = f4_abs(f4_of_bits(guess));
    y = f4_add(f4_mul(f4_sub(f4_set(0.5f), f4_mul(f4_mul(h, y), y)), y), y);
    y = f4_add(f4_mul(f4_sub(f4_set(0.5f), f4_mul(f4_mul(h, y), y)), y), y);
    return f4_of_bits(_mm_sub_epi32(bits4_of(y), back));
}

static inline f4 approx_omega3_4(f4 x)
{
    f4 cubic = f4_add(
        f4_mul(f4_add(f4_mul(f4_add(f4_mul(f4_set(-0.0013142931f), x), f4_set(0.047759313f)), x), f4_set(0.36319527f)), x),
        f4_set(0.63131833f));
    f4 large = f4_add(f4_mul(approx_log2_bracket4(x), f4_set(-0.6931472f)), x);
    // Both branches are computed on every lane, and the select keeps the cubic below 8 and the log
    // form from 8 up.
    f4 w = f4_select(_mm_cmplt_ps(x, f4_set(8.0f)), cubic, large);
    return _mm_andnot_ps(_mm_cmplt_ps(x, f4_set(-3.3414595f)), w);
}

static inline f4 approx_omega4_4(f4 x)
{
    f4 y = approx_omega3_4(x);
    f4 z = approx_pow2_4(f4_mul(f4_sub(x, y), f4_set(1.442695f)));
    f4 w = f4_sub(y, f4_mul(approx_rcp4(f4_add(y, f4_set(1.0f))), f4_sub(y, z)));
    return f4_select(_mm_cmpge_ps(x, f4_set(1e9f)), x, w);
}
