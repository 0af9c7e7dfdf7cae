// SPDX-License-Identifier: BSL-1.0
// "Orvel phaser" is "Orvel LFO phase" feeding "Orvel phaser Ext", sample for
// sample: each edition, loaded through lilv from the build tree's bundle,
// against the pair of plug-ins loaded the same way and driven by the same host
// calls, with the same audio, controls and transport reports. Nothing here
// is compared within a tolerance.
#include "Noise.hpp"
#include "PluginRig.hpp"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/time/time.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace TestSupport;
using OrvelHost::Features;

constexpr uint32_t kMaxBlock = 10000;

// A time:Position report at a frame of its block.
struct Report {
    int64_t frame;
    std::vector<Property> body;
};

// What the host does in one call: set controls, send reports, run.
struct HostCall {
    uint32_t frames;
    std::vector<Report> reports = {};
    std::vector<std::pair<std::string, float>> controls = {};
};

struct Scenario {
    const char* name;
    bool stereo;
    double sampleRate;
    std::vector<HostCall> calls;
    Features features = Features::kUsual;
    bool eventsConnected = true;
    bool inPlace = false; // each output the very buffer of its input
};

void PrintTo(const Scenario& scenario, std::ostream* stream) {
    *stream << scenario.name;
}

std::vector<Property> rolling(double bpm, double beat, double speed = 1.0) {
    return {{LV2_TIME__speed, asFloat(static_cast<float>(speed))},
            {LV2_TIME__beatsPerMinute, asFloat(static_cast<float>(bpm))},
            {LV2_TIME__beat, asDouble(beat)}};
}

// calls calls of the lengths given, in turn.
std::vector<HostCall> steady(std::vector<uint32_t> lengths, size_t calls) {
    std::vector<HostCall> result;
    for (size_t i = 0; i < calls; ++i)
        result.push_back({lengths[i % lengths.size()]});
    return result;
}

// A host reporting its transport at the start of every cycle, as Ardour does,
// with the song position advancing at bpm.
std::vector<HostCall> reportingEachCycle(uint32_t frames, size_t calls, double bpm,
                                         double sampleRate) {
    std::vector<HostCall> result;
    double beat = 0.0;
    for (size_t i = 0; i < calls; ++i) {
        result.push_back({frames, {{0, rolling(bpm, beat)}}});
        beat += bpm / 60.0 * frames / sampleRate;
    }
    return result;
}

// Tempo changes, a relocation, a stop and a start inside blocks, several
// reports at one frame, reports stamped past the block and out of order.
std::vector<HostCall> eventfulSong() {
    std::vector<HostCall> calls = steady({1000, 7, 4096, 333}, 24);
    calls[0].reports = {{0, rolling(120, 0)}};
    calls[2].reports = {{100, rolling(90, 0.3)}, {100, rolling(150, 0.4)}};
    calls[5].reports = {{33, rolling(150, 17.25)}};
    calls[7].reports = {{50, rolling(150, 18, 0.0)}};
    calls[9].reports = {{3, rolling(150, 18)}, {5000, rolling(97, 2)}};
    calls[10].reports = {{0, rolling(97, 2.5)}};
    calls[12].reports = {{200, rolling(60, 4)}, {100, rolling(61, 5)}};
    calls[14].reports = {{6, {{LV2_TIME__beatsPerMinute, asDouble(140)}}}};
    calls[16].reports = {{1, rolling(140, 33)}, {2, rolling(141, 34)}, {3, rolling(142, 35)}};
    // Only the last of two at one frame counts, though it gives no position.
    calls[18].reports = {{40, rolling(100, 50)}, {40, {{LV2_TIME__beatsPerMinute, asDouble(80)}}}};
    return calls;
}

// Automation of every control, bypass on long enough to settle, and back.
std::vector<HostCall> automated() {
    std::vector<HostCall> calls = steady({4096, 1, 512, 10000}, 40);
    calls[1].controls = {{"feedback_depth", 99}, {"mix", 80}};
    calls[3].controls = {{"rate", 7.5f}, {"offset", 200}, {"color", 0}};
    calls[4].controls = {{"feedback_hpf_cutoff", 40}, {"beats", 0.75f}};
    calls[6].controls = {{"lv2_enabled", 0}};
    calls[20].controls = {{"lv2_enabled", 1}, {"rate", 0.01f}};
    calls[24].controls = {{"sync", 0}, {"offset", 10}};
    calls[26].controls = {{"lv2_enabled", 0}, {"mix", 0}};
    calls[27].controls = {{"lv2_enabled", 1}};
    calls[30].controls = {{"rate", 1000}, {"feedback_depth", -5}, {"offset", 1e9f}};
    for (HostCall& call : calls)
        call.reports = {{0, rolling(120, 0)}}; // a host whose song stands at beat 0
    return calls;
}

