// SPDX-License-Identifier: BSL-1.0
// Input and output parameters in alternation, through the binding: every
// input port is forwarded to its own parameter, every output parameter is
// written to its own port, the bypass designation is inverted both ways, and
// no output port is taken for an input. The probe's outputs show its inputs
// crossed over, so a mix-up of indices or of the inversion shows.
#include "Lv2TestHost.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iterator>
#include <sstream>

namespace Lv2TestHost {
namespace {

// Control ports 3 to 9 in parameter order: first (input), shows the second
// (output), second (input, shown as lv2:enabled), shows the first (output,
// shown as lv2:enabled), third (input), shows the third (output), and the
// number of values the probe was given (output).
constexpr uint32_t kFirstControlPort = 3;
constexpr uint32_t kControlPortCount = 7;
constexpr uint32_t kInputPositions[] = {0, 2, 4};
constexpr uint32_t kOutputPositions[] = {1, 3, 5, 6};

using Inputs = std::array<float, std::size(kInputPositions)>;
using Outputs = std::array<float, std::size(kOutputPositions)>;

// What the host leaves in every output port before each run: no value the
// probe ever reports, nor its inversion.
constexpr float kUnwritten = -7.0f;

constexpr uint32_t kFrames = 64;

struct Step {
    uint32_t frames;
    Inputs inputs;    // first, second (as the enabled port shows it), third
    Outputs expected; // shows second, shows first (inverted), shows third, writes
};

// The probe starts with first 0.125, second 0.25 (0.75 on its port) and third
// 0.375; its outputs follow them on every processed block.
constexpr Step kSteps[] = {
    // The start values are not forwarded.
    {kFrames, {0.125f, 0.75f, 0.375f}, {0.25f, 0.875f, 0.375f, 0.0f}},
    {kFrames, {0.5f, 0.75f, 0.375f}, {0.25f, 0.5f, 0.375f, 1.0f}},
    {kFrames, {0.5f, 0.125f, 0.375f}, {0.875f, 0.5f, 0.375f, 2.0f}},
    // Without frames the change is forwarded, and the outputs written unchanged.
    {0, {0.5f, 0.125f, 0.625f}, {0.875f, 0.5f, 0.375f, 3.0f}},
    {kFrames, {0.5f, 0.125f, 0.625f}, {0.875f, 0.5f, 0.625f, 3.0f}},
};

testing::AssertionResult sameOutputs(const Outputs& actual, const Outputs& expected) {
    if (std::memcmp(actual.data(), expected.data(), sizeof(Outputs)) == 0)
        return testing::AssertionSuccess();
    std::ostringstream ports;
    for (uint32_t i = 0; i < std::size(kOutputPositions); ++i)
        ports << " port " << kFirstControlPort + kOutputPositions[i] << " = " << actual[i]
              << " (expected " << expected[i] << ")";
    return testing::AssertionFailure() << ports.str();
}

TEST(InterleavedParameters, EachPortIsReadOrWrittenAsItsParameterSays) {
    StandardHost host;
    Instance instance(48000.0, host.features.array(), Module::InterleavedProbe);
    ASSERT_TRUE(instance.valid());
    std::array<float, kFrames> input{}, lfo{}, output{};
    instance.connect(0, input.data());
    instance.connect(1, lfo.data());
    instance.connect(2, output.data());
    std::array<float, kControlPortCount> ports{};
    for (uint32_t i = 0; i < kControlPortCount; ++i)
        instance.connect(kFirstControlPort + i, &ports[i]);

    const std::string printed = stderrOf([&] {
        instance.activate();
        for (uint32_t stepIndex = 0; stepIndex < std::size(kSteps); ++stepIndex) {
            SCOPED_TRACE(stepIndex);
            const Step& step = kSteps[stepIndex];
            for (uint32_t i = 0; i < std::size(kInputPositions); ++i)
                ports[kInputPositions[i]] = step.inputs[i];
            for (const uint32_t position : kOutputPositions)
                ports[position] = kUnwritten;
            instance.run(step.frames);
            Outputs written{};
            for (uint32_t i = 0; i < std::size(kOutputPositions); ++i)
                written[i] = ports[kOutputPositions[i]];
            EXPECT_TRUE(sameOutputs(written, step.expected));
        }
        instance.deactivate();
    });
    EXPECT_TRUE(printsExactly(printed, {}));
}

} // namespace
} // namespace Lv2TestHost
