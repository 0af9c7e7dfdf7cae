// SPDX-License-Identifier: BSL-1.0
// The tests' white noise: the same sequence from the same seed on every
// machine and compiler, so that a failing comparison can be reproduced.
#pragma once

#include <cstdint>

namespace TestSupport {

// A 32-bit linear congruential generator (Numerical Recipes' constants); each
// sample is made from the top 24 bits of the state.
class Noise {
public:
    static constexpr uint32_t kDefaultSeed = 12345;

    explicit Noise(uint32_t seed = kDefaultSeed) noexcept : fState(seed) {}

    // Uniform in [-0.5, 0.5), a multiple of 2^-24: the same value as a float
    // or a double.
    double next() noexcept {
        fState = fState * 1664525u + 1013904223u;
        return static_cast<double>(fState >> 8) * 0x1p-24 - 0.5;
    }

    float nextFloat() noexcept { return static_cast<float>(next()); }

    // Uniform in [-1, 1): twice next(), exactly.
    double nextBipolar() noexcept { return 2.0 * next(); }

private:
    uint32_t fState;
};

} // namespace TestSupport
