// The clipping stage's coefficients for the next four samples, one lane each,
// exactly as clipper_update_controls(false) and clipper_update_coeffs give
// them sample by sample.  The smoothed controls follow from their targets
// alone (control_glide.h), so the plan never waits for the audio: the engine runs it one group
// ahead of the solve, in four phases placed between the four samples'
// solves, so that the processor overlaps it with the solve's loop-carried
// chain.
#pragma once

#include "approx_math4.h"
#include "clipper_stage.h"

// What one phase hands to the next.
struct clipper_plan_work {
    f4 R, c1, c2, fw, x, a1, a2, G2, e1, m;
    int lanes;
};

// Phase 1: from the smoothed controls of the group's samples
// (control_glide.h; `lanes` of them count), the resistance, the
// capacitances and the prewarp frequency.
__attribute__((always_inline)) static inline void clipper_plan_controls(clipper_stage& c, clipper_plan_work& w, f4 drive,
                                                                        f4 corner_a, f4 corner_b, int lanes)
{
    w.lanes = lanes;
    w.R = f4_add(f4_mul(drive, f4_set(500000.0f)), f4_set(51000.0f));
    w.c1 = f4_mul(approx_rcp4(corner_a), f4_set(corner_to_c1));
    w.c2 = f4_mul(approx_rcp4(corner_b), f4_set(corner_to_c2));
    // Prewarp at the geometric mean of the stage's two corners.
    f4 Q = approx_rcp4(f4_mul(f4_mul(w.c1, w.R), w.c2));
    f4 fc = _mm_andnot_ps(_mm_cmplt_ps(Q, f4_set(1.1754944e-38f)), f4_mul(approx_sqrt4(Q), f4_set(inv_2pi_sqrt_4700)));
    w.fw = f4_mul(f4_min_of(fc, f4_set(c.fs_limit)), f4_set(3.1415927f));
    w.x = f4_mul(f4_mul(f4_set(c.inv_fs), w.fw), f4_set(0.15915494f));
}

// Phase 2: the bilinear constant and the linear part of the solve.
__attribute__((always_inline)) static inline void clipper_plan_linear(clipper_stage& c, clipper_plan_work& w, clipper_coeffs4& t)
{
    f4 k = f4_mul(f4_add(w.fw, w.fw), approx_rcp4(approx_tan_turns4(w.x)));

    // Each lane's previous sample is the lane below; lane 0's is the last
    // sample of the group before.
    f4 c1_prev = _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(w.c1), 4)), _mm_set_ss(c.c1_prev));
    f4 c2_prev = _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(w.c2), 4)), _mm_set_ss(c.c2_prev));
    f4 fs = f4_set(c.fs);
    w.a1 = f4_mul(f4_sub(w.c1, c1_prev), fs);
    w.a2 = f4_mul(f4_sub(w.c2, c2_prev), fs);
    _mm_storeu_ps(t.c1, w.c1);
    _mm_storeu_ps(t.c2, w.c2);
    c.c1_prev = t.c1[w.lanes - 1];
    c.c2_prev = t.c2[w.lanes - 1];

    f4 G1 = f4_add(f4_mul(k, w.c1), w.a1);
    w.G2 = f4_add(f4_mul(w.c2, k), w.a2);
    f4 r1 = approx_rcp4(f4_add(f4_set(inv_4700), G1));
    w.e1 = f4_mul(G1, r1);
    f4 r2 = approx_rcp4(f4_add(f4_mul(w.R, w.G2), f4_set(1.0f)));
    w.m = f4_mul(f4_neg(r2), w.R);
    _mm_storeu_ps(t.k, k);
    _mm_storeu_ps(t.G1, G1);
    _mm_storeu_ps(t.e1, w.e1);
    _mm_storeu_ps(t.e2, f4_mul(f4_neg(w.c1), r1));
    _mm_storeu_ps(t.m, w.m);
    _mm_storeu_ps(t.e3, f4_add(f4_mul(f4_sub(f4_sub(f4_mul(w.e1, G1), G1), w.G2), w.m), r2));
}

// Phase 3: the junction law of the linear estimate.
__attribute__((always_inline)) static inline void clipper_plan_junction(clipper_plan_work& w, clipper_coeffs4& t)
{
    f4 q1 = f4_mul(f4_set(-junction_scale), w.m);
    // The one product taken wide, two lanes at a time.
    f4 rm = approx_rcp4(w.m);
    __m128d wide = _mm_set1_pd(junction_volts_wide);
    f4 e4 = _mm_movelh_ps(_mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(rm), wide)),
                          _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(rm, rm)), wide)));
    f4 L1 = f4_add(approx_ln4(q1), q1);
    _mm_storeu_ps(t.e4, e4);
    _mm_storeu_ps(t.L1, L1);
    _mm_storeu_ps(t.W1, approx_omega4_4(L1));
}

// Phase 4: the input-side node, used while the output sits on a rail.
__attribute__((always_inline)) static inline void clipper_plan_node(clipper_stage& c, clipper_plan_work& w, clipper_coeffs4& t)
{
    f4 r3 = approx_rcp4(f4_add(f4_mul(f4_add(f4_mul(w.e1, f4_set(inv_4700)), w.G2), w.R), f4_set(1.0f)));
    f4 n = f4_mul(w.R, r3);
    f4 h = f4_add(f4_mul(w.G2, n), r3);
    f4 q2 = f4_mul(f4_set(junction_scale), n);
    f4 L2 = f4_add(approx_ln4(q2), q2);
    _mm_storeu_ps(t.n, n);
    _mm_storeu_ps(t.e5, f4_mul(f4_set(-inv_4700), n));
    _mm_storeu_ps(t.e6, f4_mul(f4_neg(w.c2), n));
    _mm_storeu_ps(t.h, h);
    _mm_storeu_ps(t.up, f4_mul(h, f4_set(rail_high)));
    _mm_storeu_ps(t.lo, f4_mul(h, f4_set(rail_low)));
    _mm_storeu_ps(t.e7, f4_mul(approx_rcp4(n), f4_set(junction_volts)));
    _mm_storeu_ps(t.L2, L2);
    _mm_storeu_ps(t.W2, approx_omega4_4(L2));

    // Settled once both capacitances stood still over the last sample.
    f4 still = _mm_and_ps(_mm_cmpeq_ps(w.a1, _mm_setzero_ps()), _mm_cmpeq_ps(w.a2, _mm_setzero_ps()));
    c.coeffs_settled = (_mm_movemask_ps(still) >> (w.lanes - 1)) & 1;
}

// All four phases at once.
__attribute__((always_inline)) static inline void clipper_plan_group(clipper_stage& c, clipper_coeffs4& t, f4 drive,
                                                                     f4 corner_a, f4 corner_b, int lanes)
{
    clipper_plan_work w;
    clipper_plan_controls(c, w, drive, corner_a, corner_b, lanes);
    clipper_plan_linear(c, w, t);
    clipper_plan_junction(w, t);
    clipper_plan_node(c, w, t);
}
