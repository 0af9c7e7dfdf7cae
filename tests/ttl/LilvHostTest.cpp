// SPDX-License-Identifier: BSL-1.0
// lilv, the host library behind many LV2 hosts, loads the build tree's
// bundles through the project's own lilv host: it must find each plug-in from
// the generated files alone, describe it as the library behaves, and run the
// phaser to the same audio as the DSP run directly.
#include "Lv2Host.hpp"
#include "Noise.hpp"
#include "PhaserSettings.hpp"
#include "PluginDrivenPhaser.hpp"
#include "PluginRig.hpp"
#include "TtlTestPaths.hpp"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using OrvelHost::PortInfo;
using OrvelHost::PortKind;

std::set<std::string> asSet(const std::vector<std::string>& texts) {
    return {texts.begin(), texts.end()};
}

// The port properties a host reads, as flags.
enum Hints : unsigned { kNone = 0, kToggled = 1, kInteger = 2, kLogarithmic = 4 };

unsigned hintsOf(const PortInfo& port) {
    return (port.toggled ? kToggled : kNone) | (port.integer ? kInteger : kNone) |
           (port.logarithmic ? kLogarithmic : kNone);
}

struct ExpectedPort {
    const char* symbol;
    const char* name;
    PortKind kind; // Other for the event port
    bool input;
    float defaultValue, minimum, maximum;
    unsigned hints = kNone;
    const char* designation = "";
};

// What lilv says of a plug-in, read from one bundle and LV2's core bundle
// (which holds the plug-in class tree); nothing installed elsewhere.
struct Expected {
    const char* bundle;
    const char* uri;
    const char* name;
    std::string library;
    const char* classUri;
    std::vector<ExpectedPort> ports;
};

// The binding asks the same of every host and offers each the same.
const std::set<std::string> kRequiredFeatures = {LV2_OPTIONS__options, LV2_URID__map};
const std::set<std::string> kOptionalFeatures = {LV2_CORE__hardRTCapable,
                                                 LV2_BUF_SIZE__boundedBlockLength};
const std::set<std::string> kExtensionData = {LV2_OPTIONS__interface};

const Expected& phaserExt() {
    static const Expected kPhaser = {
        TtlTest::kBundleDirectory,
        PhaserSettings::kUri,
        "Orvel phaser Ext",
        std::string(TtlTest::kBundleDirectory) + "/" + TtlTest::kBundleName + ".so",
        LV2_CORE__PhaserPlugin,
        {
            {"lv2_audio_in_1", "Audio Input 1", PortKind::AudioInput, true, 0, 0, 0},
            {"lv2_audio_in_2", "Audio Input 2", PortKind::AudioInput, true, 0, 0, 0},
            {"lv2_audio_out_1", "Audio Output 1", PortKind::AudioOutput, false, 0, 0, 0},
            {"lv2_enabled", "Enabled", PortKind::ControlInput, true, 1, 0, 1, kToggled | kInteger,
             LV2_CORE__enabled},
            {"color", "Color", PortKind::ControlInput, true, 1, 0, 1, kToggled | kInteger},
            {"feedback_depth", "Feedback depth", PortKind::ControlInput, true, 75, 0, 99, kInteger},
            {"feedback_hpf_cutoff", "Feedback bass cut", PortKind::ControlInput, true, 500, 10,
             5000, kLogarithmic},
            {"mix", "Dry/wet mix", PortKind::ControlInput, true, 50, 0, 100, kInteger},
        },
    };
    return kPhaser;
}

// An oscillator whose ports are audio through, the ramp, the transport input
// and its four controls.
const Expected& lfoPhase() {
    static const Expected kLfoPhase = {
        TtlTest::kLfoPhaseBundleDirectory,
        TtlTest::kLfoPhaseUri,
        "Orvel LFO phase",
        std::string(TtlTest::kLfoPhaseBundleDirectory) + "/orvel-lfo-phase.so",
        LV2_CORE__OscillatorPlugin,
        {
            {"lv2_audio_in_1", "Audio Input", PortKind::AudioInput, true, 0, 0, 0},
            {"lv2_audio_out_1", "Audio Output", PortKind::AudioOutput, false, 0, 0, 0},
            {"lv2_audio_out_2", "LFO Phase", PortKind::AudioOutput, false, 0, 0, 0},
            // Hosts pick the port to send time:Position to by its designation
            // and what it supports.
            {"lv2_events_in", "Events Input", PortKind::Other, true, 0, 0, 0, kNone,
             LV2_CORE__control},
            {"rate", "Rate", PortKind::ControlInput, true, 0.5f, 0.01f, 20.0f, kLogarithmic},
            {"sync", "Sync to host", PortKind::ControlInput, true, 1, 0, 1, kToggled | kInteger},
            {"beats", "Beats per cycle", PortKind::ControlInput, true, 4, 0.25f, 64, kLogarithmic},
            {"offset", "Phase offset", PortKind::ControlInput, true, 0, 0, 1},
        },
    };
    return kLfoPhase;
}

