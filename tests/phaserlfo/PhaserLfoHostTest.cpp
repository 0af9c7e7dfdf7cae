// SPDX-License-Identifier: BSL-1.0
// Both editions as hosts see them through lilv: the ports hosts, presets and
// saved sessions rely on, no required feature, the factory presets, controls
// beyond their ranges, and the host's floating-point modes across run.
#include "AllocationCounter.hpp"
#include "FloatingPointControl.hpp"
#include "Noise.hpp"
#include "PluginRig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace TestSupport;
using OrvelHost::PortInfo;
using OrvelHost::PortKind;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 512;

struct Edition {
    const char* name;
    const LilvPlugin* (*plugin)();
    bool stereo;
};

void PrintTo(const Edition& edition, std::ostream* stream) {
    *stream << edition.name;
}

const Edition kEditions[] = {{"Mono", phaserLfoPlugin, false},
                             {"Stereo", phaserLfoStereoPlugin, true}};

// A control port as hosts read it from the description, and the value that
// any value below its range acts as: its minimum, but for the colour, which
// as in the phaser is on unless strictly between -1 and 1. The sync and the
// beats act only while the host reports a tempo.
struct ControlSpec {
    const char* symbol;
    float minimum;
    float maximum;
    float defaultValue;
    float belowActsAs;
    bool needsTransport = false;
};

constexpr ControlSpec kControls[] = {
    {"lv2_enabled", 0, 1, 1, 0},      {"color", 0, 1, 1, 1},
    {"feedback_depth", 0, 99, 75, 0}, {"feedback_hpf_cutoff", 10, 5000, 500, 10},
    {"mix", 0, 100, 50, 0},           {"rate", 0.01f, 20, 0.5f, 0.01f},
    {"sync", 0, 1, 1, 0, true},       {"beats", 0.25f, 64, 4, 0.25f, true},
    {"offset", 0, 360, 0, 0},         {"stereo_phase", 0, 360, 90, 0},
};

std::vector<const ControlSpec*> controlsOf(const Edition& edition) {
    std::vector<const ControlSpec*> controls;
    for (const ControlSpec& control : kControls)
        if (edition.stereo || std::string(control.symbol) != "stereo_phase")
            controls.push_back(&control);
    return controls;
}

class PhaserLfoHost : public testing::TestWithParam<Edition> {
protected:
    const LilvPlugin& plugin() const { return *GetParam().plugin(); }
    uint32_t channels() const { return GetParam().stereo ? 2 : 1; }
};

TEST_P(PhaserLfoHost, PortsInTheFrameworksOrderAndNoRequiredFeature) {
    ASSERT_NE(GetParam().plugin(), nullptr);
    const std::vector<PortInfo> ports = buildTreeWorld().ports(&plugin());
    std::vector<std::string> symbols;
    for (const PortInfo& port : ports)
        symbols.push_back(port.symbol);
    std::vector<std::string> expected = {"lv2_audio_in_1", "lv2_audio_out_1"};
    if (GetParam().stereo)
        expected = {"lv2_audio_in_1", "lv2_audio_in_2", "lv2_audio_out_1", "lv2_audio_out_2"};
    expected.push_back("lv2_events_in");
    for (const ControlSpec* control : controlsOf(GetParam()))
        expected.push_back(control->symbol);
    EXPECT_EQ(symbols, expected);
    for (const ControlSpec* control : controlsOf(GetParam())) {
        for (const PortInfo& port : ports) {
            if (port.symbol != control->symbol)
                continue;
            EXPECT_EQ(port.kind, PortKind::ControlInput) << port.symbol;
            EXPECT_FLOAT_EQ(port.minimum, control->minimum) << port.symbol;
            EXPECT_FLOAT_EQ(port.maximum, control->maximum) << port.symbol;
            EXPECT_FLOAT_EQ(port.defaultValue, control->defaultValue) << port.symbol;
        }
    }
    EXPECT_EQ(buildTreeWorld().requiredFeatures(&plugin()), std::vector<std::string>{});
}

// Every preset sets every control but the bypass, within its range; hosts
// list them by label, so the labels differ.
TEST_P(PhaserLfoHost, FactoryPresetsAreListedWithAValueForEveryControlInItsRange) {
    ASSERT_NE(GetParam().plugin(), nullptr);
    const std::vector<OrvelHost::PresetInfo> presets = buildTreeWorld().presets(&plugin());
    EXPECT_GE(presets.size(), 8u);
    std::set<std::string> labels;
    for (const OrvelHost::PresetInfo& preset : presets) {
        SCOPED_TRACE(preset.uri);
        EXPECT_FALSE(preset.label.empty());
        EXPECT_TRUE(labels.insert(preset.label).second) << "label repeated: " << preset.label;
        std::map<std::string, float> values(preset.values.begin(), preset.values.end());
        EXPECT_EQ(values.size(), preset.values.size());
        EXPECT_EQ(values.count("lv2_enabled"), 0u);
        for (const ControlSpec* control : controlsOf(GetParam())) {
            if (std::string(control->symbol) == "lv2_enabled")
                continue;
            ASSERT_EQ(values.count(control->symbol), 1u) << control->symbol;
            const float value = values[control->symbol];
            EXPECT_GE(value, control->minimum) << control->symbol;
            EXPECT_LE(value, control->maximum) << control->symbol;
        }
        EXPECT_EQ(values.size() + 1, controlsOf(GetParam()).size());
    }
}

