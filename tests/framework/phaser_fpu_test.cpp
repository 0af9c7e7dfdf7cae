// SPDX-License-Identifier: BSL-1.0
// The plug-in runs its DSP with flush-to-zero set, and leaves the calling
// thread's floating-point control register exactly as it found it.
#include "phaser_test_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

using PhaserTest::kBlockSize;
using PhaserTest::kSampleRate;
using PhaserTest::Stimulus;

// The register, read and written here independently of the plug-in.
#if defined(__x86_64__)
constexpr bool kHasFlushMode = true;
using Control = unsigned int;
constexpr Control kFlushResults = 1u << 15; // MXCSR FTZ
constexpr Control kFlushOperands = 1u << 6; // MXCSR DAZ
constexpr Control kAnyFlush = kFlushResults | kFlushOperands;
// Default, flush bits, the three other rounding modes, and status flags
// already raised (precision, denormal and invalid; all of them).
constexpr Control kStartValues[] = {0x1F80, 0x9F80, 0x1FC0, 0x9FC0, 0x3F80,
                                    0x5F80, 0x7F80, 0x1FA3, 0x9FFF};

Control readControl() noexcept {
    return _mm_getcsr();
}
void writeControl(Control value) noexcept {
    _mm_setcsr(value);
}
#elif defined(__aarch64__)
constexpr bool kHasFlushMode = true;
using Control = uint64_t;
constexpr Control kFlushResults = Control{1} << 24; // FPCR FZ, operands too
constexpr Control kFlushOperands = 0;
constexpr Control kAnyFlush = kFlushResults;
// Default, FZ, the three other rounding modes, default NaN, and a mix.
constexpr Control kStartValues[] = {
    0, 1u << 24, 1u << 22, 2u << 22, 3u << 22, 1u << 25, (1u << 25) | (1u << 24) | (2u << 22)};

Control readControl() noexcept {
    Control value;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(value) : : "memory");
    return value;
}
void writeControl(Control value) noexcept {
    __asm__ __volatile__("msr fpcr, %0" : : "r"(value) : "memory");
}
#else
constexpr bool kHasFlushMode = false;
using Control = unsigned int;
constexpr Control kFlushResults = 0;
constexpr Control kFlushOperands = 0;
constexpr Control kAnyFlush = 0;
constexpr Control kStartValues[] = {0};

Control readControl() noexcept {
    return 0;
}
void writeControl(Control) noexcept {}
#endif

// Whether results and operands have flush bits of their own, so that each can
// be shown to be needed.
constexpr bool kSeparateFlushBits = kFlushOperands != 0;

// Runs the enclosing scope with exactly the given flush bits, then restores.
class FlushMode {
public:
    explicit FlushMode(Control bits) noexcept : fSaved(readControl()) {
        writeControl((fSaved & ~kAnyFlush) | bits);
    }
    ~FlushMode() { writeControl(fSaved); }
    FlushMode(const FlushMode&) = delete;
    FlushMode& operator=(const FlushMode&) = delete;

private:
    Control fSaved;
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

TEST(PhaserFlushToZero, ControlRegisterRestoredAfterRun) {
    if (!kHasFlushMode)
        GTEST_SKIP() << "no flush-to-zero control on this processor";
    Stimulus stimulus;
    std::vector<float> output(kBlockSize);
    float* outputs[] = {output.data()};
    for (const Control start : kStartValues) {
        SCOPED_TRACE(testing::Message() << std::hex << "start 0x" << start);
        const auto plugin = PhaserTest::createPhaser();
        ASSERT_NE(plugin, nullptr);
        plugin->activate();
        stimulus.nextNoise();
        const Control saved = readControl();
        writeControl(start);
        const Control before = readControl();
        plugin->run(stimulus.inputs(), outputs, kBlockSize);
        const Control after = readControl();
        writeControl(saved);
        EXPECT_EQ(before, start);
        EXPECT_EQ(after, before);
    }
}

// State index of the input DC blocker's recursion u = pole * u + x, the
// signal whose last frame these tests steer.
constexpr size_t kInputDcState = 1;

// The DC blocker state after two frames from cleared state: u1 =
// fl(pole * x0) + x1. With flushBits, the DSP runs in that mode; without a
// plug-in, a directly held DSP runs in the test's own mode.
float dcStateAfter(float x0, float x1, Control flushBits) {
    const float input[] = {x0, x1};
    const float lfo[] = {0.0f, 0.0f};
    float output[2];
    const auto dsp = PhaserTest::createReferenceDsp();
    const FlushMode mode(flushBits);
    dsp->process(input, lfo, output, 2);
    return dsp->getState()[kInputDcState];
}

float pluginDcStateAfter(float x0, float x1) {
    const float input[] = {x0, x1};
    const float lfo[] = {0.0f, 0.0f};
    const float* inputs[] = {input, lfo};
    float output[2];
    float* outputs[] = {output};
    const auto plugin = PhaserTest::createPhaser();
    EXPECT_NE(plugin, nullptr);
    if (plugin == nullptr)
        return NAN;
    plugin->activate();
    const FlushMode mode(0);
    plugin->run(inputs, outputs, 2);
    return plugin->getDspState()[kInputDcState];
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
    const auto plugin = PhaserTest::createPhaser();
    ASSERT_NE(plugin, nullptr);
    plugin->activate();
    const auto unflushed = PhaserTest::createReferenceDsp();
    Stimulus stimulus;
    const int dcBlocks = static_cast<int>(0.5 * kSampleRate / kBlockSize);
    const int silentBlocks = static_cast<int>(3.0 * kSampleRate / kBlockSize);
    size_t pluginSubnormals = 0;
    size_t unflushedSubnormals = 0;
    for (int block = 0; block < dcBlocks + silentBlocks; ++block) {
        stimulus.nextConstant(block < dcBlocks ? 1e-30f : 0.0f);
        const std::vector<float> output = PhaserTest::runBlock(*plugin, stimulus);
        const auto state = plugin->getDspState();
        pluginSubnormals += countSubnormal(output.data(), output.size()) +
                            countSubnormal(state.data(), state.size());
        const std::vector<float> reference = PhaserTest::processBlock(*unflushed, stimulus, false);
        const auto referenceState = unflushed->getState();
        unflushedSubnormals += countSubnormal(reference.data(), reference.size()) +
                               countSubnormal(referenceState.data(), referenceState.size());
    }
    EXPECT_EQ(pluginSubnormals, 0u);
    EXPECT_GT(unflushedSubnormals, 0u);
}

} // namespace
