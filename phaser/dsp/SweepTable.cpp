// SPDX-License-Identifier: BSL-1.0
#include "SweepTable.hpp"

#include <cmath>

namespace OrvelPhaserDsp {

namespace {

// The table's step in phase, 1/128 (exact).
constexpr float kPhaseStep = 0.0078125f;
// 1/0.975 and 2 asin(0.975) in single precision: over the half period the
// sine's argument reaches asin(0.975), where the scaled sine is 1 and the
// entry 0. The sweep falls from 1 to 0 and rises back mirror-wise along a
// sine that stops short of its crest: quick at the top, slower but never
// still at the bottom.
constexpr float kSineScale = 1.0256411f;
constexpr float kArgumentScale = 2.6934421f;

} // namespace

const SweepTable& d_sweepTable() {
    // A function-local static: the C++ runtime makes the one fill thread-safe,
    // and after it every call is a plain read.
    static const SweepTable table = [] {
        SweepTable entries{};
        for (int i = 0; i < kSweepTableSize; ++i) {
            const float x = static_cast<float>(i) * kPhaseStep;
            const float fold = x < 0.5f ? x : 1.0f - x;
            entries[i] = 1.0f - kSineScale * std::sin(kArgumentScale * fold);
        }
        return entries;
    }();
    return table;
}

const SweepSegments& d_sweepSegments() {
    static const SweepSegments segments = [] {
        const SweepTable& table = d_sweepTable();
        SweepSegments pairs{};
        for (int i = 0; i < kSweepTableSize; ++i)
            pairs[i] = {table[i], table[(i + 1) & (kSweepTableSize - 1)]};
        return pairs;
    }();
    return segments;
}

} // namespace OrvelPhaserDsp
