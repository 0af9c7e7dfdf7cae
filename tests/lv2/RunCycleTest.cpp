// SPDX-License-Identifier: BSL-1.0
// The run cycle seen from a host: control ports become parameter changes only
// when they really change, the enabled port is the inverted bypass, and the
// audio equals the DSP run directly with the values the plug-in must hold.
// Every scenario also names the values a plausibly wrong binding would hold,
// and shows that its audio differs, so each comparison can fail.
#include "AudioRig.hpp"
#include "Lv2TestHost.hpp"
#include "PluginDrivenPhaser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <tuple>

namespace Lv2TestHost {
namespace {

// Control port values as the host writes them: enabled, colour, feedback
// depth, feedback bass cut, dry/wet mix (ports 3 to 7).
using PortValues = std::array<float, 5>;

constexpr uint32_t kFirstControlPort = 3;
constexpr uint32_t kControlPortCount = 5;
constexpr uint8_t kAllConnected = 0x1f;
constexpr uint32_t kMixIndex = 4;
constexpr uint8_t kMixDisconnected = kAllConnected & ~(1u << kMixIndex);

// The smallest change that is passed on.
constexpr float kThreshold = 0x1p-23f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

constexpr PortValues kDefaultPorts = {1.0f, 1.0f, 75.0f, 500.0f, 50.0f};

constexpr std::array<float, 5> with(std::array<float, 5> values, uint32_t index, float value) {
    values[index] = value;
    return values;
}

using TestSupport::PhaserParameters;

constexpr PhaserParameters kDefaults = TestSupport::kDefaultPhaserParameters;
constexpr PhaserParameters kBypassed = with(kDefaults, 0, 1.0f);

struct Segment {
    uint32_t blocks;
    uint32_t frames;
    PortValues ports;
    PhaserParameters held;   // what the plug-in must process these blocks with
    PhaserParameters faulty; // what a plausibly wrong binding would hold instead
    uint8_t connected = kAllConnected;
};

enum class Signal { Noise, Impulse };

struct Scenario {
    const char* name;
    double sampleRate;
    Signal signal;
    std::vector<Segment> segments;
    bool settles; // the bypass fades out completely and the audio is copied
};

void PrintTo(const Scenario& scenario, std::ostream* stream) {
    *stream << scenario.name;
}

PortValues mixPorts(float mix) {
    return with(kDefaultPorts, kMixIndex, mix);
}
PhaserParameters mixHeld(float mix) {
    return with(kDefaults, kMixIndex, mix);
}
PortValues colourPorts(float colour) {
    return with(kDefaultPorts, 1, colour);
}
PhaserParameters colourHeld(float colour) {
    return with(kDefaults, 1, colour);
}

const std::vector<Scenario>& scenarios() {
    // Just below 1 the colour switch reads as off: forwarding such a value is audible.
    const float belowOne = 1.0f - 0x1p-24f;
    const float twoStepsBelowOne = 1.0f - kThreshold;
    static const std::vector<Scenario> kScenarios = {
        // Faulty: the enabled port taken as the bypass without inversion.
        {"DefaultsInBlocksOfManySizes",
         48000.0,
         Signal::Noise,
         {{3, 1, kDefaultPorts, kDefaults, kBypassed},
          {3, 31, kDefaultPorts, kDefaults, kBypassed},
          {3, 32, kDefaultPorts, kDefaults, kBypassed},
          {3, 33, kDefaultPorts, kDefaults, kBypassed},
          {3, 100, kDefaultPorts, kDefaults, kBypassed},
          {6, 512, kDefaultPorts, kDefaults, kBypassed}},
         false},
        {"DefaultsAt44100",
         44100.0,
         Signal::Noise,
         {{8, 256, kDefaultPorts, kDefaults, kBypassed}},
         false},
        // The first run compares with the defaults: a port within the
        // threshold of its default is not forwarded. Faulty: forwarded anyway.
        {"FirstRunNearDefaultsForwardsNothing",
         48000.0,
         Signal::Noise,
         {{8, 256, colourPorts(belowOne), kDefaults, colourHeld(belowOne)}},
         false},
        // Faulty: every change forwarded, however small.
        {"ColourDriftForwardedOnlyAtTheThreshold",
         48000.0,
         Signal::Noise,
         {{2, 256, kDefaultPorts, kDefaults, kDefaults},
          {2, 256, colourPorts(belowOne), kDefaults, colourHeld(belowOne)},
          {4, 256, colourPorts(twoStepsBelowOne), colourHeld(twoStepsBelowOne),
           colourHeld(twoStepsBelowOne)}},
         false},
        // With mix 0 the ringing after an impulse is silent unless some wet
        // gain arrives, so even tiny forwarded mixes show. The drift moves by a
        // quarter of the threshold per block and is forwarded each time it is
        // a whole threshold away from the last forwarded value, never before.
        // Faulty: every change forwarded.
        {"MixDriftForwardedFromTheLastForwardedValue",
         48000.0,
         Signal::Impulse,
         {{1, 256, mixPorts(0.0f), mixHeld(0.0f), mixHeld(0.0f)},
          {1, 256, mixPorts(0x1p-25f), mixHeld(0.0f), mixHeld(0x1p-25f)},
          {1, 256, mixPorts(0x2p-25f), mixHeld(0.0f), mixHeld(0x2p-25f)},
          {1, 256, mixPorts(0x3p-25f), mixHeld(0.0f), mixHeld(0x3p-25f)},
          {1, 256, mixPorts(0x4p-25f), mixHeld(0x4p-25f), mixHeld(0x4p-25f)},
          {1, 256, mixPorts(0x5p-25f), mixHeld(0x4p-25f), mixHeld(0x5p-25f)},
          {1, 256, mixPorts(0x6p-25f), mixHeld(0x4p-25f), mixHeld(0x6p-25f)},
          {1, 256, mixPorts(0x7p-25f), mixHeld(0x4p-25f), mixHeld(0x7p-25f)},
          {2, 256, mixPorts(0x8p-25f), mixHeld(0x8p-25f), mixHeld(0x8p-25f)}},
         false},
        // Disabled long enough for the fade to end and the audio to be copied,
        // then enabled again, twice: the second fade-out must not be skipped.
        // Faulty: no inversion.
        {"BypassFadeOutSettleFadeInTwice",
         48000.0,
         Signal::Noise,
         {{4, 512, kDefaultPorts, kDefaults, kBypassed},
          {100, 512, with(kDefaultPorts, 0, 0.0f), kBypassed, kDefaults},
          {30, 512, kDefaultPorts, kDefaults, kBypassed},
          {100, 512, with(kDefaultPorts, 0, 0.0f), kBypassed, kDefaults},
          {30, 512, kDefaultPorts, kDefaults, kBypassed}},
         true},
        // A run of 0 frames still forwards; afterwards a value just below 1
        // differs from the forwarded 0. Faulty: nothing forwarded without frames,
        // so the later value is within the threshold of the default.
        {"ZeroFramesStillForward",
         48000.0,
         Signal::Noise,
         {{1, 0, colourPorts(0.0f), colourHeld(0.0f), kDefaults},
          {8, 256, colourPorts(belowOne), colourHeld(belowOne), kDefaults}},
         false},
        // Disconnected, the port's old buffer is not read. Faulty: it is.
        {"DisconnectedPortKeepsItsValue",
         48000.0,
         Signal::Noise,
         {{2, 256, mixPorts(0.0f), mixHeld(0.0f), mixHeld(0.0f)},
          {4, 256, mixPorts(100.0f), mixHeld(0.0f), mixHeld(100.0f), kMixDisconnected}},
         false},
        // Faulty: the NaN forwarded, which the DSP uses as the default mix,
        // so the mix held before it is not the default.
        {"NaNCountsAsUnchanged",
         48000.0,
         Signal::Noise,
         {{2, 256, mixPorts(80.0f), mixHeld(80.0f), mixHeld(80.0f)},
          {8, 256, mixPorts(kNaN), mixHeld(80.0f), mixHeld(kNaN)}},
         false},
        // Every control moved away from its default and back. Faulty: nothing
        // forwarded at all.
        {"EveryControlForwarded",
         48000.0,
         Signal::Noise,
         {{4,
           256,
           {1.0f, 0.0f, 30.0f, 1200.0f, 80.0f},
           {0.0f, 0.0f, 30.0f, 1200.0f, 80.0f},
           kDefaults},
          {4, 256, kDefaultPorts, kDefaults, kDefaults}},
         false},
    };
    return kScenarios;
}

// Fixed: the host writes into the same buffers every block. Alternating: it
// reconnects every control port to the other of two buffers before each block.
enum class Buffers { Fixed, Alternating };

// Control-port buffers; connects a port only when its buffer changes.
class ControlPorts {
public:
    explicit ControlPorts(Instance& instance) : fInstance(instance) {}

