// SPDX-License-Identifier: BSL-1.0
// The plug-in runs its DSP with flush-to-zero set, and leaves the calling
// thread's floating-point control register exactly as it found it.
#include "FloatingPointControl.hpp"
#include "PhaserTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

using PhaserPluginTest::kBlockSize;
using PhaserPluginTest::kSampleRate;
using PhaserPluginTest::Stimulus;

using TestSupport::FpControl;
using TestSupport::kAnyFlush;
using TestSupport::kFlushOperands;
using TestSupport::kFlushResults;
using TestSupport::kHasFlushMode;
using TestSupport::readControl;
using TestSupport::writeControl;

// Whether results and operands have flush bits of their own, so that each can
// be shown to be needed.
constexpr bool kSeparateFlushBits = kFlushOperands != 0;

// Runs the enclosing scope with exactly the given flush bits, then restores.
class FlushMode {
public:
    explicit FlushMode(FpControl bits) noexcept : fSaved(readControl()) {
        writeControl((fSaved & ~kAnyFlush) | bits);
    }
    ~FlushMode() { writeControl(fSaved); }
    FlushMode(const FlushMode&) = delete;
    FlushMode& operator=(const FlushMode&) = delete;

private:
    FpControl fSaved;
};

bool isSubnormal(float value) {
    return std::fpclassify(value) == FP_SUBNORMAL;
}

size_t countSubnormal(const float* values, size_t count) {
    size_t subnormal = 0;
    for (size_t index = 0; index < count; ++index)
        subnormal += isSubnormal(values[index]) ? 1 : 0;
    return subnormal;
}

size_t countSubnormal(const OrvelPhaserDsp::DspState& state) {
    size_t subnormal = 0;
    for (const OrvelPhaserDsp::DspStateField& f : OrvelPhaserDsp::kDspStateFields)
        subnormal += isSubnormal(state.*f.field) ? 1 : 0;
    return subnormal;
}

TEST(PhaserFlushToZero, ControlRegisterRestoredAfterRun) {
    if (!kHasFlushMode)
        GTEST_SKIP() << "no flush-to-zero control on this processor";
    Stimulus stimulus;
    std::vector<float> output(kBlockSize);
    float* outputs[] = {output.data()};
    for (const auto& [name, start] : TestSupport::kStartControls) {
        SCOPED_TRACE(testing::Message() << name << std::hex << ", start 0x" << start);
        const auto plugin = PhaserPluginTest::createPhaser();
        ASSERT_NE(plugin, nullptr);
        plugin->activate();
        stimulus.nextNoise();
        const FpControl saved = readControl();
        writeControl(start);
        const FpControl before = readControl();
        plugin->run(stimulus.inputs(), outputs, kBlockSize);
        const FpControl after = readControl();
        writeControl(saved);
        EXPECT_EQ(before, start);
        EXPECT_EQ(after, before);
    }
}

// The DC blocker state after two frames from cleared state: u1 =
// fl(pole * x0) + x1. With flushBits, the DSP runs in that mode; without a
// plug-in, a directly held DSP runs in the test's own mode.
float dcStateAfter(float x0, float x1, FpControl flushBits) {
    const float input[] = {x0, x1};
    const float lfo[] = {0.0f, 0.0f};
    float output[2];
    const auto dsp = PhaserPluginTest::createDsp();
    const FlushMode mode(flushBits);
    dsp->process(input, lfo, output, 2);
    return dsp->getState().inputDcState;
}

float pluginDcStateAfter(float x0, float x1) {
    const float input[] = {x0, x1};
    const float lfo[] = {0.0f, 0.0f};
    const float* inputs[] = {input, lfo};
    float output[2];
    float* outputs[] = {output};
    const auto plugin = PhaserPluginTest::createPhaser();
    EXPECT_NE(plugin, nullptr);
    if (plugin == nullptr)
        return NAN;
    plugin->activate();
    const FlushMode mode(0);
    plugin->run(inputs, outputs, 2);
    return plugin->getDspState().inputDcState;
}

// A normal first sample whose product with the DC pole, P, lies in the lowest
// normal binade, where every float is a multiple of the smallest subnormal.
constexpr float kFirstSample = 2e-38f;

