// SPDX-License-Identifier: BSL-1.0
// Control values outside the declared ranges, as automation, presets of other
// versions, MIDI learn and hosts that ignore the ranges send them: the audio
// is exactly that of the nearest value inside the range, and stays finite.
#include "AudioRig.hpp"
#include "Lv2TestHost.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace Lv2TestHost {
namespace {

// Ports 3 to 7: enabled, colour, feedback depth, feedback bass cut, mix.
enum Control : uint32_t { kEnabled, kColour, kDepth, kBassCut, kMix, kControlCount };

constexpr uint32_t kFirstControlPort = 3;
constexpr uint32_t kBlock = 256;
constexpr uint32_t kBlocks = 200; // about a second at 48 kHz
constexpr float kInf = std::numeric_limits<float>::infinity();

// Depth 99 and colour on: the feedback at its strongest, where a value
// beyond the range blows the loop up.
constexpr std::array<float, kControlCount> kPorts = {1.0f, 1.0f, 99.0f, 500.0f, 50.0f};

std::vector<float> render(Control control, float value) {
    StandardHost host;
    Instance instance(48000.0, host.features.array());
    EXPECT_TRUE(instance.valid());
    if (!instance.valid())
        return {};
    std::array<float, kControlCount> ports = kPorts;
    ports[control] = value;
    for (uint32_t i = 0; i < kControlCount; ++i)
        instance.connect(kFirstControlPort + i, &ports[i]);
    AudioRig rig(instance, Placement::Separate, kBlock);
    const std::vector<float> input = noise(size_t{kBlock} * kBlocks);
    const std::vector<float> lfo = lfoRamp(input.size(), 2.0 / 48000.0);
    std::vector<float> output;
    instance.activate();
    for (uint32_t block = 0; block < kBlocks; ++block) {
        const size_t at = size_t{block} * kBlock;
        rig.runBlock(input.data() + at, lfo.data() + at, kBlock, output);
    }
    instance.deactivate();
    return output;
}

struct OutOfRange {
    const char* name;
    Control control;
    float sent;
    float sameAs; // the nearest value inside the range
};

void PrintTo(const OutOfRange& c, std::ostream* os) {
    *os << c.name;
}

class OutOfRangeControl : public testing::TestWithParam<OutOfRange> {};

TEST_P(OutOfRangeControl, SoundsAsTheNearestValueInRange) {
    const OutOfRange& c = GetParam();
    const std::vector<float> sent = render(c.control, c.sent);
    ASSERT_EQ(sent.size(), size_t{kBlock} * kBlocks);
    EXPECT_TRUE(std::all_of(sent.begin(), sent.end(), [](float x) { return std::isfinite(x); }));
    EXPECT_TRUE(sameSamples(sent, render(c.control, c.sameAs)));
}

// The enabled port is the inverted bypass (0 to 1); the colour keeps its
// on/off rule; NaN on a port counts as no change, so the defaults hold.
INSTANTIATE_TEST_SUITE_P(Values, OutOfRangeControl,
                         testing::Values(OutOfRange{"Enabled2", kEnabled, 2.0f, 1.0f},
                                         OutOfRange{"EnabledMinus5", kEnabled, -5.0f, 0.0f},
                                         OutOfRange{"EnabledInf", kEnabled, kInf, 1.0f},
                                         OutOfRange{"Colour7", kColour, 7.0f, 1.0f},
                                         OutOfRange{"ColourMinusInf", kColour, -kInf, 1.0f},
                                         OutOfRange{"Depth150", kDepth, 150.0f, 99.0f},
                                         OutOfRange{"Depth1e9", kDepth, 1e9f, 99.0f},
                                         OutOfRange{"DepthMinus1e9", kDepth, -1e9f, 0.0f},
                                         OutOfRange{"DepthInf", kDepth, kInf, 99.0f},
                                         OutOfRange{"DepthMinusInf", kDepth, -kInf, 0.0f},
                                         OutOfRange{"DepthMinusOne", kDepth, -1.0f, 0.0f},
                                         OutOfRange{"DepthNaN", kDepth, std::nanf(""), 75.0f},
                                         OutOfRange{"BassCutMinus5", kBassCut, -5.0f, 10.0f},
                                         OutOfRange{"BassCutZero", kBassCut, 0.0f, 10.0f},
                                         OutOfRange{"BassCutMinusInf", kBassCut, -kInf, 10.0f},
                                         OutOfRange{"BassCut1e6", kBassCut, 1e6f, 5000.0f},
                                         OutOfRange{"BassCutInf", kBassCut, kInf, 5000.0f},
                                         OutOfRange{"MixInf", kMix, kInf, 100.0f},
                                         OutOfRange{"MixMinus1000", kMix, -1000.0f, 0.0f},
                                         OutOfRange{"Mix1e30", kMix, 1e30f, 100.0f},
                                         OutOfRange{"MixMinusInf", kMix, -kInf, 0.0f},
                                         OutOfRange{"MixJustAbove100", kMix, 100.00001f, 100.0f},
                                         OutOfRange{"MixNaN", kMix, std::nanf(""), 50.0f}),
                         [](const testing::TestParamInfo<OutOfRange>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace Lv2TestHost
