// SPDX-License-Identifier: BSL-1.0
// Output parameters through the binding, on a probe plug-in whose outputs
// follow its input as it was at the last processed block: they are read after
// processing, also when no frames are processed, written to connected ports
// only, inverted for the bypass designation, and never taken as input.
#include "Lv2TestHost.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iterator>
#include <sstream>

namespace Lv2TestHost {
namespace {

// Control ports 3 to 6: level (the one input), echo, echo with the bypass
// designation, and the number of values the probe was given.
constexpr uint32_t kFirstControlPort = 3;
constexpr uint32_t kControlPortCount = 4;
using ControlValues = std::array<float, kControlPortCount>;

constexpr uint8_t kEcho = 1u << 1;
constexpr uint8_t kBypassEcho = 1u << 2;
constexpr uint8_t kWrites = 1u << 3;
constexpr uint8_t kAllOutputs = kEcho | kBypassEcho | kWrites;

// What the host leaves in every output port before each run: no value the
// probe ever reports, nor its inversion.
constexpr float kUnwritten = -7.0f;

constexpr uint32_t kFrames = 64;

struct Step {
    uint32_t frames;
    float level;
    uint8_t connectedOutputs;
    ControlValues expected; // the four port buffers after the run
};

// The probe starts with level 0.25 and its outputs at 0.
constexpr Step kSteps[] = {
    // Nothing processed yet: the outputs are written all the same.
    {0, 0.25f, kAllOutputs, {0.25f, 0.0f, 1.0f, 0.0f}},
    // The start level is not forwarded; the echo follows it.
    {kFrames, 0.25f, kAllOutputs, {0.25f, 0.25f, 0.75f, 0.0f}},
    // A new level is echoed in the same run: outputs are read after processing.
    {kFrames, 0.125f, kAllOutputs, {0.125f, 0.125f, 0.875f, 1.0f}},
    // Without frames the level is forwarded, and the unchanged outputs written.
    {0, 0.375f, kAllOutputs, {0.375f, 0.125f, 0.875f, 2.0f}},
    // Unconnected output ports are not written.
    {kFrames, 0.375f, kBypassEcho | kWrites, {0.375f, kUnwritten, 0.625f, 2.0f}},
    {kFrames, 0.625f, kEcho, {0.625f, 0.625f, kUnwritten, kUnwritten}},
    // A level within the change threshold is not forwarded, and its port is
    // not overwritten with the probe's level. The output ports held kUnwritten
    // before every run: had any been taken as an input, the probe would have
    // been given more values.
    {kFrames, 0.625f + 0x1p-24f, kAllOutputs, {0.625f + 0x1p-24f, 0.625f, 0.375f, 3.0f}},
};

testing::AssertionResult samePorts(const ControlValues& actual, const ControlValues& expected) {
    if (std::memcmp(actual.data(), expected.data(), sizeof(ControlValues)) == 0)
        return testing::AssertionSuccess();
    std::ostringstream ports;
    for (uint32_t i = 0; i < kControlPortCount; ++i)
        ports << " port " << kFirstControlPort + i << " = " << actual[i] << " (expected "
              << expected[i] << ")";
    return testing::AssertionFailure() << ports.str();
}

TEST(OutputParameters, WrittenBackAfterEachRunToConnectedPortsOnly) {
    StandardHost host;
    Instance instance(48000.0, host.features.array(), Module::OutputProbe);
    ASSERT_TRUE(instance.valid());
    std::array<float, kFrames> input{}, lfo{}, output{};
    instance.connect(0, input.data());
    instance.connect(1, lfo.data());
    instance.connect(2, output.data());
    ControlValues ports{};
    instance.connect(kFirstControlPort, &ports[0]);

    const std::string printed = stderrOf([&] {
        instance.activate();
        for (uint32_t stepIndex = 0; stepIndex < std::size(kSteps); ++stepIndex) {
            SCOPED_TRACE(stepIndex);
            const Step& step = kSteps[stepIndex];
            ports = {step.level, kUnwritten, kUnwritten, kUnwritten};
            for (uint32_t i = 1; i < kControlPortCount; ++i)
                instance.connect(kFirstControlPort + i,
                                 (step.connectedOutputs >> i) & 1u ? &ports[i] : nullptr);
            instance.run(step.frames);
            EXPECT_TRUE(samePorts(ports, step.expected));
        }
        instance.deactivate();
    });
    EXPECT_TRUE(printsExactly(printed, {}));
}

} // namespace
} // namespace Lv2TestHost
