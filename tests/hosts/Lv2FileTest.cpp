// SPDX-License-Identifier: BSL-1.0
// lv2file, a third-party LV2 host, renders files through the build tree's
// bundles as a user would run it; its output must be what the plug-in's DSP
// and orvel-phaser-render give on the same input.
#include "BundleRun.hpp"
#include "PhaseDistance.hpp"
#include "RenderFixture.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace RenderTest {
namespace {

const std::string kPhaserUri = ORVEL_PLUGIN_URI;
const std::string kLfoPhaseUri = ORVEL_LFO_PHASE_URI;

// Runs lv2file with the build tree's bundles first on the LV2 path.
ProcessResult runLv2File(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ORVEL_LV2FILE);
    return runWithBuildBundles(arguments);
}

// A scratch folder per test, and the renderer beside lv2file.
class Lv2FileFixture : public RenderFixture {
protected:
    // lv2file applies the plug-in at uri to input; port "value" pairs are set
    // with -p, file channels connected with -c.
    Audio lv2file(const std::string& uri, const std::string& input,
                  const std::vector<std::string>& options, const std::string& output) {
        // Without --ignore-clipping lv2file limits the file's samples to
        // [-1, 1]; the phaser's resonance peaks may pass 1.
        std::vector<std::string> arguments{"-i", input, "-o", output, "--ignore-clipping"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(uri);
        const ProcessResult result = runLv2File(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.out;
        return readAudio(output);
    }
};

// Audio on file channel 1, the LFO phase on channel 2: the layout the phaser's
// two inputs take from one file.
Audio audioAndPhase(const std::vector<float>& audio, const std::vector<float>& phase,
                    int sampleRate) {
    Audio file;
    file.channels = 2;
    file.sampleRate = sampleRate;
    for (size_t n = 0; n < audio.size(); ++n) {
        file.samples.push_back(audio[n]);
        file.samples.push_back(phase[n]);
    }
    return file;
}

struct PhaserCase {
    const char* name;
    int sampleRate;
    uint32_t blockLength;
    double lfoRate;
    double lfoPhase;
    std::map<std::string, float> controls;
};

void PrintTo(const PhaserCase& c, std::ostream* os) {
    *os << c.name;
}

class Lv2FileRendersThePhaser : public Lv2FileFixture,
                                public testing::WithParamInterface<PhaserCase> {};

TEST_P(Lv2FileRendersThePhaser, LikeItsDspAndLikeTheRenderer) {
    const PhaserCase& c = GetParam();
    constexpr int64_t kFrames = 30000;
    const std::vector<float> audio = testSignal(1, c.sampleRate, kFrames).channel(0);
    const std::vector<float> phase = ramp(c.lfoPhase, c.lfoRate, c.sampleRate, kFrames);
    writeAudio(path("in.wav"), audioAndPhase(audio, phase, c.sampleRate));

    std::vector<std::string> options{"-c", "1:lv2_audio_in_1",           "-c", "2:lv2_audio_in_2",
                                     "-b", std::to_string(c.blockLength)};
    std::vector<std::string> rendererOptions{
        "--lfo-rate", std::to_string(c.lfoRate),     "--lfo-phase", std::to_string(c.lfoPhase),
        "--block",    std::to_string(c.blockLength), "--quiet"};
    for (const auto& [symbol, value] : c.controls) {
        options.insert(options.end(), {"-p", symbol + ":" + std::to_string(value)});
        rendererOptions.insert(rendererOptions.end(),
                               {"--set", symbol + "=" + std::to_string(value)});
    }
    const Audio hosted = lv2file(kPhaserUri, path("in.wav"), options, path("lv2file.wav"));
    ASSERT_EQ(hosted.channels, 1);
    EXPECT_EQ(hosted.sampleRate, c.sampleRate);
    expectSameSamples(hosted.samples,
                      referenceRender(audio, phase, c.sampleRate, c.blockLength, c.controls));

    Audio mono;
    mono.sampleRate = c.sampleRate;
    mono.samples = audio;
    writeAudio(path("audio.wav"), mono);
    rendererOptions.insert(rendererOptions.end(), {path("audio.wav"), path("render.wav")});
    expectSameSamples(hosted.samples, renderOk(rendererOptions, path("render.wav")).samples);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, Lv2FileRendersThePhaser,
    testing::Values(PhaserCase{"Defaults", 48000, 512, 0.5, 0.0, {}},
                    PhaserCase{"AllControlsSetSmallBlocks",
                               44100,
                               64,
                               3.0,
                               0.25,
                               {{"color", 0.0f},
                                {"feedback_depth", 90.0f},
                                {"feedback_hpf_cutoff", 120.0f},
                                {"mix", 70.0f}}},
                    PhaserCase{"LargeBlocksHighRate", 96000, 4096, 7.0, 0.5, {{"mix", 100.0f}}}),
    [](const testing::TestParamInfo<PhaserCase>& info) { return info.param.name; });

TEST_F(Lv2FileFixture, PhaserBypassedThroughLv2FilePassesTheAudioExactly) {
    const std::vector<float> audio = testSignal(1, 48000, 8000).channel(0);
    writeAudio(path("in.wav"), audioAndPhase(audio, ramp(0.0, 0.5, 48000, 8000), 48000));
    const Audio hosted =
        lv2file(kPhaserUri, path("in.wav"),
                {"-c", "1:lv2_audio_in_1", "-c", "2:lv2_audio_in_2", "-p", "lv2_enabled:0"},
                path("out.wav"));
    expectSameSamples(hosted.samples, audio);
}

// The generator's settings in lv2file, which sends no transport: with sync on
// or off the ramp runs free from the first frame.
struct GeneratorCase {
    const char* name;
    int sampleRate;
    uint32_t blockLength;
    float rate;
    float offset;
    float sync;
};

void PrintTo(const GeneratorCase& c, std::ostream* os) {
    *os << c.name;
}

class Lv2FileRunsTheGenerator : public Lv2FileFixture,
                                public testing::WithParamInterface<GeneratorCase> {};

// Audio into the generator, its two outputs (the audio, the ramp) into the
// phaser, each through lv2file: the chain a host builds.
TEST_P(Lv2FileRunsTheGenerator, RampFollowsTheFormulaAndDrivesThePhaser) {
    const GeneratorCase& c = GetParam();
    constexpr int64_t kFrames = 40000;
    Audio audio = testSignal(1, c.sampleRate, kFrames);
    writeAudio(path("in.wav"), audio);
    const Audio generated =
        lv2file(kLfoPhaseUri, path("in.wav"),
                {"-c", "1:lv2_audio_in_1", "-b", std::to_string(c.blockLength), "-p",
                 "rate:" + std::to_string(c.rate), "-p", "offset:" + std::to_string(c.offset), "-p",
                 "sync:" + std::to_string(c.sync)},
                path("generated.wav"));
    ASSERT_EQ(generated.channels, 2);
    ASSERT_EQ(generated.frames(), kFrames);
    expectSameSamples(generated.channel(0), audio.samples);

    // Always in [0, 1), and frac(offset + rate * n / fs) within float
    // rounding, measured on the circle (0.9999999 is next to 0).
    const std::vector<float> phase = generated.channel(1);
    for (size_t n = 0; n < phase.size(); ++n) {
        ASSERT_GE(phase[n], 0.0f) << "frame " << n;
        ASSERT_LT(phase[n], 1.0f) << "frame " << n;
    }
    const auto formula = [&c](uint64_t n) {
        return c.offset + static_cast<long double>(c.rate) * n / c.sampleRate;
    };
    EXPECT_LT(TestSupport::worstDistance(phase, 0, formula), 1e-6);

    const Audio phased = lv2file(
        kPhaserUri, path("generated.wav"),
        {"-c", "1:lv2_audio_in_1", "-c", "2:lv2_audio_in_2", "-b", std::to_string(c.blockLength)},
        path("phased.wav"));
    expectSameSamples(phased.samples,
                      referenceRender(audio.samples, phase, c.sampleRate, c.blockLength, {}));
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, Lv2FileRunsTheGenerator,
    testing::Values(GeneratorCase{"DefaultsSyncOnFreeRunning", 48000, 512, 0.5f, 0.0f, 1.0f},
                    GeneratorCase{"FastWithOffsetSyncOff", 44100, 64, 19.5f, 0.25f, 0.0f},
                    GeneratorCase{"SlowHighRateLargeBlocks", 96000, 4096, 0.015625f, 0.75f, 1.0f}),
    [](const testing::TestParamInfo<GeneratorCase>& info) { return info.param.name; });

} // namespace
} // namespace RenderTest
