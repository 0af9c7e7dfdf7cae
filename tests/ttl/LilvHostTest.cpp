// SPDX-License-Identifier: BSL-1.0
// lilv, the host library behind many LV2 hosts, loads the build tree's bundle:
// it must find the plug-in from the generated files alone, describe it as the
// library behaves, and run it to the same audio as the DSP run directly.
#include "Noise.hpp"
#include "PhaserSettings.hpp"
#include "PluginDrivenPhaser.hpp"
#include "TtlTestPaths.hpp"
#include "UridMap.hpp"

#include <gtest/gtest.h>
#include <lilv/lilv.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/port-props/port-props.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks two built bundles through lilv, then compares the phaser's audio with a direct run of its
// DSP. The BundleWorld fixture loads the LV2 core bundle and one plug-in bundle and looks the
// plug-in up by URI; LfoPhaseWorld reuses it for the other bundle. The description tests compare
// names, features and port tables with what lilv reports. For the audio test, testSignals() makes
// one input that goes through directOutput() and lilvOutput(), both switching control values at
// the same block, and the results must agree sample for sample.
struct NodeFree {
    void operator()(LilvNode* node) const { lilv_node_free(node); }
};
using Node = std::unique_ptr<LilvNode, NodeFree>;

struct NodesFree {
    void operator()(LilvNodes* nodes) const { lilv_nodes_free(nodes); }
};

// Takes ownership of the collection and copies each URI into a string before the nodes are freed.
// As a set the result ignores order, so comparing it with an expected set fails only on a missing
// or an extra entry.
std::set<std::string> uris(LilvNodes* owned) {
    const std::unique_ptr<LilvNodes, NodesFree> nodes(owned);
    std::set<std::string> texts;
    LILV_FOREACH(nodes, i, nodes.get())
    texts.insert(lilv_node_as_uri(lilv_nodes_get(nodes.get(), i)));
    return texts;
}

struct ExpectedPort {
    uint32_t index;
    const char* symbol;
    const char* name;
    const char* kind;      // lv2:AudioPort, lv2:ControlPort or atom:AtomPort
    const char* direction; // lv2:InputPort or lv2:OutputPort
    // Read for control ports only; the tables put zeros here for audio and atom ports.
    float defaultValue, minimum, maximum;
    const char* property = nullptr; // a port property it has, if any
};

// A world that has loaded the build tree's bundle and, for the plug-in
// classes, the LV2 core bundle; nothing installed elsewhere.
class BundleWorld : public testing::Test {
protected:
    explicit BundleWorld(const char* bundle = TtlTest::kBundleDirectory,
                         const char* pluginUri = PhaserSettings::kUri)
        : fWorld(lilv_world_new()) {
        // The order matters: the plug-in classes are read from the specification data, so the core
        // bundle and its specifications must be loaded before them.
        loadBundle(TtlTest::kLv2CoreBundle);
        lilv_world_load_specifications(fWorld);
        lilv_world_load_plugin_classes(fWorld);
        loadBundle(bundle);
        const Node uri(lilv_new_uri(fWorld, pluginUri));
        // Null when the bundle does not describe this URI. The plug-in belongs to the world and
        // must not be used after lilv_world_free.
        fPlugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(fWorld), uri.get());
    }
    ~BundleWorld() override { lilv_world_free(fWorld); }

    Node uri(const char* text) const { return Node(lilv_new_uri(fWorld, text)); }

    void loadBundle(const char* directory) {
        // lilv expects a bundle's URI to end in a slash, as it stands for a directory.
        const std::string path = std::string(directory) + "/";
        const Node bundle(lilv_new_file_uri(fWorld, nullptr, path.c_str()));
        lilv_world_load_bundle(fWorld, bundle.get());
    }

    // The plug-in's ports are exactly these, in index order.
    void expectPorts(const ExpectedPort* ports, size_t count) const;

    LilvWorld* fWorld;
    const LilvPlugin* fPlugin;
};