std::vector<HostCall> startingWith(std::vector<HostCall> calls,
                                   std::vector<std::pair<std::string, float>> controls) {
    calls[0].controls.insert(calls[0].controls.end(), controls.begin(), controls.end());
    return calls;
}

// The pair for one channel: the generator's outputs feed the phaser's inputs.
class PairChannel {
public:
    PairChannel(double sampleRate)
        : fLfo(*lfoPhasePlugin(), sampleRate, kMaxBlock),
          fPhaser(*phaserPlugin(), sampleRate, kMaxBlock) {
        fPhaser.connectAudio("lv2_audio_in_1", fLfo.audio("lv2_audio_out_1"));
        fPhaser.connectAudio("lv2_audio_in_2", fLfo.audio("lv2_audio_out_2"));
        fLfo.activate();
        fPhaser.activate();
    }

    void setControl(const std::string& symbol, float value) {
        const bool lfo =
            symbol == "rate" || symbol == "sync" || symbol == "beats" || symbol == "offset";
        (lfo ? fLfo : fPhaser).setControl(symbol.c_str(), value);
    }

    void run(const float* input, const HostCall& call, float* output) {
        std::copy(input, input + call.frames, fLfo.audio("lv2_audio_in_1"));
        for (const Report& report : call.reports)
            fLfo.sendPosition(static_cast<uint32_t>(report.frame), report.body);
        fLfo.run(call.frames);
        fPhaser.run(call.frames);
        std::copy(fPhaser.audio("lv2_audio_out_1"), fPhaser.audio("lv2_audio_out_1") + call.frames,
                  output);
    }

private:
    PluginRig fLfo;
    PluginRig fPhaser;
};

// The generator's offset in cycles for an offset in degrees, as a host would
// set its control: exactly degrees / 360; the right side's sum of a whole
// turn or more wraps first.
float cycles(double degrees) {
    return static_cast<float>(degrees / 360.0);
}

float rightCycles(double offset, double stereoPhase) {
    const double sum = offset + stereoPhase;
    return cycles(sum >= 360.0 ? sum - 360.0 : sum);
}

struct Rendered {
    std::vector<float> channels[2];
};

const char* const kInputs[] = {"lv2_audio_in_1", "lv2_audio_in_2"};
const char* const kOutputs[] = {"lv2_audio_out_1", "lv2_audio_out_2"};

std::vector<float> noise(uint32_t seed, size_t frames) {
    Noise source(seed);
    std::vector<float> samples(frames);
    for (float& sample : samples)
        sample = source.nextFloat();
    return samples;
}

size_t totalFrames(const Scenario& scenario) {
    size_t frames = 0;
    for (const HostCall& call : scenario.calls)
        frames += call.frames;
    return frames;
}

Rendered renderPair(const Scenario& scenario, const std::vector<float> (&input)[2]) {
    const uint32_t channels = scenario.stereo ? 2 : 1;
    std::vector<std::unique_ptr<PairChannel>> pair;
    for (uint32_t c = 0; c < channels; ++c)
        pair.push_back(std::make_unique<PairChannel>(scenario.sampleRate));
    // The defaults of the phaser with its LFO: offset 0°, stereo phase 90°.
    double offset = 0.0;
    double stereoPhase = scenario.stereo ? 90.0 : 0.0;
    Rendered out;
    size_t at = 0;
    for (const HostCall& call : scenario.calls) {
        for (const auto& [symbol, value] : call.controls) {
            if (symbol == "offset")
                offset = std::clamp(static_cast<double>(value), 0.0, 360.0);
            else if (symbol == "stereo_phase")
                stereoPhase = std::clamp(static_cast<double>(value), 0.0, 360.0);
            else
                for (auto& channel : pair)
                    channel->setControl(symbol, value);
        }
        for (uint32_t c = 0; c < channels; ++c) {
            pair[c]->setControl("offset",
                                c == 0 ? cycles(offset) : rightCycles(offset, stereoPhase));
            HostCall heard = call;
            if (scenario.features == Features::kEmpty || !scenario.eventsConnected)
                heard.reports.clear(); // no map or no port: no transport at all
            out.channels[c].resize(at + call.frames);
            pair[c]->run(input[c].data() + at, heard, out.channels[c].data() + at);
        }
        at += call.frames;
    }
    return out;
}

