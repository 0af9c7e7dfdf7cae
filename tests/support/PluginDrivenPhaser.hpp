// SPDX-License-Identifier: BSL-1.0
// What the phaser plug-in must produce, formulated from its DSP alone: the
// DSP driven as the plug-in drives it, with the product's bypass settle rule
// and flush-to-zero processing around OrvelPhaserDsp::PhaserDsp.
#pragma once

#include "BypassSettle.hpp"
#include "PhaserDsp.hpp"

#include <array>
#include <cstdint>

namespace TestSupport {

// DSP parameter values, by parameter index: bypass, colour, feedback depth,
// feedback bass cut, dry/wet mix.
using PhaserParameters = std::array<float, OrvelPhaserDsp::NumActives>;

constexpr PhaserParameters kDefaultPhaserParameters = {0.0f, 1.0f, 75.0f, 500.0f, 50.0f};

// Below this bypass meter reading a fading bypass has finished: the plug-in
// clears the DSP and copies its input from then on (the tests' own statement
// of the threshold, which the bypass tests time against).
constexpr double kBypassSettledMeter = 1e-4;

class PluginDrivenPhaser {
public:
    explicit PluginDrivenPhaser(double sampleRate);

    void setParameter(uint32_t index, float value);
    void setParameters(const PhaserParameters& parameters);
    // The plug-in's activate: cleared state; a bypass already on has settled.
    void activate();
    // What a plug-in told of a new sample rate does: new constants, cleared state.
    void reinitialise(double sampleRate);
    // Copies once the bypass has settled, else processes under flush-to-zero.
    // output may be the same buffer as input or lfo.
    void run(const float* input, const float* lfo, float* output, uint32_t frames);

    // Blocks passed through as copies once the bypass had settled.
    uint32_t copiedBlocks() const { return fCopiedBlocks; }
    const OrvelPhaserDsp::PhaserDsp& dsp() const { return fDsp; }

private:
    OrvelPhaserDsp::PhaserDsp fDsp;
    OrvelPhaserDsp::BypassSettle fBypass;
    uint32_t fCopiedBlocks = 0;
};

} // namespace TestSupport
