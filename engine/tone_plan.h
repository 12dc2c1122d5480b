// The tone stage's coefficients for the next group of samples, one lane each
// (lanes.h), exactly as tone_update_controls(false) and tone_update_coeffs
// give them sample by sample: like the clipping stage's plan, run one group
// ahead of the solve in four phases placed between the group's solves.
#pragma once

#include "approx_lanes.h"
#include "tone_stage.h"

// What one phase hands to the next.
template <class V>
struct tone_plan_work {
    V pos, ga, gsum, gin, x, w, G, k1, k2, a;
    V inv_ct;  // approx_rcp of the capacitance, the same for every group
};

// Before the first group of a run.
template <class V>
static inline void tone_plan_begin(const tone_stage& t, tone_plan_work<V>& w)
{
    w.inv_ct = approx_rcp_lanes(lanes_broadcast<V>(t.Ct));
}

// Phase 1: from the smoothed positions of the group's samples
// (control_glide.h), the conductances along the pot.
template <class V, int W>
__attribute__((always_inline)) static inline void tone_plan_position(tone_plan_work<V>& w, tone_coeffs<W>& c,
                                                                     V position)
{
    w.pos = position;
    V Ra = w.pos * pot_ohms;
    V Rb = pot_ohms - Ra;
    w.ga = approx_rcp_lanes(Ra);
    V gb = approx_rcp_lanes(Rb);
    w.gsum = w.ga + gb;
    V gout_a = gb * -amp_gain_range;
    w.gin = w.ga * 1.0f + inv_1000_plus_inv_10000;
    lanes_store(c.gout_a, gout_a);
    lanes_store(c.gout_b, 1.0f - gout_a);
    lanes_store(c.ga, w.ga);
    lanes_store(c.gsum, w.gsum);
    lanes_store(c.gin, w.gin);
}

// The prewarp frequency's three pieces, fitted along the pot.
template <class V>
static inline V tone_prewarp_low(V pos)
{
    return ((2204.8f * pos + -3200.0f) * pos + 2019.8f) * pos + 377.0f;
}

template <class V>
static inline V tone_prewarp_mid(V pos)
{
    return ((54666.668f * pos + -124600.0f) * pos + 95873.336f) * pos + -23858.0f;
}

template <class V>
__attribute__((always_inline)) static inline V tone_prewarp_high(V pos)
{
    return approx_pow2_lanes(61.537872f * pos + -49.595997f) + 1298.7429f;
}

// Phase 2: the prewarp frequency, each lane from its own piece.
template <class V, int W>
__attribute__((always_inline)) static inline void tone_plan_prewarp(tone_stage& t, tone_plan_work<V>& w,
                                                                    tone_coeffs<W>& c)
{
    V pos = w.pos;
    auto in_low = pos <= 0.75f, in_mid = pos <= 0.9f;
    // A glide rarely spans two pieces within a group: then only one is computed.
    V hz;
    if (lanes_all(in_low))
        hz = tone_prewarp_low(pos);
    else if (lanes_none(in_mid))
        hz = tone_prewarp_high(pos);
    else
        hz = in_low ? tone_prewarp_low(pos) : in_mid ? tone_prewarp_mid(pos) : tone_prewarp_high(pos);
    V fp = hz * capacitance;
    V u = w.inv_ct * fp;
    w.w = lanes_min_of(u, t.fs_limit) * 3.1415927f;
    w.x = (t.inv_fs * w.w) * 0.15915494f;
    lanes_store(c.fp, fp);
}

// Phase 3: the prewarped constant and the first node's coefficients.  The
// quantities are those of tone_update_coeffs, which says what each is.
template <class V, int W>
__attribute__((always_inline)) static inline void tone_plan_first_node(tone_stage& t, tone_plan_work<V>& w,
                                                                       tone_coeffs<W>& c)
{
    V Ct = lanes_broadcast<V>(t.Ct);
    V kt = (w.w + w.w) * approx_rcp_lanes(approx_tan_turns_lanes(w.x));
    w.G = kt * Ct;
    w.a = approx_rcp_lanes(w.G + w.gsum);
    w.k1 = w.gsum * w.a;
    w.k2 = w.G * w.a;
    lanes_store(c.kt, kt);
    lanes_store(c.a, w.a);
    lanes_store(c.k1, w.k1);
    lanes_store(c.k2, w.k2);
    lanes_store(c.k3, w.a * Ct);
}

// Phase 4: the other two nodes.
template <class V, int W>
__attribute__((always_inline)) static inline void tone_plan_other_nodes(tone_stage& t, tone_plan_work<V>& w,
                                                                        tone_coeffs<W>& c)
{
    V Ct = lanes_broadcast<V>(t.Ct);
    V b = approx_rcp_lanes((w.G - w.k2 * w.G) + inv_220);
    V k4 = w.G * b;
    V k5 = w.k1 * k4;
    V cc = approx_rcp_lanes((w.G - (k5 * w.k2 + w.k1) * w.ga) + w.gin);
    lanes_store(c.k4, k4);
    lanes_store(c.k5, k5);
    lanes_store(c.k6, -Ct * b);
    lanes_store(c.k7, cc * inv_1000);
    lanes_store(c.k8, cc * Ct);
    lanes_store(c.k9, cc * w.ga);
    // Every lane's coefficients are complete.
    t.coeffs_settled = true;
}

// All four phases at once, after tone_plan_begin.
template <class V, int W>
__attribute__((always_inline)) static inline void tone_plan_group(tone_stage& t, tone_plan_work<V>& w,
                                                                  tone_coeffs<W>& c, V position)
{
    tone_plan_position(w, c, position);
    tone_plan_prewarp(t, w, c);
    tone_plan_first_node(t, w, c);
    tone_plan_other_nodes(t, w, c);
}
