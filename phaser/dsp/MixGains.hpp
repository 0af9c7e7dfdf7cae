// SPDX-License-Identifier: BSL-1.0
// The equal-power mix's gains, the cosine and the sine of the mix as an angle
// (dry² + wet² = 1 at any mix). Hosts automate the mix, an integer control, in
// whole percents: those 101 mixes read the gains from a table that sincosf
// filled once per process, and any other mix calls it. Either way the gains
// are sincosf's own values.
#pragma once

#include "SameBits.hpp"

#include <array>

namespace OrvelPhaserDsp {

// π/200: a mix of 0 to 100 % as an angle of 0 to π/2.
constexpr float kMixToAngle = 0.015707964f;

struct MixGains {
    float dry; // the cosine
    float wet; // the sine
};

// The gains of any mix, by sincosf. Out of line, as a call of sincosf is
// anyway: the test for a whole percent stays small enough to inline.
MixGains d_equalPowerGains(float mix);

constexpr int kWholeMixes = 101;
using MixGainTable = std::array<MixGains, kWholeMixes>;

// The gains of each whole percent from 0 to 100, filled on the first call,
// from whichever thread, and never written again.
const MixGainTable& d_mixGainTable();

// For a mix within 0 to 100. A whole percent is one with the very bits of its
// whole part: -0 is not, since its sine is -0.
inline MixGains d_mixGainsAt(const MixGainTable& table, float mix) {
    const int whole = static_cast<int>(mix);
    if (__builtin_expect(d_sameBits(static_cast<float>(whole), mix), 1))
        return table[whole];
    return d_equalPowerGains(mix);
}

} // namespace OrvelPhaserDsp
