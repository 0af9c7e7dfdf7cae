// SPDX-License-Identifier: BSL-1.0
// A parameter's range and default: what hosts are told, and what a plug-in
// holds a value to.
#pragma once

#include <algorithm>
#include <cmath>

namespace PlugKit {

struct ParameterRanges {
    float defaultValue = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;

    // The value as a plug-in uses it: hosts treat ranges as hints, so a value
    // outside counts as the nearest end, and NaN as the default. A value
    // inside the range comes back bit for bit. Real-time safe.
    float limited(float value) const noexcept {
        if (std::isnan(value))
            return defaultValue;
        return std::min(std::max(value, minimum), maximum);
    }
};

} // namespace PlugKit