// The assertions in here leave only this function, not the test that called it; a caller that goes
// on to use fPlugin has to check it again.
void BundleWorld::expectPorts(const ExpectedPort* ports, size_t count) const {
    ASSERT_NE(fPlugin, nullptr);
    ASSERT_EQ(lilv_plugin_get_num_ports(fPlugin), count);
    for (const ExpectedPort* expected = ports; expected != ports + count; ++expected) {
        SCOPED_TRACE(expected->symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(fPlugin, expected->index);
        ASSERT_NE(port, nullptr);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(fPlugin, port)), expected->symbol);
        // lilv hands out the name as a new node that the caller frees, whereas the symbol above
        // stays the port's own.
        const Node name(lilv_port_get_name(fPlugin, port));
        EXPECT_STREQ(lilv_node_as_string(name.get()), expected->name);
        EXPECT_TRUE(lilv_port_is_a(fPlugin, port, uri(expected->kind).get()));
        EXPECT_TRUE(lilv_port_is_a(fPlugin, port, uri(expected->direction).get()));
        // Ranges and the extra property are checked for control ports alone.
        if (std::string(expected->kind) != LV2_CORE__ControlPort)
            continue;
        LilvNode* values[3] = {};
        lilv_port_get_range(fPlugin, port, &values[0], &values[1], &values[2]);
        // The three nodes belong to the caller. They are wrapped before the assertion, so an early
        // return on a missing one still frees the others.
        const Node defaultValue(values[0]), minimum(values[1]), maximum(values[2]);
        ASSERT_TRUE(defaultValue && minimum && maximum);
        // Compared exactly: the number written in the file must read back as the very same float.
        EXPECT_EQ(lilv_node_as_float(defaultValue.get()), expected->defaultValue);
        EXPECT_EQ(lilv_node_as_float(minimum.get()), expected->minimum);
        EXPECT_EQ(lilv_node_as_float(maximum.get()), expected->maximum);
        if (expected->property != nullptr) {
            EXPECT_TRUE(lilv_port_has_property(fPlugin, port, uri(expected->property).get()));
        }
    }
}

TEST_F(BundleWorld, FindsThePhaserWithItsLibraryClassAndFeatures) {
    ASSERT_NE(fPlugin, nullptr);
    const Node name(lilv_plugin_get_name(fPlugin));
    EXPECT_STREQ(lilv_node_as_string(name.get()), "Orvel phaser Ext");
    const std::string library = lilv_node_as_uri(lilv_plugin_get_library_uri(fPlugin));
    EXPECT_EQ(library, std::string("file://") + TtlTest::kBundleDirectory + "/" +
                           TtlTest::kBundleName + ".so");
    EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_class_get_uri(lilv_plugin_get_class(fPlugin))),
                 LV2_CORE__PhaserPlugin);
    // Whole sets are compared, so a feature that is declared but not expected fails as well.
    EXPECT_EQ(uris(lilv_plugin_get_required_features(fPlugin)),
              (std::set<std::string>{LV2_OPTIONS__options, LV2_URID__map}));
    EXPECT_EQ(uris(lilv_plugin_get_optional_features(fPlugin)),
              (std::set<std::string>{LV2_CORE__hardRTCapable, LV2_BUF_SIZE__boundedBlockLength}));
    EXPECT_EQ(uris(lilv_plugin_get_extension_data(fPlugin)),
              std::set<std::string>{LV2_OPTIONS__interface});
}

// Audio ports come first and the five controls start at index 3, an offset lilvOutput() relies on.
// The control defaults agree with kDefaultPhaserParameters, except that enabled 1 stands for
// bypass 0.
constexpr ExpectedPort kPorts[] = {
    {0, "lv2_audio_in_1", "Audio Input 1", LV2_CORE__AudioPort, LV2_CORE__InputPort, 0, 0, 0},
    {1, "lv2_audio_in_2", "Audio Input 2", LV2_CORE__AudioPort, LV2_CORE__InputPort, 0, 0, 0},
    {2, "lv2_audio_out_1", "Audio Output 1", LV2_CORE__AudioPort, LV2_CORE__OutputPort, 0, 0, 0},
    {3, "lv2_enabled", "Enabled", LV2_CORE__ControlPort, LV2_CORE__InputPort, 1, 0, 1},
    {4, "color", "Color", LV2_CORE__ControlPort, LV2_CORE__InputPort, 1, 0, 1},
    {5, "feedback_depth", "Feedback depth", LV2_CORE__ControlPort, LV2_CORE__InputPort, 75, 0, 99},
    {6, "feedback_hpf_cutoff", "Feedback bass cut", LV2_CORE__ControlPort, LV2_CORE__InputPort, 500,
     10, 5000},
    {7, "mix", "Dry/wet mix", LV2_CORE__ControlPort, LV2_CORE__InputPort, 50, 0, 100},
};

