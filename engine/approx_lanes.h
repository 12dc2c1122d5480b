// The approximations of approx_math.h on every lane of a vector (lanes.h).
// Each lane performs exactly the operations of the scalar function, in the
// same order, on the same operands and with the same constants, so every lane
// gives the scalar function's bits; branches become selects, which compute
// both sides.
#pragma once

#include "approx_math.h"
#include "lanes.h"

template <class V>
__attribute__((always_inline)) static inline V approx_rcp_lanes(V x)
{
    typedef typename lanes_of<V>::uints U;
    V r = (V)(0x7EF0E840u - (U)x);
    r = (r + r) - (x * r) * r;
    r = (r + r) - (x * r) * r;
    return r;
}

template <class V>
__attribute__((always_inline)) static inline V approx_pow2_lanes(V x)
{
    typedef typename lanes_of<V>::ints I;
    typedef typename lanes_of<V>::uints U;
    // Unsigned, so that a lane out of range (no number, or far below -126,
    // and cleared at the end) wraps instead of overflowing.
    U i = (U)lanes_truncate(x) - ((U)x >> 31);
    V fr = x - lanes_to_float((I)i);
    V s = (V)((i << 23) + 0x3F800000u);
    V p = ((0.07944154f * fr + 0.22741129f) * fr + 0.6931472f) * (fr * s) + s;
    return x < -126.0f ? V{} : p;
}

template <class V>
__attribute__((always_inline)) static inline V approx_log2_bracket_lanes(V x)
{
    typedef typename lanes_of<V>::ints I;
    typedef typename lanes_of<V>::uints U;
    V e = lanes_to_float((I)x >> 23);
    V m = (V)(((U)x & 0x7FFFFFu) | 0x3F800000u);
    V cubic = ((0.16404256f * m + -1.0988653f) * m + 3.148298f) * m;
    return cubic + (e + -129.21347f);
}

template <class V>
__attribute__((always_inline)) static inline V approx_ln_lanes(V x)
{
    return approx_log2_bracket_lanes(x) * 0.6931472f;
}

template <class V>
__attribute__((always_inline)) static inline V frac_turns_lanes(V x)
{
    typedef typename lanes_of<V>::ints I;
    typedef typename lanes_of<V>::uints U;
    I e = (I)(((U)x >> 23) & 0xFFu);
    I k = 150 - e;
    k = k < 0 ? 0 : k;
    k = k > 23 ? 23 : k;
    // 0xFFFFFFFF << k is -(2^k); 2^k comes exactly from the float 2^k.
    I power = lanes_truncate((V)((U)(k + 127) << 23));
    U mask = ((U)(e > 126) | 0x80000000u) & (U)(0 - power);
    V t = (V)((U)x & mask);
    U negative_fraction = (U)((I)((U)(x - t) & (U)x) >> 31);
    V c = (V)(negative_fraction & 0x3F800000u);
    return x - (t - c);
}

// approx_sin_turns from the fraction f = frac_turns(x).
template <class V>
__attribute__((always_inline)) static inline V sin_of_fraction_lanes(V f)
{
    typedef typename lanes_of<V>::uints U;
    V s = (f + f) + -1.0f;
    V a = lanes_abs(s);
    V y = lanes_abs((a + a) + -1.0f) * -1.5707964f + 1.5707964f;
    V p = (y * -0.11073982f + -0.05738534f) * (y * y) + y;
    // p where s is negative (or -0), else -p: a flip of the sign bit.
    return (V)((U)p ^ (~(U)s & 0x80000000u));
}

template <class V>
__attribute__((always_inline)) static inline V approx_sin_turns_lanes(V x)
{
    return sin_of_fraction_lanes(frac_turns_lanes(x));
}

template <class V>
__attribute__((always_inline)) static inline V approx_tan_turns_lanes(V x)
{
    // The callers' arguments lie in [0, 0.25), where frac_turns gives x
    // itself (x - (0 - 0)), for x and for x + 0.25 alike.
    V x_quarter = x + 0.25f;
    if (lanes_all((x >= 0.0f) & (x_quarter < 1.0f)))
        return sin_of_fraction_lanes(x) * approx_rcp_lanes(sin_of_fraction_lanes(x_quarter));
    return approx_sin_turns_lanes(x) * approx_rcp_lanes(approx_sin_turns_lanes(x_quarter));
}

template <class V>
__attribute__((always_inline)) static inline V approx_sqrt_lanes(V x)
{
    typedef typename lanes_of<V>::uints U;
    U X = (U)x;
    U k = (X >> 29) & 3u;
    U k0 = (U)(k == 0u), k3 = (U)(k == 3u);
    U add = (k0 & 0x20000000u) | (k3 & 0xE0000000u);
    U back = (k0 & 0x10000000u) | (k3 & 0xF0000000u);
    U Xs = X + add;
    V xs = (V)Xs;
    V h = (V)(0x7EF0E840u - Xs);
    h = (h + h) - (xs * h) * h;
    h = ((h + h) - (xs * h) * h) * 0.5f;
    V y = lanes_abs((V)(((Xs + 0xC07D5ED9u) >> 1) + 0x3F7D8FC7u));
    y = (0.5f - (h * y) * y) * y + y;
    y = (0.5f - (h * y) * y) * y + y;
    return (V)((U)y - back);
}

template <class V>
__attribute__((always_inline)) static inline V approx_omega3_lanes(V x)
{
    V cubic = ((-0.0013142931f * x + 0.047759313f) * x + 0.36319527f) * x + 0.63131833f;
    auto small = x < 8.0f;
    // The planned arguments rarely reach 8: then only the cubic is needed.
    V w = cubic;
    if (!lanes_all(small))
        w = small ? cubic : approx_log2_bracket_lanes(x) * -0.6931472f + x;
    return x < -3.3414595f ? V{} : w;
}

template <class V>
__attribute__((always_inline)) static inline V approx_omega4_lanes(V x)
{
    V y = approx_omega3_lanes(x);
    V z = approx_pow2_lanes((x - y) * 1.442695f);
    V w = y - approx_rcp_lanes(y + 1.0f) * (y - z);
    return x >= 1e9f ? x : w;
}
