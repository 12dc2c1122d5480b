// The clipping stage's coefficients for the next group of samples, one lane
// each (lanes.h), exactly as clipper_update_controls(false) and
// clipper_update_coeffs give them sample by sample.  The smoothed controls
// follow from their targets alone (control_glide.h), so the plan never waits
// for the audio: the engine runs it one group ahead of the solve, in four
// phases placed between the group's solves, so that the processor overlaps
// it with the solve's loop-carried chain.
#pragma once

#include "approx_lanes.h"
#include "clipper_stage.h"

// What one phase hands to the next.
template <class V>
struct clipper_plan_work {
    V R, c1, c2, fw, x, a1, a2, G2, e1, m;
    int lanes;
};

// Phase 1: from the smoothed controls of the group's samples
// (control_glide.h; `lanes` of them count), the resistance, the
// capacitances and the prewarp frequency.
template <class V>
__attribute__((always_inline)) static inline void clipper_plan_controls(clipper_stage& c, clipper_plan_work<V>& w,
                                                                        V drive, V corner_a, V corner_b, int lanes)
{
    w.lanes = lanes;
    w.R = clipper_feedback_ohms(drive);
    w.c1 = approx_rcp_lanes(corner_a) * corner_to_c1;
    w.c2 = approx_rcp_lanes(corner_b) * corner_to_c2;
    // Prewarp at the geometric mean of the stage's two corners.
    V Q = approx_rcp_lanes((w.c1 * w.R) * w.c2);
    V fc = Q < 1.1754944e-38f ? V{} : approx_sqrt_lanes(Q) * inv_2pi_sqrt_4700;
    w.fw = lanes_min_of(fc, c.fs_limit) * 3.1415927f;
    w.x = (c.inv_fs * w.fw) * 0.15915494f;
}

// Phase 2: the bilinear constant and the linear part of the solve.  The
// quantities are those of clipper_update_coeffs, which says what each is.
template <class V, int W>
__attribute__((always_inline)) static inline void clipper_plan_linear(clipper_stage& c, clipper_plan_work<V>& w,
                                                                      clipper_coeffs<W>& t)
{
    V k = (w.fw + w.fw) * approx_rcp_lanes(approx_tan_turns_lanes(w.x));

    // Each lane's previous sample is the lane below; lane 0's is the last
    // sample of the group before.
    w.a1 = (w.c1 - lanes_shift_in(w.c1, c.c1_prev)) * c.fs;
    w.a2 = (w.c2 - lanes_shift_in(w.c2, c.c2_prev)) * c.fs;
    lanes_store(t.c1, w.c1);
    lanes_store(t.c2, w.c2);
    c.c1_prev = t.c1[w.lanes - 1];
    c.c2_prev = t.c2[w.lanes - 1];

    V G1 = k * w.c1 + w.a1;
    w.G2 = w.c2 * k + w.a2;
    V r1 = approx_rcp_lanes(inv_4700 + G1);
    w.e1 = G1 * r1;
    V r2 = approx_rcp_lanes(w.R * w.G2 + 1.0f);
    w.m = -r2 * w.R;
    lanes_store(t.k, k);
    lanes_store(t.G1, G1);
    lanes_store(t.e1, w.e1);
    lanes_store(t.e2, -w.c1 * r1);
    lanes_store(t.m, w.m);
    lanes_store(t.e3, (((w.e1 * G1) - G1) - w.G2) * w.m + r2);

    // Settled once both capacitances stood still over the last sample.
    c.coeffs_settled = ((w.a1 == 0.0f) & (w.a2 == 0.0f))[w.lanes - 1] != 0;
}

// Phase 3: the junction law of the linear estimate.
template <class V, int W>
__attribute__((always_inline)) static inline void clipper_plan_junction(clipper_plan_work<V>& w, clipper_coeffs<W>& t)
{
    V q1 = -junction_scale * w.m;
    V L1 = approx_ln_lanes(q1) + q1;
    // The one product taken wide.
    lanes_store(t.e4, lanes_wide_product(approx_rcp_lanes(w.m), junction_volts_wide));
    lanes_store(t.L1, L1);
    lanes_store(t.W1, approx_omega4_lanes(L1));
}

// Phase 4: the input-side node, used only while the output sits on a rail:
// the engine runs it for a group when a sample of the group first reaches
// one, or when the stage takes over the group's coefficients.
template <class V, int W>
__attribute__((always_inline)) static inline void clipper_plan_node(const clipper_plan_work<V>& w, clipper_coeffs<W>& t)
{
    V r3 = approx_rcp_lanes((w.e1 * inv_4700 + w.G2) * w.R + 1.0f);
    V n = w.R * r3;
    V h = w.G2 * n + r3;
    V q2 = junction_scale * n;
    V L2 = approx_ln_lanes(q2) + q2;
    lanes_store(t.n, n);
    lanes_store(t.e5, -inv_4700 * n);
    lanes_store(t.e6, -w.c2 * n);
    lanes_store(t.h, h);
    lanes_store(t.up, h * rail_high);
    lanes_store(t.lo, h * rail_low);
    lanes_store(t.e7, approx_rcp_lanes(n) * junction_volts);
    lanes_store(t.L2, L2);
    lanes_store(t.W2, approx_omega4_lanes(L2));
}
