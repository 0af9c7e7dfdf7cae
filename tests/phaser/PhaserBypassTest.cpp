// SPDX-License-Identifier: BSL-1.0
// The plug-in's bypass: the DSP fades the effect out, then the plug-in
// clears the DSP and copies the input until the bypass goes off again. Which
// blocks the DSP processed is shown by comparing with the reference.
#include "PhaserTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using PhaserPluginTest::kBlockSize;
using PhaserPluginTest::kSampleRate;
using PhaserPluginTest::Stimulus;
using TestSupport::kBypassSettledMeter;
using TestSupport::PluginDrivenPhaser;

class PhaserBypass : public testing::Test {
protected:
    void SetUp() override { start(); }

    // A new plug-in, and its reference driven alongside it.
    void start() {
        fPlugin = PhaserPluginTest::createPhaser();
        ASSERT_NE(fPlugin, nullptr);
        fReference = std::make_unique<PluginDrivenPhaser>(kSampleRate);
    }

    void setBypass(float value) {
        fPlugin->setParameterValue(0, value);
        fReference->setParameter(OrvelPhaserDsp::kBypass, value);
    }

    // One block through both; they must agree sample for sample.
    std::vector<float> expectProcessedBlock() {
        fStimulus.nextNoise();
        const std::vector<float> output = PhaserPluginTest::runBlock(*fPlugin, fStimulus);
        EXPECT_EQ(output, PhaserPluginTest::runBlock(*fReference, fStimulus));
        return output;
    }

    // A copied block leaves the DSP as the settling left it: cleared.
    void expectCopiedBlock() {
        fStimulus.nextNoise();
        EXPECT_EQ(PhaserPluginTest::runBlock(*fPlugin, fStimulus), fStimulus.audio());
        EXPECT_EQ(fPlugin->getDspState(), OrvelPhaserDsp::DspState{});
    }

    // The plug-in's DSP must start from cleared state, as a fresh one does.
    void expectFreshStart(int blocks) {
        fReference = std::make_unique<PluginDrivenPhaser>(kSampleRate);
        for (int block = 0; block < blocks; ++block) {
            SCOPED_TRACE(block);
            expectProcessedBlock();
        }
    }

    void expectFadeOutThenCopies(float on);

    std::unique_ptr<PhaserPlugin> fPlugin;
    std::unique_ptr<PluginDrivenPhaser> fReference;
    Stimulus fStimulus;
};

// Blocks until a meter that starts at `meter` and falls by the smoothing pole
// per frame is below the threshold.
int blocksUntilSettled(double meter) {
    const double framesNeeded = std::log(kBypassSettledMeter / meter) / (-10.0 / kSampleRate);
    return static_cast<int>(std::ceil(framesNeeded / kBlockSize));
}

// Switched on while running: the DSP keeps processing while it fades the
// effect out, then the plug-in copies.
void PhaserBypass::expectFadeOutThenCopies(float on) {
    setBypass(on);
    const double meterAtSwitch = fReference->dsp().getBypassMeter();
    int processed = 0;
    std::vector<float> lastProcessed;
    while (static_cast<double>(fReference->dsp().getBypassMeter()) >= kBypassSettledMeter &&
           processed < 1000) {
        lastProcessed = expectProcessedBlock();
        ++processed;
    }
    EXPECT_NEAR(processed, blocksUntilSettled(meterAtSwitch), 1);
    // The last processed block still carries some of the effect.
    EXPECT_NE(lastProcessed, fStimulus.audio());
    for (int block = 0; block < 5; ++block) {
        SCOPED_TRACE(block);
        expectCopiedBlock();
    }
}

// On, settled, off and on again: the second switch-on fades out again
// instead of copying at once.
TEST_F(PhaserBypass, OnWhileRunningFadesOutThenCopies) {
    for (const float on : {1.0f, 0.51f}) {
        SCOPED_TRACE(on);
        start();
        fPlugin->activate();
        for (int block = 0; block < 100; ++block)
            expectProcessedBlock();
        expectFadeOutThenCopies(on);
        // Off again: the DSP was cleared when the bypass settled and has not
        // run since.
        setBypass(0.0f);
        expectFreshStart(100);
        SCOPED_TRACE("switched on a second time");
        expectFadeOutThenCopies(on);
        setBypass(0.0f);
        expectFreshStart(4);
    }
}

// Also on a re-activation after running, when the meter still reads the
// effect as fully in: activation with the bypass on settles at once.
TEST_F(PhaserBypass, OnAtActivationCopiesFromTheFirstBlock) {
    for (const int blocksBefore : {0, 20}) {
        SCOPED_TRACE(blocksBefore);
        start();
        fPlugin->activate();
        for (int block = 0; block < blocksBefore; ++block)
            expectProcessedBlock();
        setBypass(1.0f);
        fPlugin->activate();
        for (int block = 0; block < 6; ++block) {
            SCOPED_TRACE(block);
            expectCopiedBlock();
        }
        // The DSP did not run while copying: bypassed, its smoothers would
        // still have moved its state away from the cleared one.
        setBypass(0.0f);
        expectFreshStart(4);
    }
}

TEST_F(PhaserBypass, CopiesExactlyTheFrameCount) {
    setBypass(1.0f);
    fPlugin->activate();
    fStimulus.nextNoise();
    const uint32_t frames = kBlockSize - 3;
    std::vector<float> output(kBlockSize, 7.0f);
    float* outputs[] = {output.data()};
    fPlugin->run(fStimulus.inputs(), outputs, frames);
    for (uint32_t frame = 0; frame < kBlockSize; ++frame)
        ASSERT_EQ(output[frame], frame < frames ? fStimulus.audio()[frame] : 7.0f)
            << "frame " << frame;
}

// Strictly above one half is on; one half itself and NaN are off.
TEST_F(PhaserBypass, HalfIsOffAboveHalfIsOn) {
    const struct {
        float bypass;
        bool copied;
    } cases[] = {{0.5f, false},
                 {std::numeric_limits<float>::quiet_NaN(), false},
                 {0.51f, true},
                 {1.0f, true}};
    for (const auto& check : cases) {
        SCOPED_TRACE(check.bypass);
        start();
        setBypass(check.bypass);
        fPlugin->activate();
        if (check.copied) {
            expectCopiedBlock();
            setBypass(0.0f);
            expectFreshStart(2);
        } else {
            EXPECT_NE(expectProcessedBlock(), fStimulus.audio());
            setBypass(0.0f);
            expectProcessedBlock();
        }
    }
}

TEST_F(PhaserBypass, InPlaceBuffers) {
    fPlugin->activate();
    for (int block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        fStimulus.nextNoise();
        const std::vector<float> expected = PhaserPluginTest::runBlock(*fReference, fStimulus);
        std::vector<float> buffer = fStimulus.audio();
        const float* inputs[] = {buffer.data(), fStimulus.inputs()[1]};
        float* outputs[] = {buffer.data()};
        fPlugin->run(inputs, outputs, kBlockSize);
        EXPECT_EQ(buffer, expected);
    }
    setBypass(1.0f);
    fPlugin->activate();
    fStimulus.nextNoise();
    std::vector<float> buffer = fStimulus.audio();
    const float* inputs[] = {buffer.data(), fStimulus.inputs()[1]};
    float* outputs[] = {buffer.data()};
    fPlugin->run(inputs, outputs, kBlockSize);
    EXPECT_EQ(buffer, fStimulus.audio());
}

} // namespace
