// SPDX-License-Identifier: BSL-1.0
// The sweep's fast form while the sweep limits are at rest: the allpass
// coefficient of each sweep segment as one exponential of the interpolation
// fraction, so that a frame needs a short polynomial instead of the
// interpolation, the note and the full exp2 with its range reduction.
//
// What it equals. At index i + t (the entry i, t = index - i, in [0, 1), or
// in (-1, 0) before entry 0) the sweep is s = s0 + t (s1 - s0), s0 and s1 the
// segment's entries (dsp/SweepTable.hpp), and the coefficient
// (dsp/AllpassLoop.hpp, d_coefficientAt)
//     c = omega440 2^(((high - low) s + (low - 69)) / 12) - 1
//       = A e^(K t) - 1
// with, for the segment,
//     A = omega440 2^(((high - low) s0 + (low - 69)) / 12)
//     K = ln 2 (high - low) (s1 - s0) / 12.
// Writing e^x = 1 + x q(x), q(x) = 1 + x/2 + x^2/6 + x^3/24 (Taylor; what
// it leaves out, below x^5/120, is below 1.7e-8 of e^x here, a seventh of
// an ulp),
//     c = (A + (A x) q(x)) - 1,   x = K t.
// The largest step between entries is 0.0216 and high - low at most 57.4
// notes, so |x| < 0.072. A and K are worked out in double precision from the
// plain form's float operands and rounded once, so A e^(K t) is within about
// one ulp of the exact value. The last step, the one rounding that matters
// where c is near -1 (low notes at high sample rates, where 1 + c is a few
// thousandths and an ulp of c is 2e-5 of it), is the plain form's own: the
// product minus 1. (Subtracting 1 from A in the table and adding the rest
// per frame would round there twice, and take the output at 192 kHz six
// times as far from the exact one.)
// The values depend on the limits, so the table is made again whenever the
// limits at rest differ from those it was made for; while the limits move,
// the plain form runs.
#pragma once

#include "dsp/AllpassLoop.hpp"
#include "dsp/Smoothers.hpp"
#include "dsp/SweepTable.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace OrvelPhaserDsp {

// One segment's A and K: one 8-byte load, as a segment of the sweep.
struct alignas(8) SweepPower {
    float scale; // A
    float rate;  // K
};
static_assert(sizeof(SweepPower) == 2 * sizeof(float), "a segment is one 8-byte load");

constexpr float kPowerQ1 = 0.5f;
constexpr float kPowerQ2 = 0.166666672f;  // 1/6
constexpr float kPowerQ3 = 0.0416666679f; // 1/24

// The coefficient at fraction t of a segment.
inline float d_segmentCoefficient(const SweepPower& p, float t) {
    const float x = p.rate * t;
    const float x2 = x * x;
    const float q = (1.0f + x * kPowerQ1) + x2 * (kPowerQ2 + x * kPowerQ3);
    return std::min((p.scale + (p.scale * x) * q) - 1.0f, kMaxCoefficient);
}

// The coefficient at a table index inside (-1, 128) (see d_sweepIndex).
inline float d_segmentCoefficientAt(const SweepPower* powers, float index) {
    const int i0 = static_cast<int>(index);
    return d_segmentCoefficient(powers[i0], index - static_cast<float>(i0));
}

struct SweepPowers {
    static constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

    // The limits and the reference frequency the table was made for; NaN
    // before the first.
    float low = kNone;
    float high = kNone;
    float omega440 = kNone;
    std::array<SweepPower, kSweepTableSize> segments{};

    bool madeFor(float lowNote, float highNote, float omega) const {
        return d_sameBits(lowNote, low) && d_sameBits(highNote, high) &&
               d_sameBits(omega, omega440);
    }

    // Out of line and rare: once each time the limits come to rest elsewhere
    // (a change of colour) or the sample rate changes.
    void make(const SweepSegments& table, float lowNote, float highNote, float omega);

    // The table for these limits, made first if need be.
    const SweepPower* forLimits(float lowNote, float highNote, float omega) {
        if (!madeFor(lowNote, highNote, omega))
            make(d_sweepSegments(), lowNote, highNote, omega);
        return segments.data();
    }
};

} // namespace OrvelPhaserDsp
