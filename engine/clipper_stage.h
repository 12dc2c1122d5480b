// The clipping stage: a nodal model of a gain stage with two shaping
// capacitances, a Drive-set feedback resistance, a pair of exponential
// junctions that soft-clips, and rails at +3.92 and -3.12.  Each sample is
// solved in closed form with the Wright omega function.
#pragma once

#include "param_smoother.h"

// The circuit's parts.  The ground branch: 4700 ohms in series with c1.
// The feedback path: 51 k in series with the 500 k Drive pot, beside c2.
// Heat moves both capacitances together; at Heat 50 they are 47 nF and
// 51 pF, so that each sets a corner with its branch's resistance (the
// feedback path's at its largest, 551 k).
constexpr double ground_ohms = 4700.0;
constexpr double feedback_fixed_ohms = 51000.0;
constexpr double drive_pot_ohms = 500000.0;
constexpr double feedback_max_ohms = feedback_fixed_ohms + drive_pot_ohms;
constexpr double c1_farads_at_middle_heat = 47e-9;
constexpr double c2_farads_at_middle_heat = 51e-12;
constexpr double two_pi = 6.283185307179586;

// A corner frequency to its capacitance, and the ground branch's
// conductance.  Each derivation must give, bit for bit, the float the
// output's digest was made with.
constexpr float corner_to_c1 = (float)(1.0 / (two_pi * ground_ohms));
constexpr float corner_to_c2 = (float)(1.0 / (two_pi * feedback_max_ohms));
constexpr float inv_4700 = (float)(1.0 / ground_ohms);
static_assert(corner_to_c1 == 3.3862754e-5f, "1/(2 pi 4700) moved from its stored float");
static_assert(corner_to_c2 == 2.8884745e-7f, "1/(2 pi 551000) moved from its stored float");
static_assert(inv_4700 == 0.00021276595f, "1/4700 moved from its stored float");
// 1/(2 pi sqrt(4700)), for the prewarp at the geometric mean of the two
// corners, 1/(2 pi sqrt(4700 c1 R c2)): kept as stored, since a square root
// is no constant expression to every compiler that builds this.
static const float inv_2pi_sqrt_4700 = 0.0023215134f;

// The feedback resistance at a drive position (0 to 1): the fixed resistor
// and the part of the pot in circuit.
template <class V>
__attribute__((always_inline)) static inline V clipper_feedback_ohms(V drive)
{
    return drive * (float)drive_pot_ohms + (float)feedback_fixed_ohms;
}

// The junction pair's exponential law, i = Is (exp(v / (n VT)) - 1), with
// the usual model values of a small silicon switching diode: Is = 2.52 nA
// and n VT = 1.752 x 26 mV = 45.552 mV.  junction_scale is Is / (n VT).
constexpr double junction_saturation_amps = 2.52e-9;
constexpr double junction_nvt_volts = 0.045552;
constexpr float junction_scale = (float)(junction_saturation_amps / junction_nvt_volts);
constexpr float junction_volts = (float)junction_nvt_volts;
constexpr float junction_inv_volts = (float)(1.0 / junction_nvt_volts);
constexpr double junction_volts_wide = -junction_nvt_volts;
static_assert(junction_scale == 5.532139e-8f, "Is / (n VT) moved from its stored float");
static_assert(junction_inv_volts == 21.952932f, "1 / (n VT) moved from its stored float");

static const float rail_high = 3.92f;
static const float rail_low = -3.12f;

// What the per-sample solve reads, for W consecutive samples, one lane
// each: while the controls glide, the engine plans a group of these ahead
// of the audio (clipper_plan.h).  h is kept only for the stage's record.
template <int W>
struct clipper_coeffs {
    float k[W], c1[W], c2[W];
    float G1[W], e1[W], e2[W], m[W], e3[W], e4[W], L1[W], W1[W];
    float n[W], e5[W], e6[W], up[W], lo[W], e7[W], L2[W], W2[W];
    float h[W];
};

// The solver's memory: all that one sample hands to the next.
struct clipper_state {
    float S0, S1, S2, S3;
};

struct clipper_stage {
    smoother_settings smoothing;

