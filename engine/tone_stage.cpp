#include "tone_stage.h"


void tone_init(tone_stage& t)
{
    smoother_set_cutoff(t.smoothing, control_glide_cutoff, control_glide_sticky);
}

void tone_set_sample_rate(tone_stage& t, float fo)
{
    smoother_set_sample_rate(t.smoothing, fo);
    t.fs = fo;
    t.inv_fs = 1.0f / fo;
    t.fs_limit = fo * 0.499f;
    t.Ct = approx_rcp(1.0f) * capacitance;
    t.coeffs_settled = false;
}

void tone_reset(tone_stage& t)
{
    t.tone_position = t.tone_target;
    tone_update_controls(t, true);
    t.s0 = t.s1 = t.s2 = t.s3 = 0.0f;
}

// The frequency, in Hz, at which the discretisation is prewarped: three
// pieces fitted to the network's response along the pot.
static float tone_prewarp_hz(float t)
{
    if (t <= 0.75f)
        return ((2204.8f * t + (-3200.0f)) * t + 2019.8f) * t + 377.0f;
    if (t <= 0.9f)
        return ((54666.668f * t + (-124600.0f)) * t + 95873.336f) * t + (-23858.0f);
    return approx_pow2(61.537872f * t + (-49.595997f)) + 1298.7429f;
}

void tone_update_controls(tone_stage& t, bool force)
{
    if (!force && t.tone_position == t.tone_target)
        return;

    t.tone_position = smoother_sticky_step_absolute(t.smoothing, t.tone_position, t.tone_target);
    float pos = t.tone_position;

    float Ra = pos * pot_ohms;
    float Rb = pot_ohms - Ra;
    t.ga = approx_rcp(Ra);
    float gb = approx_rcp(Rb);

    t.gsum = t.ga + gb;
    t.gout_a = gb * (-amp_gain_range);
    t.gout_b = 1.0f - t.gout_a;
    t.gin = t.ga * 1.0f + inv_1000_plus_inv_10000;

    t.fp = tone_prewarp_hz(pos) * capacitance;

    float u = approx_rcp(t.Ct) * t.fp;
    float w = min_of(u, t.fs_limit) * 3.1415927f;
    float x = (t.inv_fs * w) * 0.15915494f;
    t.kt = (w + w) * approx_rcp(approx_tan_turns(x));
    t.coeffs_settled = false;
}

// The network's three nodes, solved one after another: each capacitor is
// the trapezoidal companion model, a conductance G = kt Ct beside a current
// source that carries its history (s0 to s3, scaled by Ct).
void tone_update_coeffs(tone_stage& t)
{
    float G = t.kt * t.Ct;
    // The pot's wiper, where both halves of the pot meet one capacitor: a is
    // its impedance; k1 and k2 the shares of its voltage coming through the
    // pot and through the capacitor, k3 the weight of the capacitor's history.
    t.a = approx_rcp(G + t.gsum);
    t.k1 = t.gsum * t.a;
    t.k2 = G * t.a;
    t.k3 = t.a * t.Ct;
    // That capacitor's other end, with 220 ohms to ground: b is its impedance
    // with the wiper folded in (G - k2 G is the capacitor in series with the
    // pot); k4 and k5 the shares of the voltages behind it, k6 the weight of
    // the capacitor's history.
    float b = approx_rcp((G - t.k2 * G) + inv_220);
    t.k4 = G * b;
    t.k5 = t.k1 * t.k4;
    t.k6 = (-t.Ct) * b;
    // The amplifier's input node: the signal through 1000 ohms, 10000 ohms,
    // the pot's first half and the second capacitor.  c is its impedance with
    // the other two nodes folded in; k7 the share of the input voltage, k8
    // the weight of the second capacitor's history, k9 the share coming back
    // along the pot.  The amplifier's output is ya + 1000 gb (ya - yb), with
    // yb the voltage solved behind the pot (gout_a, gout_b).
    float c = approx_rcp((G - (t.k5 * t.k2 + t.k1) * t.ga) + t.gin);
    t.k7 = c * inv_1000;
    t.k8 = c * t.Ct;
    t.k9 = c * t.ga;
    t.coeffs_settled = true;
}

float tone_process(tone_stage& t, float v)
{
    tone_coeffs<1> one;
    tone_coeffs_of(t, one);
    tone_state s = {t.s0, t.s1, t.s2, t.s3};
    float out = tone_solve(one, 0, s, v);
    t.s0 = s.s0;
    t.s1 = s.s1;
    t.s2 = s.s2;
    t.s3 = s.s3;
    return out;
}