// The output of a few blocks with one control at a value; every other at
// its default, the host's floating-point modes as given around every run.
struct Rendered {
    std::vector<float> channels[2];
    bool controlRegisterKept = true;
};

bool needsTransport(const char* symbol) {
    for (const ControlSpec& control : kControls)
        if (std::string(control.symbol) == symbol)
            return control.needsTransport;
    return false;
}

Rendered runWith(const Edition& edition, const char* symbol, float value,
                 FpControl control = kDefaultControl) {
    PluginRig rig(*edition.plugin(), kRate, kBlock);
    rig.setControl(symbol, value);
    rig.activate();
    if (needsTransport(symbol))
        rig.sendPosition(0, position(1.0, 93.7, 0.0));
    Noise noise(7);
    const uint32_t channels = edition.stereo ? 2 : 1;
    const char* const inputs[] = {"lv2_audio_in_1", "lv2_audio_in_2"};
    const char* const outputs[] = {"lv2_audio_out_1", "lv2_audio_out_2"};
    Rendered run;
    for (int block = 0; block < 40; ++block) {
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t n = 0; n < kBlock; ++n)
                rig.audio(inputs[c])[n] = noise.nextFloat();
        rig.prepareEvents();
        writeControl(control);
        rig.runPrepared(kBlock);
        const FpControl after = readControl();
        writeControl(kDefaultControl);
        run.controlRegisterKept =
            run.controlRegisterKept && (after & ~kStatusFlags) == (control & ~kStatusFlags);
        for (uint32_t c = 0; c < channels; ++c)
            run.channels[c].insert(run.channels[c].end(), rig.audio(outputs[c]),
                                   rig.audio(outputs[c]) + kBlock);
    }
    return run;
}

// Hosts treat ranges as hints: a value beyond one counts as its nearest end.
// Infinite values included; a NaN never reaches the plug-in (it is never a
// change of the port).
TEST_P(PhaserLfoHost, ControlsBeyondTheirRangesActAsTheirEnds) {
    ASSERT_NE(GetParam().plugin(), nullptr);
    for (const ControlSpec* control : controlsOf(GetParam())) {
        SCOPED_TRACE(control->symbol);
        const Rendered atMinimum = runWith(GetParam(), control->symbol, control->belowActsAs);
        const Rendered atMaximum = runWith(GetParam(), control->symbol, control->maximum);
        // With a tempo reported, the ends of the sync and of the beats differ.
        if (control->needsTransport) {
            EXPECT_NE(atMinimum.channels[0], atMaximum.channels[0]);
        }
        for (const float below : {-kInf, control->minimum - 1e6f})
            for (uint32_t c = 0; c < channels(); ++c)
                EXPECT_EQ(runWith(GetParam(), control->symbol, below).channels[c],
                          atMinimum.channels[c]);
        for (const float above : {kInf, control->maximum + 1e6f})
            for (uint32_t c = 0; c < channels(); ++c)
                EXPECT_EQ(runWith(GetParam(), control->symbol, above).channels[c],
                          atMaximum.channels[c]);
        for (uint32_t c = 0; c < channels(); ++c)
            for (const float sample : atMaximum.channels[c])
                ASSERT_TRUE(std::isfinite(sample));
    }
}

// Processing sets flush-to-zero around the DSP and gives the host its own
// modes back, whatever they were.
TEST_P(PhaserLfoHost, LeavesTheHostsFloatingPointModesAsTheyWere) {
    ASSERT_NE(GetParam().plugin(), nullptr);
    for (const auto& start : kStartControls) {
        SCOPED_TRACE(start.name);
        EXPECT_TRUE(runWith(GetParam(), "mix", 100, start.value).controlRegisterKept);
        EXPECT_TRUE(runWith(GetParam(), "lv2_enabled", 0, start.value).controlRegisterKept);
    }
}

// Reports inside blocks, automation, and a bypass that settles and comes
// back: run allocates nothing on the way.
TEST_P(PhaserLfoHost, RunWithReportsAndAutomationAllocatesNothing) {
    ASSERT_NE(GetParam().plugin(), nullptr);
    PluginRig rig(*GetParam().plugin(), kRate, kBlock);
    rig.activate();
    size_t allocations = 0;
    double beat = 0.0;
    for (int block = 0; block < 400; ++block) {
        rig.setControl("mix", static_cast<float>(block % 100));
        rig.setControl("lv2_enabled", block >= 100 && block < 300 ? 0.0f : 1.0f);
        rig.sendPosition(static_cast<uint32_t>(block % kBlock), position(1.0, 120.0, beat));
        rig.sendPosition(static_cast<uint32_t>(block % kBlock), position(1.0, 90.0, beat));
        beat += 0.1;
        rig.prepareEvents();
        const AllocationCounter counter;
        rig.runPrepared(kBlock);
        allocations += counter.allocations();
    }
    EXPECT_EQ(allocations, 0u);
}

INSTANTIATE_TEST_SUITE_P(Editions, PhaserLfoHost, testing::ValuesIn(kEditions),
                         [](const testing::TestParamInfo<Edition>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
