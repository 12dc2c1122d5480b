// The tone stage's coefficients for the next four samples, one lane each,
// exactly as tone_update_controls(false) and tone_update_coeffs give them
// sample by sample: like the clipping stage's plan, run one group ahead of
// the solve in four phases placed between the four samples' solves.
#pragma once

#include "approx_math4.h"
#include "tone_stage.h"

// What one phase hands to the next.
struct tone_plan_work {
    f4 pos, ga, gsum, gin, x, w, G, k1, k2, a;
};

// Phase 1: from the smoothed positions of the group's samples
// (control_glide.h), the conductances along the pot.
__attribute__((always_inline)) static inline void tone_plan_position(tone_plan_work& w, tone_coeffs4& c, f4 position)
{
    w.pos = position;
    f4 Ra = f4_mul(w.pos, f4_set(pot_ohms));
    f4 Rb = f4_sub(f4_set(pot_ohms), Ra);
    w.ga = approx_rcp4(Ra);
    f4 gb = approx_rcp4(Rb);
    w.gsum = f4_add(w.ga, gb);
    f4 gout_a = f4_mul(gb, f4_set(-amp_gain_range));
    w.gin = f4_add(f4_mul(w.ga, f4_set(1.0f)), f4_set(inv_1000_plus_inv_10000));
    _mm_storeu_ps(c.gout_a, gout_a);
    _mm_storeu_ps(c.gout_b, f4_sub(f4_set(1.0f), gout_a));
    _mm_storeu_ps(c.ga, w.ga);
    _mm_storeu_ps(c.gsum, w.gsum);
    _mm_storeu_ps(c.gin, w.gin);
}

// The prewarp frequency's three pieces, fitted along the pot.
static inline f4 tone_prewarp_low4(f4 pos)
{
    return f4_add(
        f4_mul(f4_add(f4_mul(f4_add(f4_mul(f4_set(2204.8f), pos), f4_set(-3200.0f)), pos), f4_set(2019.8f)), pos),
        f4_set(377.0f));
}

static inline f4 tone_prewarp_mid4(f4 pos)
{
    return f4_add(
        f4_mul(f4_add(f4_mul(f4_add(f4_mul(f4_set(54666.668f), pos), f4_set(-124600.0f)), pos), f4_set(95873.336f)),
               pos),
        f4_set(-23858.0f));
}

static inline f4 tone_prewarp_high4(f4 pos)
{
    return f4_add(approx_pow2_4(f4_add(f4_mul(f4_set(61.537872f), pos), f4_set(-49.595997f))), f4_set(1298.7429f));
}

// Phase 2: the prewarp frequency, each lane from its own piece.
__attribute__((always_inline)) static inline void tone_plan_prewarp(tone_stage& t, tone_plan_work& w, tone_coeffs4& c)
{
    f4 pos = w.pos;
    f4 in_low = _mm_cmple_ps(pos, f4_set(0.75f)), in_mid = _mm_cmple_ps(pos, f4_set(0.9f));
    int low_lanes = _mm_movemask_ps(in_low), mid_lanes = _mm_movemask_ps(in_mid);
    // A glide rarely spans two pieces within four samples: then only one is computed.
    f4 hz;
    if (low_lanes == 0xF)
        hz = tone_prewarp_low4(pos);
    else if (mid_lanes == 0)
        hz = tone_prewarp_high4(pos);
    else
        hz = f4_select(in_low, tone_prewarp_low4(pos),
                       f4_select(in_mid, tone_prewarp_mid4(pos), tone_prewarp_high4(pos)));
    f4 fp = f4_mul(hz, f4_set(capacitance));
    f4 u = f4_mul(approx_rcp4(f4_set(t.Ct)), fp);
    w.w = f4_mul(f4_min_of(u, f4_set(t.fs_limit)), f4_set(3.1415927f));
    w.x = f4_mul(f4_mul(f4_set(t.inv_fs), w.w), f4_set(0.15915494f));
    _mm_storeu_ps(c.fp, fp);
}

// Phase 3: the prewarped constant and the first node's coefficients.
__attribute__((always_inline)) static inline void tone_plan_first_node(tone_stage& t, tone_plan_work& w, tone_coeffs4& c)
{
    f4 Ct = f4_set(t.Ct);
    f4 kt = f4_mul(f4_add(w.w, w.w), approx_rcp4(approx_tan_turns4(w.x)));
    w.G = f4_mul(kt, Ct);
    w.a = approx_rcp4(f4_add(w.G, w.gsum));
    w.k1 = f4_mul(w.gsum, w.a);
    w.k2 = f4_mul(w.G, w.a);
    _mm_storeu_ps(c.kt, kt);
    _mm_storeu_ps(c.a, w.a);
    _mm_storeu_ps(c.k1, w.k1);
    _mm_storeu_ps(c.k2, w.k2);
    _mm_storeu_ps(c.k3, f4_mul(w.a, Ct));
}

// Phase 4: the other two nodes.
__attribute__((always_inline)) static inline void tone_plan_other_nodes(tone_stage& t, tone_plan_work& w, tone_coeffs4& c)
{
    f4 Ct = f4_set(t.Ct);
    f4 b = approx_rcp4(f4_add(f4_sub(w.G, f4_mul(w.k2, w.G)), f4_set(inv_220)));
    f4 k4 = f4_mul(w.G, b);
    f4 k5 = f4_mul(w.k1, k4);
    f4 cc = approx_rcp4(f4_add(f4_sub(w.G, f4_mul(f4_add(f4_mul(k5, w.k2), w.k1), w.ga)), w.gin));
    _mm_storeu_ps(c.k4, k4);
    _mm_storeu_ps(c.k5, k5);
    _mm_storeu_ps(c.k6, f4_mul(f4_neg(Ct), b));
    _mm_storeu_ps(c.k7, f4_mul(cc, f4_set(inv_1000)));
    _mm_storeu_ps(c.k8, f4_mul(cc, Ct));
    _mm_storeu_ps(c.k9, f4_mul(cc, w.ga));
    // Every lane's coefficients are complete.
    t.coeffs_settled = true;
}

// All four phases at once.
__attribute__((always_inline)) static inline void tone_plan_group(tone_stage& t, tone_coeffs4& c, f4 position)
{
    tone_plan_work w;
    tone_plan_position(w, c, position);
    tone_plan_prewarp(t, w, c);
    tone_plan_first_node(t, w, c);
    tone_plan_other_nodes(t, w, c);
}
