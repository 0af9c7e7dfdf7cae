// SPDX-License-Identifier: BSL-1.0
// The sweep: the shape of one period over the LFO phase, read by linear
// interpolation between neighbouring entries; 1 at phase 0 (the top of the
// sweep) and 0 at phase 0.5 (the bottom).
#pragma once

#include <array>
#include <cmath>

namespace OrvelPhaserDsp {

constexpr int kSweepTableSize = 128;
static_assert((kSweepTableSize & (kSweepTableSize - 1)) == 0, "the lookup wraps by a mask");
using SweepTable = std::array<float, kSweepTableSize>;

// The process-wide sweep shape, one period over the LFO phase; filled on the
// first call, from whichever thread, and never written again.
const SweepTable& d_sweepTable();

// Each entry with the one after it (the first after the last), which the
// lookup interpolates between: one load gives both.
struct alignas(8) SweepSegment {
    float start;
    float end;
};
static_assert(sizeof(SweepSegment) == 2 * sizeof(float), "a segment is one 8-byte load");
using SweepSegments = std::array<SweepSegment, kSweepTableSize>;

// The process-wide table's segments, filled and shared as the table is.
const SweepSegments& d_sweepSegments();

// The phase's scale to a table index.
constexpr float kIndexScale = 128.0f;

// 128 times the phase, inside the lookup's domain (-1, 128). Other phases are
// wrapped into one period; a phase that is not finite reads as 0.
inline float d_wrappedIndex(float phase) {
    if (!std::isfinite(phase))
        return 0.0f;
    return (phase - std::floor(phase)) * kIndexScale;
}

// Without short-circuit, so that the test runs as a vector operation.
inline bool d_insideTable(float index) {
    return (index > -1.0f) & (index < kIndexScale);
}

// The phase as an index: a phase in (-1/128, 1) as it is (one between -1/128
// and 0 continues the first segment), others wrapped by whole periods.
inline float d_sweepIndex(float phase) {
    const float index = phase * kIndexScale;
    return d_insideTable(index) ? index : d_wrappedIndex(phase);
}

// The interpolation at index inside (-1, 128): the truncation gives the
// entry at 0 to 127, the sign's correction is not needed.
inline float d_interpolated(const SweepSegments& segments, float index) {
    const int i0 = static_cast<int>(index);
    const float whole = static_cast<float>(i0);
    const SweepSegment& segment = segments[i0];
    return segment.start * ((whole + 1.0f) - index) + (index - whole) * segment.end;
}

// The sweep at one frame's LFO phase.
inline float d_sweepAt(const SweepSegments& segments, float phase) {
    return d_interpolated(segments, d_sweepIndex(phase));
}

} // namespace OrvelPhaserDsp