Rendered renderEdition(const Scenario& scenario, const std::vector<float> (&input)[2]) {
    const uint32_t channels = scenario.stereo ? 2 : 1;
    const LilvPlugin* plugin = scenario.stereo ? phaserLfoStereoPlugin() : phaserLfoPlugin();
    PluginRig rig(*plugin, scenario.sampleRate, kMaxBlock, scenario.features);
    if (!scenario.eventsConnected)
        rig.disconnectEvents();
    if (scenario.inPlace)
        for (uint32_t c = 0; c < channels; ++c)
            rig.connectAudio(kOutputs[c], rig.audio(kInputs[c]));
    rig.activate();
    Rendered out;
    size_t at = 0;
    for (const HostCall& call : scenario.calls) {
        for (const auto& [symbol, value] : call.controls)
            rig.setControl(symbol.c_str(), value);
        for (uint32_t c = 0; c < channels; ++c)
            std::copy(input[c].begin() + at, input[c].begin() + at + call.frames,
                      rig.audio(kInputs[c]));
        for (const Report& report : call.reports)
            rig.sendPosition(static_cast<uint32_t>(report.frame), report.body);
        rig.run(call.frames);
        for (uint32_t c = 0; c < channels; ++c) {
            const float* result = rig.audio(scenario.inPlace ? kInputs[c] : kOutputs[c]);
            out.channels[c].insert(out.channels[c].end(), result, result + call.frames);
        }
        at += call.frames;
    }
    return out;
}

// The first frame where two renders differ in their bits, or none.
testing::AssertionResult sameBits(const std::vector<float>& expected,
                                  const std::vector<float>& actual) {
    if (expected.size() != actual.size())
        return testing::AssertionFailure()
               << "lengths " << expected.size() << " and " << actual.size();
    for (size_t n = 0; n < expected.size(); ++n)
        if (std::memcmp(&expected[n], &actual[n], sizeof(float)) != 0)
            return testing::AssertionFailure()
                   << "frame " << n << ": pair " << expected[n] << ", plug-in " << actual[n];
    return testing::AssertionSuccess();
}

class PhaserLfoEquivalence : public testing::TestWithParam<Scenario> {};

TEST_P(PhaserLfoEquivalence, EqualsTheGeneratorFeedingThePhaserSampleForSample) {
    const Scenario& scenario = GetParam();
    ASSERT_NE(phaserLfoPlugin(), nullptr);
    ASSERT_NE(phaserLfoStereoPlugin(), nullptr);
    const size_t frames = totalFrames(scenario);
    const std::vector<float> input[2] = {noise(11, frames), noise(23, frames)};
    const Rendered expected = renderPair(scenario, input);
    const Rendered actual = renderEdition(scenario, input);
    for (uint32_t c = 0; c < (scenario.stereo ? 2u : 1u); ++c) {
        EXPECT_TRUE(sameBits(expected.channels[c], actual.channels[c])) << "channel " << c + 1;
        // Not a pass through, nor silence: the effect was heard.
        EXPECT_NE(expected.channels[c], std::vector<float>(input[c].begin(), input[c].end()));
    }
}

const Scenario kScenarios[] = {
    {"FreeRunningDefaults", false, 48000, steady({256}, 200)},
    {"FreeOddBlocks", false, 44100,
     startingWith(steady({1, 7, 4096, 10000, 4101, 31, 33}, 40), {{"offset", 45}, {"rate", 3.7f}})},
    {"SyncedEveryCycle", false, 48000, reportingEachCycle(512, 300, 120, 48000)},
    {"SyncedEveryCycleStereo", true, 96000, reportingEachCycle(1024, 200, 133, 96000)},
    {"EventfulSong", false, 48000, eventfulSong()},
    {"EventfulSongStereo", true, 48000,
     startingWith(eventfulSong(), {{"offset", 30}, {"stereo_phase", 120}})},
    {"StereoPhaseWrapsPastATurn", true, 48000,
     startingWith(eventfulSong(), {{"offset", 300}, {"stereo_phase", 90}})},
    {"AutomatedWithBypass", false, 48000, automated()},
    {"AutomatedWithBypassStereo", true, 32000, automated()},
    {"WithoutOptions", true, 48000, eventfulSong(), Features::kNoOptions},
    {"WithoutAnyFeature", true, 48000, eventfulSong(), Features::kEmpty},
    {"EventPortUnconnected", false, 48000, eventfulSong(), Features::kUsual, false},
    {"InPlace", true, 48000, eventfulSong(), Features::kUsual, true, true},
};

INSTANTIATE_TEST_SUITE_P(Hosts, PhaserLfoEquivalence, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
