// SPDX-License-Identifier: BSL-1.0
// The exponentials of the signal path over runs of frames, four at a time
// through the C library's vector maths where it has them. Inline: they run
// once or twice per chunk, and a call of a few frames pays for each call.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The C library's vector maths (libmvec), called directly by its vector-ABI
// names: compilers only turn expf calls into these under -ffast-math, and the
// smoothers cannot afford that.
#if defined(__GLIBC__)
#if defined(__x86_64__) && __GLIBC_PREREQ(2, 35)
#include <xmmintrin.h>
#define ORVEL_VECTOR_EXP 1
extern "C" __m128 _ZGVbN4v_expf(__m128);
extern "C" __m128 _ZGVbN4v_exp2f(__m128);
namespace OrvelPhaserDsp {
using Vector4 = __m128;
constexpr Vector4 (*kVectorExp)(Vector4) = _ZGVbN4v_expf;
constexpr Vector4 (*kVectorExp2)(Vector4) = _ZGVbN4v_exp2f;
} // namespace OrvelPhaserDsp
#elif defined(__aarch64__) && __GLIBC_PREREQ(2, 39)
#include <arm_neon.h>
#define ORVEL_VECTOR_EXP 1
extern "C" float32x4_t _ZGVnN4v_expf(float32x4_t);
extern "C" float32x4_t _ZGVnN4v_exp2f(float32x4_t);
namespace OrvelPhaserDsp {
using Vector4 = float32x4_t;
constexpr Vector4 (*kVectorExp)(Vector4) = _ZGVnN4v_expf;
constexpr Vector4 (*kVectorExp2)(Vector4) = _ZGVnN4v_exp2f;
} // namespace OrvelPhaserDsp
#endif
#endif

namespace OrvelPhaserDsp {

// v[i] = exp(v[i]) and v[i] = exp2(v[i]) in place for the frames. v must have
// room for frames rounded up to a multiple of 4: the lanes past the last
// frame are computed from 0 and are not to be read.
#if defined(ORVEL_VECTOR_EXP)
template <Vector4 (*kFunction)(Vector4)>
inline void applyVector(float* v, int frames) {
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        Vector4 lanes;
        std::memcpy(&lanes, v + i, sizeof lanes);
        lanes = kFunction(lanes);
        std::memcpy(v + i, &lanes, sizeof lanes);
    }
    const int rest = frames - i;
    if (rest > 0) {
        // The last one to three frames with their lanes filled in registers:
        // a vector load over values just stored one by one and spare lanes
        // would wait until every one of those stores completed.
        Vector4 lanes = {v[i], rest > 1 ? v[i + 1] : 0.0f, rest > 2 ? v[i + 2] : 0.0f, 0.0f};
        lanes = kFunction(lanes);
        std::memcpy(v + i, &lanes, sizeof lanes);
    }
}

inline void expFrames(float* v, int frames) {
    applyVector<kVectorExp>(v, frames);
}

inline void exp2Frames(float* v, int frames) {
    applyVector<kVectorExp2>(v, frames);
}
#else
inline void expFrames(float* v, int frames) {
    for (int i = 0; i < frames; ++i)
        v[i] = std::exp(v[i]);
}

inline void exp2Frames(float* v, int frames) {
    for (int i = 0; i < frames; ++i)
        v[i] = std::exp2(v[i]);
}
#endif

// The exponential of one value, through the same routine as a run of frames:
// the vector and the scalar routines may differ in the last bits.
inline float expOf(float x) {
    float lanes[4] = {x, x, x, x};
    expFrames(lanes, 4);
    return lanes[0];
}

// The largest magnitude among the frames; a NaN is passed over. Four lanes
// at a time where the processor has them: a scalar maximum is a chain of
// dependent steps, and IEEE comparisons keep the compiler from splitting it.
inline float peakOf(const float* v, int frames) {
    float peak = 0.0f;
    int i = 0;
#if defined(__SSE2__)
    if (frames >= 4) {
        // max_ps returns its second operand where the first is NaN.
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        __m128 lanes = _mm_setzero_ps();
        for (; i + 4 <= frames; i += 4)
            lanes = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(v + i), magnitude), lanes);
        lanes = _mm_max_ps(lanes, _mm_movehl_ps(lanes, lanes));
        lanes = _mm_max_ss(lanes, _mm_shuffle_ps(lanes, lanes, 1));
        peak = _mm_cvtss_f32(lanes);
    }
#endif
    for (; i < frames; ++i)
        peak = std::max(peak, std::fabs(v[i]));
    return peak;
}

} // namespace OrvelPhaserDsp
