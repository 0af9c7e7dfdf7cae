// SPDX-License-Identifier: BSL-1.0
// run leaves the host's floating-point modes as they were, whatever they were,
// on every path: processing, zero frames, fading out and passing through.
#include "AudioRig.hpp"
#include "FloatingPointControl.hpp"
#include "Lv2TestHost.hpp"

#include <gtest/gtest.h>

namespace Lv2TestHost {
namespace {

using TestSupport::FpControl;
using TestSupport::kStatusFlags;
using ControlCase = TestSupport::NamedControl<FpControl>;

class ControlRegister : public testing::TestWithParam<ControlCase> {};

// The modes must come back unchanged, and no flag the host had raised may be lost.
TEST_P(ControlRegister, IsUnchangedAcrossRun) {
    const FpControl start = GetParam().value;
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
            TestSupport::writeControl(start);
            rig.runBlock(input.data(), lfo.data(), frames, output);
            const FpControl after = TestSupport::readControl();
            TestSupport::writeControl(TestSupport::kDefaultControl);
            SCOPED_TRACE(testing::Message() << "phase " << phase << ", block " << block);
            EXPECT_EQ(after & ~kStatusFlags, start & ~kStatusFlags);
            EXPECT_EQ(after & start & kStatusFlags, start & kStatusFlags);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(StartingValues, ControlRegister,
                         testing::ValuesIn(TestSupport::kStartControls),
                         [](const testing::TestParamInfo<ControlCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace Lv2TestHost
