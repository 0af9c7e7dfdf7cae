// SPDX-License-Identifier: BSL-1.0
// A plug-in that needs no host feature, seen from hosts that give few or none:
// it instantiates with a null feature array, an empty one, or without
// Options, takes any block length, and sounds exactly as with every feature
// when no transport arrives; its run allocates nothing and prints nothing.
#include "AllocationCounter.hpp"
#include "AudioRig.hpp"
#include "Lv2TestHost.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Lv2TestHost {
namespace {

struct Edition {
    const char* name;
    Module module;
    uint32_t channels;
};

void PrintTo(const Edition& edition, std::ostream* stream) {
    *stream << edition.name;
}

constexpr Edition kEditions[] = {
    {"Mono", Module::PhaserLfo, 1},
    {"Stereo", Module::PhaserLfoStereo, 2},
};

// What the host gives: a null array, an empty one, the map alone, or the
// map with Options.
enum class Given { Null, Empty, MapOnly, Everything };

constexpr uint32_t kBlocks[] = {1, 7, 4096, 10000, 256, 33};
constexpr uint32_t kLongest = 10000;

struct Render {
    std::vector<float> channels[2];
    size_t changedFrames = 0; // where an output differs from its input
    size_t allocations = 0;
    std::string printed;
};

// Ports: the audio inputs, the outputs, the event input left unconnected,
// then the controls, which keep their defaults.
Render render(const Edition& edition, Given given) {
    StandardHost host;
    UridMap mapOnly;
    const LV2_Feature mapFeatureRecord = mapFeature(mapOnly);
    const LV2_Feature* const mapArray[] = {&mapFeatureRecord, nullptr};
    const LV2_Feature* const emptyArray[] = {nullptr};
    const LV2_Feature* const* features = given == Given::Null      ? nullptr
                                         : given == Given::Empty   ? emptyArray
                                         : given == Given::MapOnly ? mapArray
                                                                   : host.features.array();
    Render out;
    std::unique_ptr<Instance> instance;
    out.printed =
        stderrOf([&] { instance = std::make_unique<Instance>(48000.0, features, edition.module); });
    if (!instance->valid()) {
        ADD_FAILURE() << "not instantiated";
        return out;
    }
    std::vector<float> inputs[2] = {noise(kLongest), impulse(kLongest)};
    std::vector<float> outputs[2] = {std::vector<float>(kLongest), std::vector<float>(kLongest)};
    for (uint32_t c = 0; c < edition.channels; ++c) {
        instance->connect(c, inputs[c].data());
        instance->connect(edition.channels + c, outputs[c].data());
    }
    instance->activate();
    for (const uint32_t frames : kBlocks) {
        out.printed += stderrOf([&] {
            const TestSupport::AllocationCounter counter;
            instance->run(frames);
            out.allocations += counter.allocations();
        });
        for (uint32_t c = 0; c < edition.channels; ++c) {
            out.channels[c].insert(out.channels[c].end(), outputs[c].begin(),
                                   outputs[c].begin() + frames);
            for (uint32_t n = 0; n < frames; ++n)
                out.changedFrames += outputs[c][n] != inputs[c][n] ? 1 : 0;
        }
    }
    return out;
}

class FeatureFree : public testing::TestWithParam<Edition> {};

TEST_P(FeatureFree, RunsWithWhateverTheHostGivesAndSoundsTheSame) {
    const Edition& edition = GetParam();
    const Render everything = render(edition, Given::Everything);
    for (uint32_t c = 0; c < edition.channels; ++c)
        for (const float sample : everything.channels[c])
            ASSERT_TRUE(std::isfinite(sample));
    // The effect is heard: not a pass through.
    EXPECT_GT(everything.changedFrames, everything.channels[0].size() / 2);
    for (const Given given : {Given::Null, Given::Empty, Given::MapOnly}) {
        SCOPED_TRACE(static_cast<int>(given));
        const Render fewer = render(edition, given);
        EXPECT_EQ(fewer.printed, "");
        EXPECT_EQ(fewer.allocations, 0u);
        for (uint32_t c = 0; c < edition.channels; ++c)
            EXPECT_TRUE(sameSamples(fewer.channels[c], everything.channels[c])) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, FeatureFree, testing::ValuesIn(kEditions),
                         [](const testing::TestParamInfo<Edition>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace Lv2TestHost
