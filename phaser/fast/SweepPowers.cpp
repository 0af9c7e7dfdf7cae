// SPDX-License-Identifier: BSL-1.0
#include "SweepPowers.hpp"

#include <cmath>

namespace OrvelPhaserDsp {

void SweepPowers::make(const SweepSegments& table, float lowNote, float highNote, float omega) {
    // The span, the base note and 1/12 are the plain form's float values
    // (dsp/AllpassLoop.hpp, d_noteOctaves): a difference there would move the
    // whole sweep by a constant factor, which the loop's resonance shows far
    // more than the rounding of each frame. The rest in double precision.
    const double span = static_cast<double>(highNote - lowNote);
    const double base = static_cast<double>(lowNote - kReferenceNote);
    const double perNote = static_cast<double>(kOctavePerNote);
    const double ln2 = std::log(2.0);
    for (int i = 0; i < kSweepTableSize; ++i) {
        const double s0 = table[i].start;
        const double s1 = table[i].end;
        const double a = static_cast<double>(omega) * std::exp2((span * s0 + base) * perNote);
        const double k = ln2 * (span * (s1 - s0)) * perNote;
        segments[i] = {static_cast<float>(a), static_cast<float>(k)};
    }
    low = lowNote;
    high = highNote;
    omega440 = omega;
}

} // namespace OrvelPhaserDsp
