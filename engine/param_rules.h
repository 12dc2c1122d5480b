// The rules every value of the six parameters obeys on its way in, in one
// place for the engine, both formats, the LV2 UI and the state: the range
// clamp, the snap of the two-state Bypass, and the conversions between a
// plain value and a VST3 normalized value or an LV2 control port value.
//
// VST3 hosts and the page switch Bypass at the middle of its range (0.5);
// LV2 reads a two-state value as on when it is above 0, and shows Bypass
// to its hosts as their enable switch, Bypass inverted.
#pragma once

#include "param_table.h"

// plain = minimum + (maximum - minimum) * normalized, in 64-bit.
double param_plain_from_normalized(int index, double normalized);
double param_normalized_from_plain(int index, double plain);

// The range clamp alone.  A NaN passes unchanged: each caller decides what
// a value that is no number means to it.
float param_clamp(int index, float plain);

// What every plain value from a VST3 host or the page goes through:
// toggled parameters snap at 0.5, then the range clamps.
double param_snap_and_clamp(int index, double plain);

// The same under the LV2 reading of a two-state value (on above 0).
float param_snap_and_clamp_lv2(int index, float plain);

// The plain value for what a host wrote to control port index + 2; NaN for
// a port value that is not a number (except the enable port, for which
// anything but a positive number means bypassed).
float param_plain_from_port(int index, float port_value);

// What a plain value for parameter index becomes on its control port:
// Bypass inverted into the effect-on sense, the others clamped.
float param_port_from_plain(int index, float plain);
