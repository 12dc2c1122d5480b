#include "clipper_stage.h"

void clipper_init(clipper_stage& c)
{
    smoother_set_cutoff(c.smoothing, control_glide_cutoff, control_glide_sticky);
}

void clipper_set_sample_rate(clipper_stage& c, float fo)
{
    smoother_set_sample_rate(c.smoothing, fo);
    c.fs = fo;
    c.inv_fs = 1.0f / fo;
    c.fs_limit = fo * 0.499f;
    c.coeffs_settled = false;
}

void clipper_reset(clipper_stage& c)
{
    c.drive = c.drive_target;
    c.corner_a = c.corner_a_target;
    c.corner_b = c.corner_b_target;
    clipper_update_controls(c, true);
    c.c1_prev = c.c1;
    c.c2_prev = c.c2;
    clipper_update_coeffs(c);
    c.S0 = c.S1 = c.S2 = c.S3 = 0.0f;
}

void clipper_update_controls(clipper_stage& c, bool force)
{
    bool drive_moves = c.drive != c.drive_target;
    bool a_moves = c.corner_a != c.corner_a_target;
    bool b_moves = c.corner_b != c.corner_b_target;
    if (!force && !drive_moves && !a_moves && !b_moves)
        return;

    if (force || drive_moves) {
        c.drive = smoother_sticky_step_absolute(c.smoothing, c.drive, c.drive_target);
        c.R = clipper_feedback_ohms(c.drive);
    }
    if (force || a_moves) {
        c.corner_a = smoother_sticky_step_relative(c.smoothing, c.corner_a, c.corner_a_target);
        c.c1 = approx_rcp(c.corner_a) * corner_to_c1;
    }
    if (force || b_moves) {
        c.corner_b = smoother_sticky_step_relative(c.smoothing, c.corner_b, c.corner_b_target);
        c.c2 = approx_rcp(c.corner_b) * corner_to_c2;
    }
    c.coeffs_settled = false;

    // Prewarp at the geometric mean of the stage's two corners.
    float P = (c.c1 * c.R) * c.c2;
    float Q = approx_rcp(P);
    float fc = Q < 1.1754944e-38f ? 0.0f : approx_sqrt(Q) * inv_2pi_sqrt_4700;
    float fw = min_of(fc, c.fs_limit) * 3.1415927f;
    float x = (c.inv_fs * fw) * 0.15915494f;
    c.k = (fw + fw) * approx_rcp(approx_tan_turns(x));
}

// The circuit: the input v drives the amplifier's non-inverting input; its
// inverting input goes to ground through 4700 ohms in series with c1, and
// to the output through the feedback path: R, c2 and the two antiparallel
// junctions, all in parallel.  While the output stays between the rails the
// inverting input follows v; on a rail it is a node of its own.  Each
// capacitor is replaced by the trapezoidal companion model: a conductance
// k C beside a current source that carries the capacitor's history.
void clipper_update_coeffs(clipper_stage& c)
{
    // a1, a2: the current dC/dt * V that a changing capacitance adds, per
    // volt; non-zero only while Heat moves the capacitances.
    float a1 = (c.c1 - c.c1_prev) * c.fs;
    float a2 = (c.c2 - c.c2_prev) * c.fs;
    c.c1_prev = c.c1;
    c.c2_prev = c.c2;

    // G1, G2: the companion conductances of c1 and c2.
    c.G1 = c.k * c.c1 + a1;
    float G2 = c.c2 * c.k + a2;

    // The ground branch: r1 is the impedance of its midpoint (4700 ohms
    // against G1); e1 the share of the inverting input's voltage that reaches
    // the midpoint, e2 the weight of c1's history there.
    float r1 = approx_rcp(inv_4700 + c.G1);
    c.e1 = c.G1 * r1;
    c.e2 = (-c.c1) * r1;

    // The feedback path without the junctions: m is minus its impedance
    // (R beside G2), e3 the gain of the linear estimate from v to the output.
    float r2 = approx_rcp(c.R * G2 + 1.0f);
    c.m = (-r2) * c.R;
    c.e3 = ((c.e1 * c.G1 - c.G1) - G2) * c.m + r2;

    // The junctions across that impedance, solved with the Wright omega
    // function: with q1 = Is |m| / (n VT), the voltage they take off the
    // linear estimate d is n VT (omega(L1 + |d| / (n VT)) - W1).  L1 is the
    // argument at d = 0 and W1 = omega(L1) (exactly q1, but taken through the
    // same approximation so that d = 0 gives no change); e4 = -n VT / m turns
    // that voltage back into the units of m.
    float q1 = -junction_scale * c.m;
    // The one product taken wide: the double constant, rounded once to float.
    c.e4 = (float)((double)approx_rcp(c.m) * junction_volts_wide);
    c.L1 = approx_ln(q1) + q1;
    c.W1 = approx_omega4(c.L1);

    // With the output held on a rail, the inverting input becomes a node of
    // its own: n is its impedance (the feedback path against the ground
    // branch), e5 and e6 the weights of the ground branch's and c2's history,
    // h the share of the rail that reaches it, up and lo that share of each
    // rail; q2, e7, L2 and W2 are the junction law's terms at this node, as
    // q1, e4, L1 and W1 are at the output.
    float r3 = approx_rcp((c.e1 * inv_4700 + G2) * c.R + 1.0f);
    c.n = c.R * r3;
    c.e5 = -inv_4700 * c.n;
    c.e6 = (-c.c2) * c.n;
    c.h = G2 * c.n + r3;
    c.up = c.h * rail_high;
    c.lo = c.h * rail_low;

    float q2 = junction_scale * c.n;
    c.e7 = approx_rcp(c.n) * junction_volts;
    c.L2 = approx_ln(q2) + q2;
    c.W2 = approx_omega4(c.L2);

    c.coeffs_settled = a1 == 0.0f && a2 == 0.0f;
}

float clipper_process(clipper_stage& c, float v)
{
    clipper_coeffs<1> one;
    clipper_coeffs_of(c, one);
    clipper_state s = {c.S0, c.S1, c.S2, c.S3};
    float out = clipper_solve(one, 0, s, v);
    c.S0 = s.S0;
    c.S1 = s.S1;
    c.S2 = s.S2;
    c.S3 = s.S3;
    return out;
}
