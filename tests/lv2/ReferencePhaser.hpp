// SPDX-License-Identifier: BSL-1.0
// What the plug-in must produce, formulated from the DSP alone: the bypass
// settle rule and flush-to-zero processing around OrvelPhaserDsp::PhaserDsp.
#pragma once

#include "PhaserDsp.hpp"

#include <array>
#include <cstdint>

namespace Lv2TestHost {

// DSP parameter values, by parameter index: bypass, colour, feedback depth,
// feedback bass cut, dry/wet mix.
using Parameters = std::array<float, 5>;

constexpr Parameters kDefaultParameters = {0.0f, 1.0f, 75.0f, 500.0f, 50.0f};

class ReferencePhaser {
public:
    explicit ReferencePhaser(float sampleRate);

    void setParameters(const Parameters& parameters);
    void activate();
    // What a plug-in told of a new sample rate would do: new constants, cleared state.
    void reinitialise(float sampleRate);
    void run(const float* input, const float* lfo, float* output, uint32_t frames);

    // Blocks passed through as copies once the bypass had settled.
    uint32_t copiedBlocks() const { return fCopiedBlocks; }

private:
    bool bypassSettled();

    OrvelPhaserDsp::PhaserDsp fDsp;
    bool fSettled = false;
    uint32_t fCopiedBlocks = 0;
};

} // namespace Lv2TestHost
