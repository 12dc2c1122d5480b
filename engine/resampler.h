// Integer-ratio resampler: zero insertion or decimation around a 16th-order
// inverse Chebyshev low-pass made of eight second-order sections.
#pragma once

#include <cstdint>
#include <emmintrin.h>

enum { resampler_sections = 8 };

struct resampler {
    int32_t ratio;          // r > 0 upsamples by r, -r downsamples by r
    int32_t section_count;  // always resampler_sections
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

// Starts the wave on v[0] to v[depth - 1] (read, not written); the next step
// takes v[depth].  Needs at least depth + 1 samples in the run.
void resampler_wave_start(resampler& rs, resampler_wave& w, const float* v);

// One step of the wave: x enters section 0, and section 7 gives the output
// of the sample depth steps before x.
__attribute__((always_inline)) static inline float resampler_wave_step(resampler_wave& w, float x)
{
    __m128 x_lo = _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(w.y_lo), 4)), _mm_set_ss(x));
    __m128 x_hi = _mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(w.y_hi), 4)),
                              _mm_shuffle_ps(w.y_lo, w.y_lo, _MM_SHUFFLE(3, 3, 3, 3)));
    __m128 a_lo = _mm_mul_ps(w.b0_lo, x_lo), a_hi = _mm_mul_ps(w.b0_hi, x_hi);
    w.y_lo = _mm_add_ps(w.z1_lo, a_lo);
    w.y_hi = _mm_add_ps(w.z1_hi, a_hi);
    w.z1_lo = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x_lo, w.b1_lo), _mm_mul_ps(w.p_lo, w.y_lo)), w.z2_lo);
    w.z1_hi = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x_hi, w.b1_hi), _mm_mul_ps(w.p_hi, w.y_hi)), w.z2_hi);
    w.z2_lo = _mm_add_ps(_mm_mul_ps(w.q_lo, w.y_lo), a_lo);
    w.z2_hi = _mm_add_ps(_mm_mul_ps(w.q_hi, w.y_hi), a_hi);
    return _mm_cvtss_f32(_mm_shuffle_ps(w.y_hi, w.y_hi, _MM_SHUFFLE(3, 3, 3, 3)));
}

// Ends the wave after the last step of a run of count samples: the state
// goes back into rs and v[count - depth] to v[count - 1] get their outputs.
void resampler_wave_finish(resampler& rs, resampler_wave& w, float* v, int32_t count);

// Zero insertion for upsampling: n samples of src become n * ratio samples
// of dst, to be filtered.
void resampler_stuff(const resampler& rs, const float* src, float* dst, int32_t n);

// The decimation of n filtered samples of v into dst, counting across calls;
// returns how many were written.
int32_t resampler_pick(resampler& rs, const float* v, int32_t n, float* dst);
