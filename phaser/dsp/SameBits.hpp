// SPDX-License-Identifier: BSL-1.0
// Two floats with the same bits are the very same value: -0 and 0 differ, and
// so does each NaN from every other one.
#pragma once

#include <cstdint>
#include <cstring>

namespace OrvelPhaserDsp {

inline bool d_sameBits(float a, float b) {
    uint32_t x;
    uint32_t y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

} // namespace OrvelPhaserDsp
