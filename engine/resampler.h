// Integer-ratio resampler: zero insertion or decimation around a 16th-order
// inverse Chebyshev low-pass made of eight second-order sections.
#pragma once

#include <cstdint>
#include <emmintrin.h>

enum { resampler_sections = 8 };

struct resampler {
    int32_t ratio;          // r > 0 upsamples by r, -r downsamples by r
    float b0[resampler_sections];  // also the second feed-forward coefficient
    float b1[resampler_sections];
    float p[resampler_sections];   // negated a1
    float q[resampler_sections];   // negated a2
    float z1[resampler_sections];
    float z2[resampler_sections];
    int32_t counter;        // decimation phase
};

void resampler_init(resampler& rs, int32_t ratio, float cf);
void resampler_reset(resampler& rs);
// Consumes n samples of src: upsampling writes n * ratio samples to dst,
// downsampling one for every -ratio inputs, counting across calls.
void resampler_process(resampler& rs, const float* src, float* dst, int32_t n);

// Between calls the sections run as a diagonal wave (resampler.cpp): lane k
// holds section k's latest output, the next input of section k + 1.  The
// engine steps the waves of both resamplers inside its oversampled loop.
enum { resampler_wave_depth = resampler_sections - 1 };

struct resampler_wave {
    __m128 b0_lo, b0_hi, b1_lo, b1_hi, p_lo, p_hi, q_lo, q_hi;
    __m128 z1_lo, z1_hi, z2_lo, z2_hi;
    __m128 y_lo, y_hi;
};

// Four sections of one step, section k in lane k: x holds their inputs, and
// the result their outputs.  The operations of a section's scalar step, in
// the same order.
__attribute__((always_inline)) static inline __m128 resampler_sections4(__m128 x, __m128 b0, __m128 b1, __m128 p,
                                                                     __m128 q, __m128& z1, __m128& z2)
{
    __m128 a = _mm_mul_ps(b0, x);
    __m128 y = _mm_add_ps(z1, a);
    z1 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, b1), _mm_mul_ps(p, y)), z2);
    z2 = _mm_add_ps(_mm_mul_ps(q, y), a);
    return y;
}

// The same, with only the lanes set in `active` taking a sample: the others
// keep their memory, and their outputs are not to be read.
__attribute__((always_inline)) static inline __m128 resampler_sections4_in(__m128 active, __m128 x, __m128 b0,
                                                                        __m128 b1, __m128 p, __m128 q, __m128& z1,
                                                                        __m128& z2)
{
    __m128 n1 = z1, n2 = z2;
    __m128 y = resampler_sections4(x, b0, b1, p, q, n1, n2);
    z1 = _mm_or_ps(_mm_and_ps(active, n1), _mm_andnot_ps(active, z1));
    z2 = _mm_or_ps(_mm_and_ps(active, n2), _mm_andnot_ps(active, z2));
    return y;
}

// The inputs of four sections: lane 0 from first's lane 0, lane k from
// lane k - 1 of the outputs y.
__attribute__((always_inline)) static inline __m128 resampler_shift_in(__m128 y, __m128 first)
{
    return _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(y), 4)), first);
}

// One step of the wave: x enters section 0, and section 7 gives the output
// of the sample depth steps before x.
__attribute__((always_inline)) static inline float resampler_wave_step(resampler_wave& w, float x)
{
    __m128 x_lo = resampler_shift_in(w.y_lo, _mm_set_ss(x));
    __m128 x_hi = resampler_shift_in(w.y_hi, _mm_shuffle_ps(w.y_lo, w.y_lo, _MM_SHUFFLE(3, 3, 3, 3)));
    w.y_lo = resampler_sections4(x_lo, w.b0_lo, w.b1_lo, w.p_lo, w.q_lo, w.z1_lo, w.z2_lo);
    w.y_hi = resampler_sections4(x_hi, w.b0_hi, w.b1_hi, w.p_hi, w.q_hi, w.z1_hi, w.z2_hi);
    return _mm_cvtss_f32(_mm_shuffle_ps(w.y_hi, w.y_hi, _MM_SHUFFLE(3, 3, 3, 3)));
}

// Lane masks of four sections: the first n + 1 lanes, and the lanes from n on.
__attribute__((always_inline)) static inline __m128 resampler_lanes_to(int n)
{
    static const int32_t lanes[4][4] = {{-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}, {-1, -1, -1, -1}};
    return _mm_loadu_ps((const float*)lanes[n]);
}

__attribute__((always_inline)) static inline __m128 resampler_lanes_from(int n)
{
    static const int32_t lanes[4][4] = {{-1, -1, -1, -1}, {0, -1, -1, -1}, {0, 0, -1, -1}, {0, 0, 0, -1}};
    return _mm_loadu_ps((const float*)lanes[n]);
}