TEST_F(BundleWorld, SeesEightPortsWithTheirSymbolsNamesAndRanges) {
    expectPorts(kPorts, std::size(kPorts));
    // Finds the port by its role instead of its index or symbol, then confirms that it is the one
    // at index 3.
    const LilvPort* enabled = lilv_plugin_get_port_by_designation(
        fPlugin, uri(LV2_CORE__InputPort).get(), uri(LV2_CORE__enabled).get());
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(lilv_port_get_index(fPlugin, enabled), 3u);
}

// The LFO phase bundle beside the phaser's: an oscillator whose ports are
// audio through, the ramp, the transport input and its four controls.
class LfoPhaseWorld : public BundleWorld {
protected:
    // This world holds the LFO phase bundle in place of the phaser's, next to the core bundle.
    LfoPhaseWorld() : BundleWorld(TtlTest::kLfoPhaseBundleDirectory, TtlTest::kLfoPhaseUri) {}
};

TEST_F(LfoPhaseWorld, FindsTheOscillatorWithItsLibraryAndFeatures) {
    ASSERT_NE(fPlugin, nullptr);
    const Node name(lilv_plugin_get_name(fPlugin));
    EXPECT_STREQ(lilv_node_as_string(name.get()), "Orvel LFO phase");
    const std::string library = lilv_node_as_uri(lilv_plugin_get_library_uri(fPlugin));
    EXPECT_EQ(library,
              std::string("file://") + TtlTest::kLfoPhaseBundleDirectory + "/orvel-lfo-phase.so");
    EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_class_get_uri(lilv_plugin_get_class(fPlugin))),
                 LV2_CORE__OscillatorPlugin);
    EXPECT_EQ(uris(lilv_plugin_get_required_features(fPlugin)),
              (std::set<std::string>{LV2_OPTIONS__options, LV2_URID__map}));
    EXPECT_TRUE(lilv_plugin_verify(fPlugin));
}

// The two logarithmic ports have minimums above zero, as a logarithmic scale needs.
constexpr ExpectedPort kLfoPhasePorts[] = {
    {0, "lv2_audio_in_1", "Audio Input", LV2_CORE__AudioPort, LV2_CORE__InputPort, 0, 0, 0},
    {1, "lv2_audio_out_1", "Audio Output", LV2_CORE__AudioPort, LV2_CORE__OutputPort, 0, 0, 0},
    {2, "lv2_audio_out_2", "LFO Phase", LV2_CORE__AudioPort, LV2_CORE__OutputPort, 0, 0, 0},
    {3, "lv2_events_in", "Events Input", LV2_ATOM__AtomPort, LV2_CORE__InputPort, 0, 0, 0},
    {4, "rate", "Rate", LV2_CORE__ControlPort, LV2_CORE__InputPort, 0.5f, 0.01f, 20.0f,
     LV2_PORT_PROPS__logarithmic},
    {5, "sync", "Sync to host", LV2_CORE__ControlPort, LV2_CORE__InputPort, 1, 0, 1,
     LV2_CORE__toggled},
    {6, "beats", "Beats per cycle", LV2_CORE__ControlPort, LV2_CORE__InputPort, 4, 0.25f, 64,
     LV2_PORT_PROPS__logarithmic},
    {7, "offset", "Phase offset", LV2_CORE__ControlPort, LV2_CORE__InputPort, 0, 0, 1},
};

