// SPDX-License-Identifier: BSL-1.0
#include "MixGains.hpp"

#include <cmath>

namespace OrvelPhaserDsp {

MixGains d_equalPowerGains(float mix) {
    float sine = 0.0f;
    float cosine = 0.0f;
    sincosf(mix * kMixToAngle, &sine, &cosine);
    return {cosine, sine};
}

const MixGainTable& d_mixGainTable() {
    // A function-local static: the C++ runtime makes the one fill thread-safe.
    static const MixGainTable table = [] {
        MixGainTable entries{};
        for (int mix = 0; mix < kWholeMixes; ++mix)
            entries[mix] = d_equalPowerGains(static_cast<float>(mix));
        return entries;
    }();
    return table;
}

} // namespace OrvelPhaserDsp
