// SPDX-License-Identifier: BSL-1.0
// The exponentials of the signal path, e^x and 2^x, as plain arithmetic:
// lane for lane the same operations wherever they run, so the same value at
// any vector width and in any call (see fast/VectorMath.hpp for runs of
// frames), and within 1.1 ulp of the exact value.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// The exponents limited to the ranges above.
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

// e^x and 2^x of one finite value; beyond the range of normal results, 2^x
// gives the nearest power's value, e^x 0 below and e^88 above.
inline float d_expOf(float x) {
    return Exponential::expWithin(Exponential::limitedExponent(x));
}

inline float d_exp2Of(float x) {
    return Exponential::exp2Within(Exponential::limitedPower(x));
}

} // namespace OrvelPhaserDsp
