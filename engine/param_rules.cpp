/*
 * Carries out the value rules for each parameter using that parameter's row in param_table. It
 * maps linearly between plain and normalized values over the row's range, clamps, and snaps
 * toggled values. It also converts to and from LV2 port values, where only Bypass is inverted.
 */
#include "param_rules.h"

// How LV2 reads a two-state value.
static bool lv2_toggle_on(float value)
{
    return value > 0.0f;
}

double param_plain_from_normalized(int index, double normalized)
{
    const param_desc& p = param_table[index];
    // For example, Volume (0 to 200) at normalized 0.25 gives 0 + 200 * 0.25 = 50.
    return p.minimum + (p.maximum - p.minimum) * normalized;
}

double param_normalized_from_plain(int index, double plain)
{
    const param_desc& p = param_table[index];
    return (plain - p.minimum) / (p.maximum - p.minimum);
}

float param_clamp(int index, float plain)
{
    // The bounds are whole numbers, the same in float as in the table.
    float minimum = (float)param_table[index].minimum, maximum = (float)param_table[index].maximum;
    // NaN fails both comparisons and so is returned unchanged.
    if (plain < minimum)
        return minimum;
    if (plain > maximum)
        return maximum;
    return plain;
}

double param_snap_and_clamp(int index, double plain)
{
    const param_desc& p = param_table[index];
    // The snap comes before the clamp, so Bypass at 0.7 becomes 1.0.
    if (p.toggled)
        plain = plain >= 0.5 ? 1.0 : 0.0;
    if (plain < p.minimum)
        return p.minimum;
    if (plain > p.maximum)
        return p.maximum;
    return plain;
}

float param_snap_and_clamp_lv2(int index, float plain)
{
    if (param_table[index].toggled)
        return lv2_toggle_on(plain) ? 1.0f : 0.0f;
    return param_clamp(index, plain);
}

float param_plain_from_port(int index, float port_value)
{
    // The enable port: on means Bypass off.
    if (index == param_bypass)
        return lv2_toggle_on(port_value) ? 0.0f : 1.0f;
    return param_clamp(index, port_value);
}

float param_port_from_plain(int index, float plain)
{
    if (index == param_bypass)
        return lv2_toggle_on(plain) ? 0.0f : 1.0f;
    return param_clamp(index, plain);
}
