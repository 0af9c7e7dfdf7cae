// SPDX-License-Identifier: BSL-1.0
// The sweep shape over one period of the LFO phase, and its interpolating
// lookup (inline: it runs once per chunk, and a call of a few frames pays for
// each call).
#pragma once

#include <array>
#include <cmath>

namespace OrvelPhaserDsp {

constexpr int kSweepTableSize = 128;
static_assert((kSweepTableSize & (kSweepTableSize - 1)) == 0, "the lookup wraps by a mask");
using SweepTable = std::array<float, kSweepTableSize>;

// The process-wide sweep shape, one period over the LFO phase; filled on the
// first call, from whichever thread, and never written again.
const SweepTable& sweepTable();

// The phase's scale to a table index.
constexpr float kIndexScale = 128.0f;

// 128 times the phase, inside the lookup's domain (-1, 128). Other phases are
// wrapped into one period; a phase that is not finite reads as 0.
inline float wrappedIndex(float phase) {
    if (!std::isfinite(phase))
        return 0.0f;
    return (phase - std::floor(phase)) * kIndexScale;
}

// Without short-circuit, so that the test runs as a vector operation.
inline bool insideTable(float index) {
    return (index > -1.0f) & (index < kIndexScale);
}

// sweep[i] for the phase lfo[i]: linear interpolation between neighbouring
// entries, 1 at phase 0 and 0 at phase 0.5. Phases outside the table wrap by
// whole periods; a phase that is not finite reads as 0.
inline void lookUpSweep(const SweepTable& table, const float* lfo, float* sweep, int frames) {
    float* s = sweep;
    int inside = 0;
    for (int i = 0; i < frames; ++i) {
        s[i] = lfo[i] * kIndexScale;
        inside += insideTable(s[i]);
    }
    if (inside != frames) {
        for (int i = 0; i < frames; ++i) {
            if (!insideTable(s[i]))
                s[i] = wrappedIndex(lfo[i]);
        }
    }
    for (int i = 0; i < frames; ++i) {
        const float index = s[i];
        const int i0 = static_cast<int>(index);
        const float whole = static_cast<float>(i0);
        // index is inside (-1, 128) here, so i0 is 0 to 127: the mask is
        // the remainder, without the sign's correction.
        const int i1 = (i0 + 1) & (kSweepTableSize - 1);
        s[i] = table[i0] * ((whole + 1.0f) - index) + (index - whole) * table[i1];
    }
}

} // namespace OrvelPhaserDsp
