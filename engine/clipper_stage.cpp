#include "clipper_stage.h"

void clipper_init(clipper_stage& c)
{
    smoother_set_cutoff(c.smoothing, 31.830975f, 0.001f);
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
        c.R = c.drive * 500000.0f + 51000.0f;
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

void clipper_update_coeffs(clipper_stage& c)
{
    // Non-zero only while Heat moves the capacitances.
    float a1 = (c.c1 - c.c1_prev) * c.fs;
    float a2 = (c.c2 - c.c2_prev) * c.fs;
    c.c1_prev = c.c1;
    c.c2_prev = c.c2;

    c.G1 = c.k * c.c1 + a1;
    float G2 = c.c2 * c.k + a2;

    float r1 = approx_rcp(inv_4700 + c.G1);
    c.e1 = c.G1 * r1;
    c.e2 = (-c.c1) * r1;

    float r2 = approx_rcp(c.R * G2 + 1.0f);
    c.m = (-r2) * c.R;
    c.e3 = ((c.e1 * c.G1 - c.G1) - G2) * c.m + r2;

    float q1 = -junction_scale * c.m;
    // The one product taken wide: the double constant, rounded once to float.
    c.e4 = (float)((double)approx_rcp(c.m) * junction_volts_wide);
    c.L1 = approx_ln(q1) + q1;
    c.W1 = approx_omega4(c.L1);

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

void clipper_coeffs_of(const clipper_stage& c, clipper_coeffs4& one)
{
    one.k[0] = c.k;
    one.c1[0] = c.c1;
    one.c2[0] = c.c2;
    one.G1[0] = c.G1;
    one.e1[0] = c.e1;
    one.e2[0] = c.e2;
    one.m[0] = c.m;
    one.e3[0] = c.e3;
    one.e4[0] = c.e4;
    one.L1[0] = c.L1;
    one.W1[0] = c.W1;
    one.n[0] = c.n;
    one.e5[0] = c.e5;
    one.e6[0] = c.e6;
    one.up[0] = c.up;
    one.lo[0] = c.lo;
    one.e7[0] = c.e7;
    one.L2[0] = c.L2;
    one.W2[0] = c.W2;
}

float clipper_process(clipper_stage& c, float v)
{
    clipper_coeffs4 one;
    clipper_coeffs_of(c, one);
    clipper_state s = {c.S0, c.S1, c.S2, c.S3};
    float out = clipper_solve(one, 0, s, v);
    c.S0 = s.S0;
    c.S1 = s.S1;
    c.S2 = s.S2;
    c.S3 = s.S3;
    return out;
}

void clipper_adopt_lane(clipper_stage& c, const clipper_coeffs4& t, int l)
{
    c.R = c.drive * 500000.0f + 51000.0f;
    c.c1 = t.c1[l];
    c.c2 = t.c2[l];
    c.k = t.k[l];
    c.G1 = t.G1[l];
    c.e1 = t.e1[l];
    c.e2 = t.e2[l];
    c.m = t.m[l];
    c.e3 = t.e3[l];
    c.e4 = t.e4[l];
    c.L1 = t.L1[l];
    c.W1 = t.W1[l];
    c.n = t.n[l];
    c.e5 = t.e5[l];
    c.e6 = t.e6[l];
    c.h = t.h[l];
    c.up = t.up[l];
    c.lo = t.lo[l];
    c.e7 = t.e7[l];
    c.L2 = t.L2[l];
    c.W2 = t.W2[l];
}