void PrintTo(const Expected* expected, std::ostream* stream) {
    *stream << expected->name;
}

class BundleWorld : public testing::TestWithParam<const Expected*> {
protected:
    BundleWorld() {
        fWorld.loadBundle(TtlTest::kLv2CoreBundle);
        fWorld.loadBundle(GetParam()->bundle);
        fPlugin = fWorld.findPlugin(GetParam()->uri);
    }

    OrvelHost::World fWorld;
    const LilvPlugin* fPlugin = nullptr;
};

TEST_P(BundleWorld, FindsThePluginWithItsLibraryClassAndFeatures) {
    ASSERT_NE(fPlugin, nullptr);
    const Expected& expected = *GetParam();
    const OrvelHost::PluginDescription description = fWorld.describe(fPlugin);
    EXPECT_EQ(description.name, expected.name);
    EXPECT_EQ(description.libraryUri, "file://" + expected.library);
    EXPECT_EQ(description.classUri, expected.classUri);
    EXPECT_EQ(asSet(description.requiredFeatures), kRequiredFeatures);
    EXPECT_EQ(asSet(description.optionalFeatures), kOptionalFeatures);
    EXPECT_EQ(asSet(description.extensionData), kExtensionData);
    EXPECT_TRUE(description.complete);
}

// The ports are exactly these, in index order.
TEST_P(BundleWorld, SeesEveryPortWithItsSymbolNameKindAndRange) {
    ASSERT_NE(fPlugin, nullptr);
    const std::vector<PortInfo> ports = fWorld.ports(fPlugin);
    const std::vector<ExpectedPort>& expectedPorts = GetParam()->ports;
    ASSERT_EQ(ports.size(), expectedPorts.size());
    for (uint32_t i = 0; i < ports.size(); ++i) {
        const PortInfo& port = ports[i];
        const ExpectedPort& expected = expectedPorts[i];
        SCOPED_TRACE(expected.symbol);
        EXPECT_EQ(port.index, i);
        EXPECT_EQ(port.symbol, expected.symbol);
        EXPECT_EQ(port.name, expected.name);
        EXPECT_EQ(port.kind, expected.kind);
        EXPECT_EQ(port.input, expected.input);
        EXPECT_EQ(port.designation, expected.designation);
        EXPECT_EQ(hintsOf(port), expected.hints);
        if (port.kind == PortKind::ControlInput) {
            EXPECT_EQ(port.defaultValue, expected.defaultValue);
            EXPECT_EQ(port.minimum, expected.minimum);
            EXPECT_EQ(port.maximum, expected.maximum);
        }
        const bool events = expected.kind == PortKind::Other;
        EXPECT_EQ(port.bufferType, events ? LV2_ATOM__Sequence : "");
        EXPECT_EQ(port.supports, events ? std::vector<std::string>{LV2_TIME__Position}
                                        : std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Bundles, BundleWorld, testing::Values(&phaserExt(), &lfoPhase()),
                         [](const testing::TestParamInfo<const Expected*>& info) {
                             return info.index == 0 ? std::string("PhaserExt")
                                                    : std::string("LfoPhase");
                         });

constexpr double kSampleRate = 48000.0;
constexpr uint32_t kBlock = 256;
// 40 blocks of 256 make 10240 samples, about 0.21 s; the controls change at sample 20 * 256 =
// 5120.
constexpr uint32_t kBlocks = 40;
constexpr uint32_t kChangeBlock = 20;

// Control values by symbol, the enabled port first, from block 0 and from
// kChangeBlock on.
constexpr const char* kControlSymbols[] = {"lv2_enabled", "color", "feedback_depth",
                                           "feedback_hpf_cutoff", "mix"};
// Control values (in parameter order, the enabled port first) from block 0
// and from kChangeBlock on.
constexpr float kControls[] = {1.0f, 0.0f, 40.0f, 1200.0f, 80.0f};
// Only the feedback depth (40 to 90) and the mix (80 to 30) differ from the first set, and the
// effect stays enabled throughout.
constexpr float kChangedControls[] = {1.0f, 0.0f, 90.0f, 1200.0f, 30.0f};

struct Signals {
    std::vector<float> audio;
    std::vector<float> lfo; // LFO phase, a 0 to 1 ramp per cycle
};

// A 220 Hz sine of amplitude 0.4 plus noise within 0.05 either way, so the audio stays within
// 0.45. The noise starts from its default seed, which gives the same input on each run.
Signals testSignals() {
    Signals signals;
    TestSupport::Noise noise;
    for (uint32_t n = 0; n < kBlock * kBlocks; ++n) {
        const double t = n / kSampleRate;
        signals.audio.push_back(
            static_cast<float>(0.4 * std::sin(2.0 * M_PI * 220.0 * t) + 0.1 * noise.next()));
        // A ramp at 1.7 Hz; the test is short enough that it climbs only to about 0.36 and does
        // not wrap.
        signals.lfo.push_back(static_cast<float>(std::fmod(t * 1.7, 1.0)));
    }
    return signals;
}

// The enabled port inverted into the bypass, as the binding forwards it.
TestSupport::PhaserParameters parametersOf(const float* ports) {
    // Reads one port value for each DSP parameter, so ports must hold that many. An enabled value
    // of 1 becomes a bypass of 0; the others pass unchanged.
    TestSupport::PhaserParameters parameters;
    for (uint32_t i = 0; i < parameters.size(); ++i)
        parameters[i] = i == OrvelPhaserDsp::kBypass ? 1.0f - ports[i] : ports[i];
    return parameters;
}

// The DSP driven as the plug-in drives it, with the values the host writes.
std::vector<float> directOutput(const Signals& signals) {
    TestSupport::PluginDrivenPhaser phaser(kSampleRate);
    phaser.activate();
    std::vector<float> output(signals.audio.size());
    for (uint32_t block = 0; block < kBlocks; ++block) {
        // All parameters are set again before each block, just as lilvOutput() rewrites the
        // controls before each run.
        phaser.setParameters(parametersOf(block < kChangeBlock ? kControls : kChangedControls));
        const size_t at = size_t{block} * kBlock;
        phaser.run(&signals.audio[at], &signals.lfo[at], &output[at], kBlock);
    }
    return output;
}

std::vector<float> lilvOutput(const LilvPlugin& plugin, const Signals& signals) {
    TestSupport::PluginRig rig(plugin, kSampleRate, kBlock);
    std::vector<float> output(signals.audio.size());
    rig.activate();
    for (uint32_t block = 0; block < kBlocks; ++block) {
        const float* controls = block < kChangeBlock ? kControls : kChangedControls;
        for (size_t i = 0; i < std::size(kControlSymbols); ++i)
            rig.setControl(kControlSymbols[i], controls[i]);
        const size_t at = size_t{block} * kBlock;
        rig.connectAudio("lv2_audio_in_1", const_cast<float*>(&signals.audio[at]));
        rig.connectAudio("lv2_audio_in_2", const_cast<float*>(&signals.lfo[at]));
        rig.connectAudio("lv2_audio_out_1", &output[at]);
        rig.run(kBlock);
    }
    return output;
}

// Gives the index of the first unequal sample, or the shorter length when there is none. For
// vectors of equal size, a result equal to that size therefore means identical.
size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

TEST(LilvHost, RunsThePhaserToTheDirectDspOutput) {
    ASSERT_NE(TestSupport::phaserPlugin(), nullptr);
    const Signals signals = testSignals();
    const std::vector<float> expected = directOutput(signals);
    const std::vector<float> actual = lilvOutput(*TestSupport::phaserPlugin(), signals);
    ASSERT_EQ(actual.size(), expected.size());
    const size_t at = firstDifference(actual, expected);
    EXPECT_EQ(at, expected.size())
        << "first different sample " << at << ": " << actual[at] << " instead of " << expected[at];
    // The effect is really there: the output is not the input passed through.
    EXPECT_NE(firstDifference(actual, signals.audio), actual.size());
}

} // namespace