TEST_F(LfoPhaseWorld, SeesEightPortsWithTheTransportInputAsHostsLookForIt) {
    expectPorts(kLfoPhasePorts, std::size(kLfoPhasePorts));
    // Needed although expectPorts() asserts the same, because a failure there does not end this
    // test.
    ASSERT_NE(fPlugin, nullptr);
    // Hosts pick the port to send time:Position to by its designation and
    // what it supports.
    const LilvPort* events = lilv_plugin_get_port_by_designation(
        fPlugin, uri(LV2_CORE__InputPort).get(), uri(LV2_CORE__control).get());
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(lilv_port_get_index(fPlugin, events), 3u);
    EXPECT_TRUE(lilv_port_supports_event(fPlugin, events, uri(LV2_TIME__Position).get()));
    const Node bufferType = uri(LV2_ATOM__bufferType);
    // The exact set means that the port takes sequences and no other buffer type.
    EXPECT_EQ(uris(lilv_port_get_value(fPlugin, events, bufferType.get())),
              std::set<std::string>{LV2_ATOM__Sequence});
}

constexpr double kSampleRate = 48000.0;
constexpr uint32_t kBlock = 256;
// 40 blocks of 256 make 10240 samples, about 0.21 s; the controls change at sample 20 * 256 =
// 5120.
constexpr uint32_t kBlocks = 40;
constexpr uint32_t kChangeBlock = 20;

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

std::vector<float> lilvOutput(const LilvPlugin* plugin, const Signals& signals) {
    // The map, the block length and the option array are locals that the features point to; they
    // stay alive until after the instance is freed.
    TestSupport::UridMap map;
    int32_t blockLength = kBlock;
    // The entry with key 0 and a null value ends the list, as the options extension requires.
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t),
         map(LV2_ATOM__Int), &blockLength},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    const LV2_Feature optionsFeature = {LV2_OPTIONS__options,
                                        const_cast<LV2_Options_Option*>(options)};
    const LV2_Feature mapFeature = {LV2_URID__map, map.feature()};
    const LV2_Feature* const features[] = {&optionsFeature, &mapFeature, nullptr};

    LilvInstance* instance = lilv_plugin_instantiate(plugin, kSampleRate, features);
    // An ASSERT cannot be used in a function that returns a value. The empty result makes the
    // caller's size check end the test instead.
    EXPECT_NE(instance, nullptr);
    if (instance == nullptr)
        return {};
    std::vector<float> output(signals.audio.size());
    float controls[std::size(kControls)];
    // The controls are connected once, since the array stays in place and the host only rewrites
    // its contents. Control i belongs to port 3 + i: the mix, i = 4, goes to port 7.
    for (uint32_t i = 0; i < std::size(kControls); ++i)
        lilv_instance_connect_port(instance, 3 + i, &controls[i]);
    lilv_instance_activate(instance);
    for (uint32_t block = 0; block < kBlocks; ++block) {
        // Written before the run, so that new values take effect from the first sample of their
        // block.
        std::copy_n(block < kChangeBlock ? kControls : kChangedControls, std::size(controls),
                    controls);
        const size_t at = size_t{block} * kBlock;
        // The signal ports are connected anew for each block because the position moves on by 256
        // samples. The casts are needed as lilv takes a plain pointer for inputs too.
        lilv_instance_connect_port(instance, 0, const_cast<float*>(&signals.audio[at]));
        lilv_instance_connect_port(instance, 1, const_cast<float*>(&signals.lfo[at]));
        lilv_instance_connect_port(instance, 2, &output[at]);
        lilv_instance_run(instance, kBlock);
    }
    // An activated instance has to be deactivated before it is freed.
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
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

TEST_F(BundleWorld, RunsThroughLilvToTheDirectDspOutput) {
    ASSERT_NE(fPlugin, nullptr);
    const Signals signals = testSignals();
    const std::vector<float> expected = directOutput(signals);
    const std::vector<float> actual = lilvOutput(fPlugin, signals);
    // With equal sizes, a difference found below is a valid index into both vectors.
    ASSERT_EQ(actual.size(), expected.size());
    const size_t at = firstDifference(actual, expected);
    // The message is evaluated only on failure, when at lies below the size; on success the
    // elements at that index are not read.
    EXPECT_EQ(at, expected.size())
        << "first different sample " << at << ": " << actual[at] << " instead of " << expected[at];
    // The effect is really there: the output is not the input passed through.
    EXPECT_NE(firstDifference(actual, signals.audio), actual.size());
}

} // namespace