    float drive, drive_target;        // drive position, 0 to 1
    float corner_a, corner_a_target;  // Hz
    float corner_b, corner_b_target;  // Hz

    float fs, inv_fs, fs_limit;
    float R;                 // feedback resistance
    float c1, c2;            // the two capacitances
    float c1_prev, c2_prev;  // their values one sample ago
    float k;                 // prewarped bilinear-transform constant

    float G1, e1, e2, m, e3, e4, L1, W1, n, e5, e6, h, up, lo, e7, L2, W2;
    // The coefficients were computed with both capacitance changes at zero and
    // no control has moved since: computing them again would give the same bits.
    bool coeffs_settled;

    float S0, S1, S2, S3;
};

void clipper_init(clipper_stage& c);
void clipper_set_sample_rate(clipper_stage& c, float fo);
void clipper_reset(clipper_stage& c);
void clipper_update_controls(clipper_stage& c, bool force);
void clipper_update_coeffs(clipper_stage& c);
float clipper_process(clipper_stage& c, float v);

// Whether the controls still glide or the coefficients still follow a glide.
static inline bool clipper_moving(const clipper_stage& c)
{
    return c.drive != c.drive_target || c.corner_a != c.corner_a_target || c.corner_b != c.corner_b_target ||
           !c.coeffs_settled;
}

// After the last planned group: the stage's coefficients become those of
// lane l, as if it had computed them itself.  R follows from the drive
// position the stage holds by then.
template <int W>
static inline void clipper_adopt_lane(clipper_stage& c, const clipper_coeffs<W>& t, int l)
{
    c.R = clipper_feedback_ohms(c.drive);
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

// The current coefficients, in lane 0.
template <int W>
static inline void clipper_coeffs_of(const clipper_stage& c, clipper_coeffs<W>& one)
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

// One sample through the stage with the coefficients of lane l.  The
// input-side node's coefficients (n to W2) are read only while the output
// sits on a rail: before the first such read, rail_ahead() may fill them in.
template <int W, class rail_ahead_fn>
__attribute__((always_inline)) static inline float clipper_solve(const clipper_coeffs<W>& c, int l, clipper_state& s,
                                                                  float v, rail_ahead_fn&& rail_ahead)
{
    float k = c.k[l];
    float u0 = s.S0 * k + s.S2;
    float u1 = s.S1 * k + s.S3;
    float w1 = c.e2[l] * u1;

    float y0 = c.e3[l] * v + ((c.G1[l] * w1 + u1 * c.c1[l]) - c.c2[l] * u0) * c.m[l];

    // The junctions bend the linear estimate; at d = 0 the sign is 0 and nothing changes.
    float d = y0 - v;
    float sg = sign_of(d);
    float a = (d * junction_inv_volts) * sg + c.L1[l];
    float y = c.m[l] * ((c.e4[l] * sg) * (approx_omega4(a) - c.W1[l])) + y0;

    float out, node;
    if (y > rail_high || y < rail_low) {
        rail_ahead();
        float lim, base;
        if (y > rail_high) {
            out = rail_high;
            lim = c.up[l];
            base = -rail_high;
        } else {
            out = rail_low;
            lim = c.lo[l];
            base = -rail_low;
        }
        // With the output held at a rail, solve the input-side node instead.
        float z = c.e5[l] * w1 + c.e6[l] * u0;
        float dd = (base + z) - lim;
        float s2 = sign_of(dd);
        float a2 = (dd * (-junction_inv_volts)) * s2 + c.L2[l];
        node = (((approx_omega4(a2) - c.W2[l]) * (c.e7[l] * s2)) * c.n[l] + z) + lim;
    } else {
        // A NaN estimate passes both rail tests and comes out unlimited.
        out = y;
        node = v;
    }

    float t = node - (c.e1[l] * node + w1);
    s.S0 = out - node;
    s.S1 = t;
    s.S2 = k * s.S0 - u0;
    s.S3 = k * t - u1;
    return out;
}

template <int W>
__attribute__((always_inline)) static inline float clipper_solve(const clipper_coeffs<W>& c, int l, clipper_state& s, float v)
{
    return clipper_solve(c, l, s, v, [] {});
}
