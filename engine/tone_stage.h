// The tone stage: a passive network of two equal capacitances around a 20 k
// potentiometer, driving an amplifier whose gain follows the same split.
#pragma once

#include "param_smoother.h"

// The network's parts: a 20 k pot, two 220 nF capacitors, 220, 1000 and
// 10000 ohms; the amplifier's gain range is set by 1000 ohms against the
// pot's second half.
static const float pot_ohms = 20000.0f;
static const float inv_220 = 0.0045454544f;
static const float inv_1000 = 0.001f;
static const float inv_1000_plus_inv_10000 = 0.0011f;
static const float amp_gain_range = 1000.0f;
static const float capacitance = 2.2e-7f;

// What the per-sample solve reads, for W consecutive samples, one lane each.
template <int W>
struct tone_coeffs {
    float kt[W], k1[W], k2[W], k3[W], k4[W], k5[W], k6[W], k7[W], k8[W], k9[W];
    float gout_a[W], gout_b[W];
    // Not read by the solve; what the stage keeps of the last planned sample.
    float ga[W], gsum[W], gin[W], fp[W], a[W];
};

struct tone_state {
    float s0, s1, s2, s3;
};

struct tone_stage {
    smoother_settings smoothing;

    float tone_position, tone_target;  // 0.001 to 0.999

    float fs, inv_fs, fs_limit;
    float Ct;

    float ga, gsum, gout_a, gout_b, gin, fp, kt;

    float a, k1, k2, k3, k4, k5, k6, k7, k8, k9;
    // a and k1 to k9 follow from the position-dependent values and stay
    // valid until those move.
    bool coeffs_settled;

    float s0, s1, s2, s3;
};

void tone_init(tone_stage& t);
void tone_set_sample_rate(tone_stage& t, float fo);
void tone_reset(tone_stage& t);
void tone_update_controls(tone_stage& t, bool force);
// The per-sample coefficients a, k1 to k9.
void tone_update_coeffs(tone_stage& t);
// One sample, with the coefficients brought up to date first.
float tone_process(tone_stage& t, float v);

static inline bool tone_moving(const tone_stage& t)
{
    return t.tone_position != t.tone_target || !t.coeffs_settled;
}

// After the last planned group (tone_plan.h): the stage's values become those of lane l.
template <int W>
static inline void tone_adopt_lane(tone_stage& t, const tone_coeffs<W>& c, int l)
{
    t.ga = c.ga[l];
    t.gsum = c.gsum[l];
    t.gin = c.gin[l];
    t.fp = c.fp[l];
    t.a = c.a[l];
    t.gout_a = c.gout_a[l];
    t.gout_b = c.gout_b[l];
    t.kt = c.kt[l];
    t.k1 = c.k1[l];
    t.k2 = c.k2[l];
    t.k3 = c.k3[l];
    t.k4 = c.k4[l];
    t.k5 = c.k5[l];
    t.k6 = c.k6[l];
    t.k7 = c.k7[l];
    t.k8 = c.k8[l];
    t.k9 = c.k9[l];
    t.coeffs_settled = true;
}

// The current coefficients, brought up to date, in lane 0.
template <int W>
static inline void tone_coeffs_of(tone_stage& t, tone_coeffs<W>& one)
{
    if (!t.coeffs_settled)
        tone_update_coeffs(t);
    one.kt[0] = t.kt;
    one.k1[0] = t.k1;
    one.k2[0] = t.k2;
    one.k3[0] = t.k3;
    one.k4[0] = t.k4;
    one.k5[0] = t.k5;
    one.k6[0] = t.k6;
    one.k7[0] = t.k7;
    one.k8[0] = t.k8;
    one.k9[0] = t.k9;
    one.gout_a[0] = t.gout_a;
    one.gout_b[0] = t.gout_b;
}

// One sample through the stage with the coefficients of lane l.
template <int W>
__attribute__((always_inline)) static inline float tone_solve(const tone_coeffs<W>& c, int l, tone_state& s, float v)
{
    float kt = c.kt[l];
    float u0 = kt * s.s0 + s.s2;
    float u1 = s.s1 * kt + s.s3;
    float ia = c.k3[l] * u1;
    float pa = c.k4[l] * ia + u1 * c.k6[l];
    float ya = c.k7[l] * v + (c.k8[l] * u0 + (c.k2[l] * pa + ia) * c.k9[l]);
    float pb = c.k5[l] * ya + pa;
    float yb = (c.k1[l] * ya + c.k2[l] * pb) + ia;
    float d = yb - pb;
    float out = c.gout_b[l] * ya + yb * c.gout_a[l];

    s.s0 = ya;
    s.s1 = d;
    s.s2 = ya * kt - u0;
    s.s3 = d * kt - u1;
    return out;
}