// Starts the wave on v[0] to v[depth - 1] (read, not written); the next step
// takes v[depth].  Needs at least depth + 1 samples in the run.
//
// The wave fills in depth steps of its own: at step t, sample t enters
// section 0 and only sections 0 to t work, section k on sample t - k.  Each
// section so takes the samples a scalar chain would give it, in order.
__attribute__((always_inline)) static inline void resampler_wave_start(const resampler& rs, resampler_wave& w,
                                                                       const float* v)
{
    enum { depth = resampler_wave_depth };
    w.b0_lo = _mm_loadu_ps(rs.b0);
    w.b0_hi = _mm_loadu_ps(rs.b0 + 4);
    w.b1_lo = _mm_loadu_ps(rs.b1);
    w.b1_hi = _mm_loadu_ps(rs.b1 + 4);
    w.p_lo = _mm_loadu_ps(rs.p);
    w.p_hi = _mm_loadu_ps(rs.p + 4);
    w.q_lo = _mm_loadu_ps(rs.q);
    w.q_hi = _mm_loadu_ps(rs.q + 4);
    w.z1_lo = _mm_loadu_ps(rs.z1);
    w.z1_hi = _mm_loadu_ps(rs.z1 + 4);
    w.z2_lo = _mm_loadu_ps(rs.z2);
    w.z2_hi = _mm_loadu_ps(rs.z2 + 4);
    w.y_lo = _mm_setzero_ps();
    w.y_hi = _mm_setzero_ps();
#pragma GCC unroll 8
    for (int t = 0; t < depth; ++t) {
        __m128 x_hi = resampler_shift_in(w.y_hi, _mm_shuffle_ps(w.y_lo, w.y_lo, _MM_SHUFFLE(3, 3, 3, 3)));
        __m128 x_lo = resampler_shift_in(w.y_lo, _mm_set_ss(v[t]));
        if (t < 3)
            w.y_lo = resampler_sections4_in(resampler_lanes_to(t), x_lo, w.b0_lo, w.b1_lo, w.p_lo, w.q_lo, w.z1_lo,
                                            w.z2_lo);
        else
            w.y_lo = resampler_sections4(x_lo, w.b0_lo, w.b1_lo, w.p_lo, w.q_lo, w.z1_lo, w.z2_lo);
        if (t >= 4)
            w.y_hi = resampler_sections4_in(resampler_lanes_to(t - 4), x_hi, w.b0_hi, w.b1_hi, w.p_hi, w.q_hi,
                                            w.z1_hi, w.z2_hi);
    }
    // Section 7 has given nothing yet.
    w.y_hi = _mm_castsi128_ps(_mm_srli_si128(_mm_slli_si128(_mm_castps_si128(w.y_hi), 4), 4));
}

// Ends the wave after the last step of a run of count samples: the state
// goes back into rs and v[count - depth] to v[count - 1] get their outputs.
//
// The wave drains in depth steps: at step d, sections d to 7 work, section
// k on sample count - 1 - k + d, and section 7 finishes sample
// count - depth - 1 + d.  Sections below d have taken their last sample.
__attribute__((always_inline)) static inline void resampler_wave_finish(resampler& rs, resampler_wave& w, float* v,
                                                                        int32_t count)
{
    enum { depth = resampler_wave_depth };
#pragma GCC unroll 8
    for (int d = 1; d <= depth; ++d) {
        __m128 x_hi = resampler_shift_in(w.y_hi, _mm_shuffle_ps(w.y_lo, w.y_lo, _MM_SHUFFLE(3, 3, 3, 3)));
        if (d < 4) {
            __m128 x_lo = resampler_shift_in(w.y_lo, _mm_setzero_ps());
            w.y_lo = resampler_sections4_in(resampler_lanes_from(d), x_lo, w.b0_lo, w.b1_lo, w.p_lo, w.q_lo,
                                            w.z1_lo, w.z2_lo);
        }
        if (d <= 4)
            w.y_hi = resampler_sections4(x_hi, w.b0_hi, w.b1_hi, w.p_hi, w.q_hi, w.z1_hi, w.z2_hi);
        else
            w.y_hi = resampler_sections4_in(resampler_lanes_from(d - 4), x_hi, w.b0_hi, w.b1_hi, w.p_hi, w.q_hi,
                                            w.z1_hi, w.z2_hi);
        v[count - depth - 1 + d] = _mm_cvtss_f32(_mm_shuffle_ps(w.y_hi, w.y_hi, _MM_SHUFFLE(3, 3, 3, 3)));
    }
    _mm_storeu_ps(rs.z1, w.z1_lo);
    _mm_storeu_ps(rs.z1 + 4, w.z1_hi);
    _mm_storeu_ps(rs.z2, w.z2_lo);
    _mm_storeu_ps(rs.z2 + 4, w.z2_hi);
}

// Zero insertion for upsampling: n samples of src become n * ratio samples
// of dst, to be filtered.
void resampler_stuff(const resampler& rs, const float* src, float* dst, int32_t n);

// The decimation of n filtered samples of v into dst, counting across calls;
// returns how many were written.
int32_t resampler_pick(resampler& rs, const float* v, int32_t n, float* dst);
