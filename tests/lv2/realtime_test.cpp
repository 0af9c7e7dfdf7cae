// SPDX-License-Identifier: BSL-1.0
// run leaves the host's floating-point modes as they were, whatever they were,
// on every path: processing, zero frames, fading out and passing through.
#include "AudioRig.hpp"
#include "Lv2TestHost.hpp"

#include <gtest/gtest.h>

#include <xmmintrin.h>

namespace Lv2TestHost {
namespace {

// MXCSR bits 0 to 5 record exceptions raised so far; the rest are modes.
constexpr unsigned int kStatusFlags = 0x3f;
constexpr unsigned int kDefaultMxcsr = 0x1f80;

struct ControlCase {
    const char* name;
    unsigned int mxcsr;
};

void PrintTo(const ControlCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class ControlRegister : public testing::TestWithParam<ControlCase> {};

// The modes must come back unchanged, and no flag the host had raised may be lost.
TEST_P(ControlRegister, IsUnchangedAcrossRun) {
    const unsigned int start = GetParam().mxcsr;
    StandardHost host;
    Instance instance(48000.0, host.features.array());
    ASSERT_TRUE(instance.valid());
    AudioRig rig(instance, Placement::Separate, 512);
    float controls[5] = {1.0f, 1.0f, 75.0f, 500.0f, 50.0f};
    for (uint32_t i = 0; i < 5; ++i)
        instance.connect(3 + i, &controls[i]);
    const std::vector<float> input = noise(512);
    const std::vector<float> lfo = lfoRamp(512, 0.001);
    std::vector<float> output;

    // Enabled, then disabled long enough to fade out and be copied through.
    const uint32_t blockFrames[] = {0, 1, 33, 512, 512};
    for (int phase = 0; phase < 2; ++phase) {
        controls[0] = phase == 0 ? 1.0f : 0.0f;
        for (uint32_t block = 0; block < (phase == 0 ? std::size(blockFrames) : 100); ++block) {
            const uint32_t frames = phase == 0 ? blockFrames[block] : 512;
            _mm_setcsr(start);
            rig.runBlock(input.data(), lfo.data(), frames, output);
            const unsigned int after = _mm_getcsr();
            _mm_setcsr(kDefaultMxcsr);
            SCOPED_TRACE(testing::Message() << "phase " << phase << ", block " << block);
            EXPECT_EQ(after & ~kStatusFlags, start & ~kStatusFlags);
            EXPECT_EQ(after & start & kStatusFlags, start & kStatusFlags);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    StartingValues, ControlRegister,
    testing::Values(ControlCase{"Default", kDefaultMxcsr},
                    ControlCase{"FlushToZeroAlreadySet", kDefaultMxcsr | 0x8040},
                    ControlCase{"OnlyDenormalsAreZero", kDefaultMxcsr | 0x0040},
                    ControlCase{"RoundDown", kDefaultMxcsr | 0x2000},
                    ControlCase{"RoundUp", kDefaultMxcsr | 0x4000},
                    ControlCase{"RoundTowardZero", kDefaultMxcsr | 0x6000},
                    ControlCase{"EveryFlagRaised", kDefaultMxcsr | kStatusFlags}),
    [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Lv2TestHost
