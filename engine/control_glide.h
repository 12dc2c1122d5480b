// The four smoothed controls behind the oversampled stages (drive position,
// the two corner frequencies, tone position), stepped together in the four
// lanes of one register, four samples at a time.  Each lane performs exactly
// the sticky step of its stage: a value moves only while it differs from its
// target, the corners snap relative to their targets, the others absolutely.
// A group of eight samples (lanes.h) is stepped as two groups of four.
#pragma once

#include "lanes.h"
#include "clipper_stage.h"
#include "tone_stage.h"

struct control_glide {
    f4 state, target, pole, limit;
};

static inline void control_glide_begin(control_glide& g, const clipper_stage& c, const tone_stage& t)
{
    const smoother_settings& cs = c.smoothing;
    const smoother_settings& ts = t.smoothing;
    g.state = _mm_setr_ps(c.drive, c.corner_a, c.corner_b, t.tone_position);
    g.target = _mm_setr_ps(c.drive_target, c.corner_a_target, c.corner_b_target, t.tone_target);
    g.pole = _mm_setr_ps(cs.pole, cs.pole, cs.pole, ts.pole);
    g.limit = _mm_setr_ps(cs.sticky_square, (cs.sticky_square * c.corner_a_target) * c.corner_a_target,
                          (cs.sticky_square * c.corner_b_target) * c.corner_b_target, ts.sticky_square);
}

// The next `lanes` samples (1 to the width of V; spare lanes repeat the last
// one), one control per vector, one sample per lane.
template <class V>
__attribute__((always_inline)) static inline void control_glide_group(control_glide& g, int lanes, V& drive,
                                                                      V& corner_a, V& corner_b, V& tone)
{
    enum { width = lanes_of<V>::count };
    f4 at[width];
    for (int j = 0; j < width; ++j) {
        if (j < lanes) {
            auto moves = g.state != g.target;
            f4 next = (g.state - g.target) * g.pole + g.target;
            f4 d = next - g.target;
            next = d * d <= g.limit ? g.target : next;
            g.state = moves ? next : g.state;
        }
        at[j] = g.state;
    }
    // Quarter q of each control: the controls of samples 4q to 4q + 3, turned.
    for (int q = 0; q < width; q += 4)
        _MM_TRANSPOSE4_PS(at[q], at[q + 1], at[q + 2], at[q + 3]);
    lanes_from_quarters(drive, at, 4);
    lanes_from_quarters(corner_a, at + 1, 4);
    lanes_from_quarters(corner_b, at + 2, 4);
    lanes_from_quarters(tone, at + 3, 4);
}

// Every control on its target: no later step changes anything.
static inline bool control_glide_resting(const control_glide& g)
{
    return _mm_movemask_ps(_mm_cmpeq_ps(g.state, g.target)) == 0xF;
}

static inline void control_glide_end(const control_glide& g, clipper_stage& c, tone_stage& t)
{
    float lanes[4];
    _mm_storeu_ps(lanes, g.state);
    c.drive = lanes[0];
    c.corner_a = lanes[1];
    c.corner_b = lanes[2];
    t.tone_position = lanes[3];
}
