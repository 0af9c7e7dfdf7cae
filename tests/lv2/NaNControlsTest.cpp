// SPDX-License-Identifier: BSL-1.0
// A NaN on a control port, as a broken automation lane or a host's own bug
// may send it: the LV2 binding passes it over, since a NaN never differs
// from the last value by the change threshold, so the control keeps the
// value it had, and the default before any other. Every control of the
// phaser, of the LFO phase generator and of the phaser with its LFO built in
// (the stereo edition's own, and two it shares with the mono one), loaded
// through lilv from the build tree's bundles as a host loads them.
#include "Noise.hpp"
#include "PluginRig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace TestSupport;

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;
// Blocks before the NaN and after it, each part about a third of a second:
// well past the 0.1 s over which the phaser's controls glide.
constexpr int kBlocks = 60;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using PluginOf = const LilvPlugin* (*)();

struct Case {
    const char* name;
    PluginOf plugin;
    const char* symbol;
    float value; // sounds unlike the default
    // Other controls, held throughout, where the control is heard only so.
    std::vector<std::pair<const char*, float>> context = {};
    // A playing host's tempo report at the start, for the synced controls.
    bool transport = false;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {"PhaserEnabled", phaserPlugin, "lv2_enabled", 0.0f},
    {"PhaserColor", phaserPlugin, "color", 0.0f},
    {"PhaserDepth", phaserPlugin, "feedback_depth", 30.0f},
    {"PhaserBassCut", phaserPlugin, "feedback_hpf_cutoff", 2000.0f},
    {"PhaserMix", phaserPlugin, "mix", 80.0f},
    {"LfoRate", lfoPhasePlugin, "rate", 3.0f, {{"sync", 0.0f}}},
    {"LfoSync", lfoPhasePlugin, "sync", 0.0f, {}, true},
    {"LfoBeats", lfoPhasePlugin, "beats", 2.0f, {}, true},
    {"LfoOffset", lfoPhasePlugin, "offset", 0.25f},
    {"MonoEnabled", phaserLfoPlugin, "lv2_enabled", 0.0f},
    {"MonoColor", phaserLfoPlugin, "color", 0.0f},
    {"MonoDepth", phaserLfoPlugin, "feedback_depth", 30.0f},
    {"MonoBassCut", phaserLfoPlugin, "feedback_hpf_cutoff", 2000.0f},
    {"MonoMix", phaserLfoPlugin, "mix", 80.0f},
    {"MonoRate", phaserLfoPlugin, "rate", 3.0f, {{"sync", 0.0f}}},
    {"MonoSync", phaserLfoPlugin, "sync", 0.0f, {}, true},
    {"MonoBeats", phaserLfoPlugin, "beats", 2.0f, {}, true},
    {"MonoOffset", phaserLfoPlugin, "offset", 90.0f},
    {"StereoMix", phaserLfoStereoPlugin, "mix", 80.0f},
    {"StereoOffset", phaserLfoStereoPlugin, "offset", 90.0f},
    {"StereoPhase", phaserLfoStereoPlugin, "stereo_phase", 10.0f},
};

std::vector<OrvelHost::PortInfo> portsOf(PluginOf plugin) {
    return buildTreeWorld().ports(plugin());
}

float defaultOf(const Case& c) {
    for (const OrvelHost::PortInfo& port : portsOf(c.plugin))
        if (port.symbol == c.symbol)
            return port.defaultValue;
    ADD_FAILURE() << "no port " << c.symbol;
    return 0.0f;
}

// The control at first for kBlocks blocks, then at then: noise on the first
// audio input, a 2 Hz phase ramp on any other (the phaser's LFO input); every
// audio output, block after block.
std::vector<float> render(const Case& c, float first, float then) {
    PluginRig rig(*c.plugin(), kRate, kBlock);
    for (const auto& [symbol, value] : c.context)
        rig.setControl(symbol, value);
    rig.activate();
    if (c.transport)
        rig.sendPosition(0, position(1.0, 93.7, 0.0));
    const std::vector<OrvelHost::PortInfo> ports = portsOf(c.plugin);
    Noise noise;
    double phase = 0.0;
    std::vector<float> out;
    for (int block = 0; block < 2 * kBlocks; ++block) {
        rig.setControl(c.symbol, block < kBlocks ? first : then);
        bool firstInput = true;
        for (const OrvelHost::PortInfo& port : ports) {
            if (port.kind != OrvelHost::PortKind::AudioInput)
                continue;
            float* in = rig.audio(port.symbol.c_str());
            for (uint32_t i = 0; i < kBlock; ++i, phase += 2.0 / kRate)
                in[i] =
                    firstInput ? noise.nextFloat() : static_cast<float>(phase - std::floor(phase));
            firstInput = false;
        }
        rig.run(kBlock);
        for (const OrvelHost::PortInfo& port : ports) {
            if (port.kind == OrvelHost::PortKind::AudioOutput) {
                const float* o = rig.audio(port.symbol.c_str());
                out.insert(out.end(), o, o + kBlock);
            }
        }
    }
    return out;
}

class NaNControl : public testing::TestWithParam<Case> {};

// A NaN after a value sounds as the value held; were it taken as the default,
// the output would differ (the case can tell them apart); a NaN from the
// start sounds as the default.
TEST_P(NaNControl, KeepsTheLastValueAndTheDefaultBeforeAnyOther) {
    const Case& c = GetParam();
    ASSERT_NE(c.plugin(), nullptr) << "lilv does not find the plug-in in the build tree";
    const float byDefault = defaultOf(c);
    const std::vector<float> held = render(c, c.value, c.value);
    EXPECT_TRUE(render(c, c.value, kNaN) == held);
    EXPECT_FALSE(render(c, c.value, byDefault) == held) << "the default sounds as the value";
    EXPECT_TRUE(render(c, kNaN, kNaN) == render(c, byDefault, byDefault));
}

INSTANTIATE_TEST_SUITE_P(Controls, NaNControl, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The cases above take every control input of the plug-ins.
TEST(NaNControl, EveryControlHasItsCase) {
    for (const PluginOf plugin : {phaserPlugin, lfoPhasePlugin, phaserLfoPlugin}) {
        ASSERT_NE(plugin(), nullptr) << "lilv does not find the plug-in in the build tree";
        std::set<std::string> controls;
        for (const OrvelHost::PortInfo& port : portsOf(plugin))
            if (port.kind == OrvelHost::PortKind::ControlInput)
                controls.insert(port.symbol);
        std::set<std::string> cased;
        for (const Case& c : kCases)
            if (c.plugin == plugin)
                cased.insert(c.symbol);
        EXPECT_EQ(cased, controls);
    }
}

} // namespace