    void write(uint32_t set, const PortValues& values, uint8_t connected) {
        for (uint32_t i = 0; i < kControlPortCount; ++i) {
            fValues[set][i] = values[i];
            float* buffer = (connected >> i) & 1u ? &fValues[set][i] : nullptr;
            if (buffer != fConnected[i])
                fInstance.connect(kFirstControlPort + i, fConnected[i] = buffer);
        }
    }

    // The plug-in has no output parameters: it must leave every port as written.
    testing::AssertionResult unchanged(uint32_t set, const PortValues& values) const {
        for (uint32_t i = 0; i < kControlPortCount; ++i)
            if (std::memcmp(&fValues[set][i], &values[i], sizeof(float)) != 0)
                return testing::AssertionFailure() << "port " << kFirstControlPort + i
                                                   << " was overwritten with " << fValues[set][i];
        return testing::AssertionSuccess();
    }

private:
    Instance& fInstance;
    float fValues[2][kControlPortCount] = {};
    float* fConnected[kControlPortCount] = {};
};

uint32_t totalFrames(const Scenario& scenario) {
    uint32_t frames = 0;
    for (const Segment& segment : scenario.segments)
        frames += segment.blocks * segment.frames;
    return frames;
}

uint32_t longestBlock(const Scenario& scenario) {
    uint32_t frames = 1;
    for (const Segment& segment : scenario.segments)
        frames = std::max(frames, segment.frames);
    return frames;
}

using RunCycleParam = std::tuple<Scenario, Buffers, Placement>;

class RunCycle : public testing::TestWithParam<RunCycleParam> {};

TEST_P(RunCycle, AudioEqualsTheDspWithTheValuesTheBindingMustForward) {
    const auto& [scenario, buffers, placement] = GetParam();
    const uint32_t frames = totalFrames(scenario);
    const std::vector<float> input =
        scenario.signal == Signal::Impulse ? impulse(frames) : noise(frames);
    const std::vector<float> lfo = lfoRamp(frames, 3.1 / scenario.sampleRate);

    StandardHost host;
    Instance instance(scenario.sampleRate, host.features.array());
    ASSERT_TRUE(instance.valid());
    AudioRig rig(instance, placement, longestBlock(scenario));
    ControlPorts ports(instance);
    // Beyond the last control port: must be neither stored nor touched.
    float beyondLastPort = 123.0f;
    TestSupport::PluginDrivenPhaser expected(scenario.sampleRate);
    TestSupport::PluginDrivenPhaser faulty(scenario.sampleRate);
    std::vector<float> rendered, expectedOutput, faultyOutput;

    const std::string printed = stderrOf([&] {
        instance.connect(8, &beyondLastPort);
        instance.activate();
        expected.activate();
        faulty.activate();
        uint32_t position = 0;
        uint32_t block = 0;
        for (const Segment& segment : scenario.segments) {
            for (uint32_t i = 0; i < segment.blocks; ++i, ++block) {
                const uint32_t set = buffers == Buffers::Alternating ? block % 2 : 0;
                ports.write(set, segment.ports, segment.connected);
                rig.runBlock(&input[position], &lfo[position], segment.frames, rendered);
                EXPECT_TRUE(ports.unchanged(set, segment.ports)) << "block " << block;
                expected.setParameters(segment.held);
                faulty.setParameters(segment.faulty);
                if (segment.frames != 0) {
                    expectedOutput.resize(position + segment.frames);
                    faultyOutput.resize(position + segment.frames);
                    expected.run(&input[position], &lfo[position], &expectedOutput[position],
                                 segment.frames);
                    faulty.run(&input[position], &lfo[position], &faultyOutput[position],
                               segment.frames);
                }
                position += segment.frames;
            }
        }
        instance.deactivate();
    });

    EXPECT_TRUE(sameSamples(rendered, expectedOutput));
    EXPECT_FALSE(sameSamples(faultyOutput, expectedOutput))
        << "the scenario cannot tell the faulty values from the right ones";
    EXPECT_EQ(expected.copiedBlocks() > 0, scenario.settles);
    EXPECT_TRUE(printsExactly(printed, {}));
    EXPECT_EQ(rig.allocationsInRun(), 0u);
    EXPECT_EQ(beyondLastPort, 123.0f);
}

std::string runCycleName(const testing::TestParamInfo<RunCycleParam>& info) {
    const auto& [scenario, buffers, placement] = info.param;
    return std::string(scenario.name) + (buffers == Buffers::Fixed ? "_Fixed" : "_Alternating") +
           "_" + nameOf(placement);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, RunCycle,
                         testing::Combine(testing::ValuesIn(scenarios()),
                                          testing::Values(Buffers::Fixed, Buffers::Alternating),
                                          testing::Values(Placement::Separate, Placement::OverInput,
                                                          Placement::OverLfo)),
                         runCycleName);

} // namespace
} // namespace Lv2TestHost
