// SPDX-License-Identifier: BSL-1.0
// What the phaser plug-in tests share: creating the plug-in as a host does,
// the text of its index check, a fixed test signal and block runners for the
// plug-in and for a DSP driven directly.
#pragma once

#include "PhaserDsp.hpp"
#include "PhaserPlugin.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PhaserTest {

constexpr double kSampleRate = 48000.0;
constexpr uint32_t kBlockSize = 256;

// Through createPlugin, with block size and sample rate handed over first.
std::unique_ptr<PhaserPlugin> createPhaser(double sampleRate = kSampleRate);

// The whole line that a failed parameter-index check prints, naming the line
// of the check in its source file.
std::string indexCheckLine();

// Audio input, LFO phase input, block by block: white noise from a fixed seed
// (or a constant level) and a 0.7 Hz phase ramp.
class Stimulus {
public:
    Stimulus() noexcept;

    void nextNoise() noexcept;
    void nextConstant(float level) noexcept;

    const float** inputs() noexcept { return fInputs; }
    const std::vector<float>& audio() const noexcept { return fAudio; }

private:
    void advanceLfo() noexcept;

    uint32_t fSeed;
    double fPhase;
    std::vector<float> fAudio;
    std::vector<float> fLfo;
    const float* fInputs[2];
};

// One block of the plug-in into a separate output buffer.
std::vector<float> runBlock(PhaserPlugin& plugin, Stimulus& stimulus);

// One block of a directly held DSP; with flushToZero, in the mode the plug-in
// runs it in, else in the calling thread's mode.
std::vector<float> processBlock(OrvelPhaserDsp::PhaserDsp& dsp, Stimulus& stimulus,
                                bool flushToZero = true);

// A DSP as the plug-in holds it right after creation at kSampleRate.
std::unique_ptr<OrvelPhaserDsp::PhaserDsp> createReferenceDsp(double sampleRate = kSampleRate);

} // namespace PhaserTest
