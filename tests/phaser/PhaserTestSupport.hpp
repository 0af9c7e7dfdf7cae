// SPDX-License-Identifier: BSL-1.0
// What the phaser plug-in tests share: creating the plug-in as a host does,
// the text of its index check, a fixed test signal and block runners for the
// plug-in, for its reference (the DSP driven as the plug-in drives it) and
// for a DSP driven directly in the test's own floating-point mode.
#pragma once

#include "Noise.hpp"
#include "PhaserDsp.hpp"
#include "PhaserPlugin.hpp"
#include "PluginDrivenPhaser.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PhaserPluginTest {

constexpr double kSampleRate = 48000.0;
constexpr uint32_t kBlockSize = 256;

// Through createPlugin, with block size and sample rate handed over first.
std::unique_ptr<PhaserPlugin> createPhaser(double sampleRate = kSampleRate);

// The whole line that a failed parameter-index check prints, naming the line
// of the check in its source file.
std::string indexCheckLine();

// Audio input, LFO phase input, block by block: the tests' white noise (or a
// constant level) and a 0.7 Hz phase ramp.
class Stimulus {
public:
    Stimulus() noexcept;

    void nextNoise() noexcept;
    void nextConstant(float level) noexcept;

    const float** inputs() noexcept { return fInputs; }
    const std::vector<float>& audio() const noexcept { return fAudio; }

private:
    void advanceLfo() noexcept;

    TestSupport::Noise fNoise;
    double fPhase;
    std::vector<float> fAudio;
    std::vector<float> fLfo;
    const float* fInputs[2];
};

// One block of the plug-in into a separate output buffer.
std::vector<float> runBlock(PhaserPlugin& plugin, Stimulus& stimulus);

// One block of the reference into a separate output buffer.
std::vector<float> runBlock(TestSupport::PluginDrivenPhaser& reference, Stimulus& stimulus);

// One block of a directly held DSP, in the calling thread's floating-point
// mode (no flush-to-zero around it).
std::vector<float> processBlock(OrvelPhaserDsp::PhaserDsp& dsp, Stimulus& stimulus);

// A DSP as the plug-in holds it right after creation at the rate.
std::unique_ptr<OrvelPhaserDsp::PhaserDsp> createDsp(double sampleRate = kSampleRate);

} // namespace PhaserPluginTest
