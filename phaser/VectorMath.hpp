// SPDX-License-Identifier: BSL-1.0
// The exponentials of the signal path over runs of frames, and the peak of a
// run. The exponentials are plain arithmetic in every lane, so that the
// compiler runs them as wide as the processor allows and inlines them where a
// call of one frame would otherwise wait for a library routine; lane for lane
// the same operations, so the same value at any width and in any call.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace OrvelPhaserDsp {

namespace Exponential {

// Added and taken away again, it rounds a value below 2^22 in magnitude to
// the nearest integer, which its sum holds in the low bits of its mantissa.
constexpr float kRounder = 12582912.0f; // 1.5 * 2^23
constexpr uint32_t kRounderBits = 0x4B400000u;
constexpr uint32_t kExponentBias = 127u;
constexpr int kMantissaBits = 23;
constexpr float kLog2e = 1.44269504f;
constexpr float kLn2 = 0.693147181f;
// ln 2 in two parts: the first has few enough bits that its product with the
// integer part is exact.
constexpr float kLn2High = 0.693359375f;
constexpr float kLn2Low = -2.12194440e-4f;
// The range of the integer part for exp2: 2^n stays a normal number.
constexpr float kLowestPower = -126.0f;
constexpr float kHighestPower = 127.0f;
// The range for exp: at the lowest the integer part is -127, whose power's
// bits are those of 0: just below the smallest normal number exp gives
// subnormal values, further down 0.
constexpr float kLowestExponent = -88.0f;
constexpr float kHighestExponent = 88.0f;

// e^r = 1 + r + r^2 q(r) for |r| <= ln 2 / 2: q a Chebyshev fit of degree 4,
// 8e-9 from e^r at most; with the rounding of each step within 1.1 ulp of the
// exact value over the exponents the signal path takes (checked for every
// float of exp2 over [-8, 5] and exp over [-87, 0]). The powers are grouped
// in pairs, so that the steps wait on each other less than in Horner's form.
constexpr float kQ0 = 0.5f;
constexpr float kQ1 = 0.166665767f;
constexpr float kQ2 = 0.0416665542f;
constexpr float kQ3 = 0.00836323288f;
constexpr float kQ4 = 0.00139262508f;

// e^r times 2^n, n in the bits of shifted, the integer part plus kRounder.
inline float scaledExp(float r, float shifted) {
    const float r2 = r * r;
    const float q = (kQ0 + kQ1 * r) + r2 * ((kQ2 + kQ3 * r) + r2 * kQ4);
    const float e = 1.0f + (r + r2 * q);
    uint32_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const uint32_t powerBits = (bits - kRounderBits + kExponentBias) << kMantissaBits;
    float power;
    std::memcpy(&power, &powerBits, sizeof power);
    return e * power;
}

// The limits of the exponents, a pass of their own over a run of frames: in
// the pass of the kernel, the comparisons, which may raise a floating-point
// exception, keep the compiler from running the frames as vectors.
inline float limitedPower(float x) {
    return std::min(std::max(x, kLowestPower), kHighestPower);
}

inline float limitedExponent(float x) {
    return std::min(std::max(x, kLowestExponent), kHighestExponent);
}

// 2^x and e^x for x within their limits.
inline float exp2Within(float x) {
    const float shifted = x + kRounder;
    const float whole = shifted - kRounder;
    return scaledExp((x - whole) * kLn2, shifted);
}

inline float expWithin(float x) {
    const float shifted = x * kLog2e + kRounder;
    const float whole = shifted - kRounder;
    return scaledExp((x - whole * kLn2High) - whole * kLn2Low, shifted);
}

} // namespace Exponential

// v[i] = exp(v[i]) and v[i] = exp2(v[i]) in place for the frames, each v[i]
// finite; beyond the range of normal results, exp2 gives the nearest power's
// value, exp 0 below and e^88 above.
inline void expFrames(float* v, int frames) {
    for (int i = 0; i < frames; ++i)
        v[i] = Exponential::limitedExponent(v[i]);
    for (int i = 0; i < frames; ++i)
        v[i] = Exponential::expWithin(v[i]);
}

inline void exp2Frames(float* v, int frames) {
    for (int i = 0; i < frames; ++i)
        v[i] = Exponential::limitedPower(v[i]);
    for (int i = 0; i < frames; ++i)
        v[i] = Exponential::exp2Within(v[i]);
}

// The exponential of one value, the same as a frame of expFrames.
inline float expOf(float x) {
    return Exponential::expWithin(Exponential::limitedExponent(x));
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
