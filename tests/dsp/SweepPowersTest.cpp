// SPDX-License-Identifier: BSL-1.0
// The coefficient's segment form (fast/SweepPowers.hpp) against the exact
// coefficient at the same table index, and its runs of frames against its
// one-frame form.
#include "fast/SweepPowers.hpp"
#include "dsp/AllpassLoop.hpp"
#include "dsp/SameBits.hpp"
#include "dsp/SweepTable.hpp"
#include "fast/VectorMath.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace OrvelPhaserDsp;

struct Limits {
    float low;
    float high;
};

// The colour's limits, and a pair where the smoothers may rest beside them.
constexpr Limits kLimits[] = {
    {39.48682f, 96.86314f}, {62.369507f, 114.23264f}, {39.486816f, 96.86313f}};
constexpr float kRates[] = {16000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};

// The coefficient of dsp/AllpassLoop.hpp in double precision, at the sweep
// interpolated exactly between the entries of the index.
double exactCoefficient(float omega440, const Limits& l, float index) {
    const SweepSegment& segment = d_sweepSegments()[static_cast<int>(index)];
    const double t = index - std::trunc(index);
    const double sweep = segment.start + t * (static_cast<double>(segment.end) - segment.start);
    const double note = (static_cast<double>(l.high) - l.low) * sweep + (l.low - 69.0);
    return omega440 * std::exp2(note / 12.0) - 1.0;
}

// An ulp of the larger of |c| and 1 + c: where c is near 0 or near -1, the
// last step (1 + c) - 1 leaves an error of an ulp of 1 + c.
double ulpAt(double c) {
    const float magnitude = static_cast<float>(std::max(std::fabs(c), 1.0 + c));
    return std::nextafter(magnitude, 2.0f * magnitude + 1.0f) - magnitude;
}

TEST(SweepPowers, WithinTwoUlpOfTheExactCoefficient) {
    for (const float rate : kRates) {
        for (const Limits& l : kLimits) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, limits " << l.low << " " << l.high);
            const float omega440 = kOmega440 / rate;
            SweepPowers powers;
            const SweepPower* table = powers.forLimits(l.low, l.high, omega440);
            // Every segment at 256 fractions, and the continuation of the
            // first segment below index 0.
            std::vector<float> indices;
            for (int i = -64; i < kSweepTableSize * 256; ++i)
                indices.push_back(static_cast<float>(i) / 256.0f);
            for (const float index : indices) {
                const double exact = exactCoefficient(omega440, l, index);
                if (exact >= kMaxCoefficient)
                    continue;
                const float c = d_segmentCoefficientAt(table, index);
                ASSERT_LE(std::fabs(c - exact), 2.0 * ulpAt(exact)) << "at index " << index;
            }
        }
    }
}

TEST(SweepPowers, MadeAgainForOtherLimitsOrRates) {
    SweepPowers powers;
    const float omega = kOmega440 / 48000.0f;
    const float first =
        d_segmentCoefficientAt(powers.forLimits(39.48682f, 96.86314f, omega), 10.5f);
    EXPECT_NE(d_segmentCoefficientAt(powers.forLimits(62.369507f, 114.23264f, omega), 10.5f),
              first);
    EXPECT_NE(d_segmentCoefficientAt(powers.forLimits(39.48682f, 96.86314f, 2.0f * omega), 10.5f),
              first);
    EXPECT_EQ(d_segmentCoefficientAt(powers.forLimits(39.48682f, 96.86314f, omega), 10.5f), first);
}

// The lanes compute what the one-frame form does, for every count of frames
// a chunk can have (lanes and remainder), the wrapped phases included.
TEST(SweepPowers, RunsOfFramesGiveTheOneFrameValues) {
    SweepPowers powers;
    const SweepPower* table = powers.forLimits(39.48682f, 96.86314f, kOmega440 / 44100.0f);
    float lfo[32];
    for (int i = 0; i < 32; ++i)
        lfo[i] = static_cast<float>(i) * 0.0371f - 0.0073f + (i % 5 == 2 ? 1.5f : 0.0f);
    for (int frames = 1; frames <= 32; ++frames) {
        float c[32];
        d_sweepIndices(lfo, c, frames);
        d_segmentCoefficients(table, c, frames);
        for (int i = 0; i < frames; ++i) {
            const float expected = d_segmentCoefficientAt(table, d_sweepIndex(lfo[i]));
            EXPECT_TRUE(d_sameBits(c[i], expected)) << frames << " frames, frame " << i;
        }
    }
}

// Frames that all lie in one segment are found so, and read it once for the
// one-frame form's values, at each entry: the first also from just before
// the table, the last up to its end; frames in two segments are not.
TEST(SweepPowers, FramesOfOneSegmentGiveTheOneFrameValues) {
    SweepPowers powers;
    const SweepPower* table = powers.forLimits(39.48682f, 96.86314f, kOmega440 / 44100.0f);
    for (int entry = 0; entry < kSweepTableSize; ++entry) {
        const float from = entry == 0 ? -0.999f : static_cast<float>(entry);
        float index[32];
        for (int i = 0; i < 32; ++i)
            index[i] = from + (static_cast<float>((i * 13) % 32) / 32.0f) * (entry + 0.999f - from);
        for (int frames = 1; frames <= 32; ++frames) {
            float c[32];
            std::copy(index, index + frames, c);
            ASSERT_EQ(d_commonEntry(c, frames), entry) << frames << " frames";
            d_oneSegmentCoefficients(table, entry, c, frames);
            for (int i = 0; i < frames; ++i) {
                const float expected = d_segmentCoefficientAt(table, index[i]);
                EXPECT_TRUE(d_sameBits(c[i], expected)) << entry << ", frame " << i;
            }
        }
        if (entry + 1 < kSweepTableSize) {
            index[31] = static_cast<float>(entry + 1);
            EXPECT_EQ(d_commonEntry(index, 32), -1) << entry;
        }
    }
}

} // namespace
