// The four smoothed controls behind the oversampled stages (drive position,
// the two corner frequencies, tone position), stepped together in the four
// lanes of one register, four samples at a time.  Each lane performs exactly
// the sticky step of its stage: a value moves only while it differs from its
// target, the corners snap relative to their targets, the others absolutely.
#pragma once

#include "approx_math4.h"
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

// The next `lanes` samples (1 to 4; spare lanes repeat the last one), one
// control per register, one sample per lane.
__attribute__((always_inline)) static inline void control_glide_group(control_glide& g, int lanes, f4& drive,
                                                                      f4& corner_a, f4& corner_b, f4& tone)
{
    f4 at[4];
    for (int j = 0; j < 4; ++j) {
        if (j < lanes) {
            f4 moves = _mm_cmpneq_ps(g.state, g.target);
            f4 next = f4_add(f4_mul(f4_sub(g.state, g.target), g.pole), g.target);
            f4 d = f4_sub(next, g.target);
            next = f4_select(_mm_cmple_ps(f4_mul(d, d), g.limit), g.target, next);
            g.state = f4_select(moves, next, g.state);
        }
        at[j] = g.state;
    }
    _MM_TRANSPOSE4_PS(at[0], at[1], at[2], at[3]);
    drive = at[0];
    corner_a = at[1];
    corner_b = at[2];
    tone = at[3];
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