float dcPoleProduct() {
    const float product = dcStateAfter(kFirstSample, 0.0f, 0);
    EXPECT_TRUE(std::isnormal(product));
    EXPECT_LT(product, 2.0f * 1.17549435e-38f);
    return product;
}

// Flushed results: x1 = s − P is normal and P + x1 = s is subnormal and
// exact. Both operands of that last addition are normal, so reading
// subnormal operands as zero cannot remove s; only flushing the result to
// zero can. The plug-in's DSP storing 0 where the same DSP in the test's
// mode stores s shows that results were flushed during the call (FTZ on
// x86-64, FZ on AArch64).
TEST(PhaserFlushToZero, SubnormalResultsFlushedInsideTheDsp) {
    if (!kHasFlushMode)
        GTEST_SKIP() << "no flush-to-zero control on this processor";
    const FlushMode testMode(0);
    const float subnormal = 1e-39f;
    ASSERT_TRUE(isSubnormal(subnormal));
    const float product = dcPoleProduct();
    const float secondSample = subnormal - product;
    ASSERT_TRUE(std::isnormal(secondSample));
    EXPECT_EQ(dcStateAfter(kFirstSample, secondSample, 0), subnormal);
    if (kSeparateFlushBits) {
        EXPECT_EQ(dcStateAfter(kFirstSample, secondSample, kFlushOperands), subnormal);
    }
    EXPECT_EQ(pluginDcStateAfter(kFirstSample, secondSample), 0.0f);
}

// Flushed operands: with a subnormal x1, P + x1 is normal and differs from P.
// The result is normal, so flushing results cannot turn it into P; only
// reading the subnormal operand as zero can (DAZ on x86-64; FZ on AArch64
// covers operands too).
TEST(PhaserFlushToZero, SubnormalOperandsFlushedInsideTheDsp) {
    if (!kHasFlushMode)
        GTEST_SKIP() << "no flush-to-zero control on this processor";
    const FlushMode testMode(0);
    const float subnormal = 1e-40f;
    ASSERT_TRUE(isSubnormal(subnormal));
    const float product = dcPoleProduct();
    const float unflushed = product + subnormal;
    ASSERT_NE(unflushed, product);
    EXPECT_EQ(dcStateAfter(kFirstSample, subnormal, 0), unflushed);
    if (kSeparateFlushBits) {
        EXPECT_EQ(dcStateAfter(kFirstSample, subnormal, kFlushResults), unflushed);
    }
    EXPECT_EQ(pluginDcStateAfter(kFirstSample, subnormal), product);
}

// A tiny DC level, then seconds of silence: every recursive signal decays
// through the subnormal range. The plug-in's output and its DSP's state hold
// none at any block; the same DSP run without flushing, on the same input,
// does, which shows that the check can see them.
TEST(PhaserFlushToZero, DecayLeavesNoSubnormals) {
    if (!kHasFlushMode)
        GTEST_SKIP() << "no flush-to-zero control on this processor";
    const FlushMode testMode(0);
    const auto plugin = PhaserPluginTest::createPhaser();
    ASSERT_NE(plugin, nullptr);
    plugin->activate();
    const auto unflushed = PhaserPluginTest::createDsp();
    Stimulus stimulus;
    const int dcBlocks = static_cast<int>(0.5 * kSampleRate / kBlockSize);
    const int silentBlocks = static_cast<int>(3.0 * kSampleRate / kBlockSize);
    size_t pluginSubnormals = 0;
    size_t unflushedSubnormals = 0;
    for (int block = 0; block < dcBlocks + silentBlocks; ++block) {
        stimulus.nextConstant(block < dcBlocks ? 1e-30f : 0.0f);
        const std::vector<float> output = PhaserPluginTest::runBlock(*plugin, stimulus);
        pluginSubnormals +=
            countSubnormal(output.data(), output.size()) + countSubnormal(plugin->getDspState());
        const std::vector<float> reference = PhaserPluginTest::processBlock(*unflushed, stimulus);
        unflushedSubnormals += countSubnormal(reference.data(), reference.size()) +
                               countSubnormal(unflushed->getState());
    }
    EXPECT_EQ(pluginSubnormals, 0u);
    EXPECT_GT(unflushedSubnormals, 0u);
}

} // namespace
