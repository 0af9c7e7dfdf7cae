// SPDX-License-Identifier: BSL-1.0
#include "PhaserTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace PhaserPluginTest {

// Builds what the phaser tests run and compare: plug-ins, bare DSPs, input blocks and the expected
// text of a failed index check. Creation passes block size and rate through PlugKit's globals and
// clears them again, then hands ownership to the caller, or returns null after a recorded failure.
// A test advances a Stimulus with nextNoise() or nextConstant() and passes it to one or more of
// the runners, which leave it unchanged, so several processors can be given the same block.
std::unique_ptr<PhaserPlugin> createPhaser(double sampleRate) {
    PlugKit::nextBufferSize = kBlockSize;
    PlugKit::nextSampleRate = sampleRate;
    std::unique_ptr<PlugKit::Plugin> plugin(PlugKit::createPlugin());
    PlugKit::nextBufferSize = 0;
    PlugKit::nextSampleRate = 0.0;
    auto* phaser = dynamic_cast<PhaserPlugin*>(plugin.get());
    EXPECT_NE(phaser, nullptr);
    if (phaser == nullptr)
        return nullptr;
    // Given up only after the cast has succeeded; until then this pointer destroys the plug-in on
    // the early return.
    plugin.release();
    return std::unique_ptr<PhaserPlugin>(phaser);
}

std::string indexCheckLine() {
    const std::string path = PHASER_SHARED_SOURCE;
    const std::string check = "PLUGKIT_CHECK(index < OrvelPhaserDsp::NumActives)";
    std::ifstream source(path);
    EXPECT_TRUE(source.is_open()) << path;
    int found = 0;
    int lineNumber = 0;
    for (std::string line; std::getline(source, line);) {
        // Counted before the search, so the first line is 1, as in the compiler's own line
        // numbers.
        ++lineNumber;
        if (line.find(check) != std::string::npos) {
            EXPECT_EQ(found, 0) << "the check appears more than once in " << path;
            found = lineNumber;
        }
    }
    EXPECT_NE(found, 0) << "no check in " << path;
    return "\x1b[31massertion failure: \"index < OrvelPhaserDsp::NumActives\" in file " + path +
           ", line " + std::to_string(found) + "\x1b[0m\n";
}

// fInputs holds raw pointers into the two vectors, so these get their full size here and must not
// be resized later.
Stimulus::Stimulus() noexcept
    : fNoise(), fPhase(0.0), fAudio(kBlockSize),
      fLfo(kBlockSize), fInputs{fAudio.data(), fLfo.data()} {}

void Stimulus::nextNoise() noexcept {
    for (float& sample : fAudio)
        sample = fNoise.nextFloat();
    advanceLfo();
}

void Stimulus::nextConstant(float level) noexcept {
    for (float& sample : fAudio)
        sample = level;
    advanceLfo();
}

// Writes the phase before advancing it, so the first sample is 0. A block of 256 moves it by 256 *
// 0.7 / 48000, about 0.0037, and fPhase carries it into the next block in double precision.
void Stimulus::advanceLfo() noexcept {
    for (float& phase : fLfo) {
        phase = static_cast<float>(fPhase);
        fPhase = std::fmod(fPhase + 0.7 / kSampleRate, 1.0);
    }
}

std::vector<float> runBlock(PhaserPlugin& plugin, Stimulus& stimulus) {
    std::vector<float> output(kBlockSize);
    float* outputs[] = {output.data()};
    plugin.run(stimulus.inputs(), outputs, kBlockSize);
    return output;
}

std::vector<float> runBlock(TestSupport::PluginDrivenPhaser& reference, Stimulus& stimulus) {
    std::vector<float> output(kBlockSize);
    const float** inputs = stimulus.inputs();
    reference.run(inputs[0], inputs[1], output.data(), kBlockSize);
    return output;
}

std::vector<float> processBlock(OrvelPhaserDsp::PhaserDsp& dsp, Stimulus& stimulus) {
    std::vector<float> output(kBlockSize);
    const float** inputs = stimulus.inputs();
    dsp.process(inputs[0], inputs[1], output.data(), kBlockSize);
    return output;
}

std::unique_ptr<OrvelPhaserDsp::PhaserDsp> createDsp(double sampleRate) {
    auto dsp = std::make_unique<OrvelPhaserDsp::PhaserDsp>();
    dsp->init(static_cast<float>(sampleRate));
    return dsp;
}

} // namespace PhaserPluginTest
