// SPDX-License-Identifier: BSL-1.0
// orvel-phaser-render --plugin orvel-phaser runs Orvel phaser as third-party
// LV2 hosts run it: on the same float WAV file with the same control values,
// its output is lv2file's and lv2apply's, bit for bit. Neither host sends a
// transport, and the renderer sends none without --bpm: the LFO runs free
// from the first frame.
#include "RenderFixture.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>
#include <utility>

namespace RenderTest {
namespace {

using Controls = std::vector<std::pair<std::string, std::string>>; // symbol, value as text

// A host's command line for one render of uri.
struct Host {
    const char* name;
    const char* program; // empty: not installed
    std::vector<std::string> (*command)(const char* program, const std::string& input,
                                        const std::string& output, const Controls& controls,
                                        const std::string& uri);
};

std::vector<std::string> lv2file(const char* program, const std::string& input,
                                 const std::string& output, const Controls& controls,
                                 const std::string& uri) {
    // Without --ignore-clipping lv2file limits the samples to [-1, 1], and
    // the phaser's resonance peaks may pass 1.
    std::vector<std::string> command{program, "--ignore-clipping", "-i", input, "-o", output};
    for (const auto& [symbol, value] : controls) {
        command.insert(command.end(), {"-p", symbol + ":" + value});
    }
    command.push_back(uri);
    return command;
}

std::vector<std::string> lv2apply(const char* program, const std::string& input,
                                  const std::string& output, const Controls& controls,
                                  const std::string& uri) {
    std::vector<std::string> command{program, "-i", input, "-o", output};
    for (const auto& [symbol, value] : controls) {
        command.insert(command.end(), {"-c", symbol, value});
    }
    command.push_back(uri);
    return command;
}

const Host kHosts[] = {{"Lv2File", ORVEL_LV2FILE, lv2file}, {"Lv2Apply", ORVEL_LV2APPLY, lv2apply}};

void PrintTo(const Host& host, std::ostream* os) {
    *os << host.name;
}

struct Case {
    const char* name;
    int channels;
    int sampleRate;
    Controls controls;
};

const Case kCases[] = {
    {"MonoSlowSweep", 1, 48000, {{"rate", "0.25"}}},
    {"MonoEveryControl",
     1,
     44100,
     {{"color", "0"},
      {"feedback_depth", "90"},
      {"feedback_hpf_cutoff", "120"},
      {"mix", "70"},
      {"rate", "3"},
      {"offset", "45"}}},
    {"StereoDefaults", 2, 48000, {}},
    {"StereoWideHighRate",
     2,
     96000,
     {{"rate", "0.2"}, {"offset", "300"}, {"stereo_phase", "45"}, {"sync", "0"}}},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class RendersLikeHosts : public RenderFixture,
                         public testing::WithParamInterface<std::tuple<Host, Case>> {};

TEST_P(RendersLikeHosts, SampleForSample) {
    const auto& [host, c] = GetParam();
    if (std::string(host.program).empty()) {
        GTEST_SKIP() << host.name << " is not installed (Debian package lilv-utils)";
    }
    writeAudio(path("in.wav"), testSignal(c.channels, c.sampleRate, 40000));
    const std::string uri = c.channels == 1 ? ORVEL_PHASER_URI : ORVEL_PHASER_STEREO_URI;
    const ProcessResult hosted =
        runProgram(host.command(host.program, path("in.wav"), path("host.wav"), c.controls, uri),
                   {"LV2_PATH=" ORVEL_LV2_PATH});
    ASSERT_EQ(hosted.exitCode, 0) << hosted.out << hosted.err;
    const Audio expected = readAudio(path("host.wav"));
    ASSERT_EQ(expected.channels, c.channels);

    std::vector<std::string> arguments{"--bundle", ORVEL_PHASER_BUNDLE_DIR, "--plugin",
                                       "orvel-phaser"};
    for (const auto& [symbol, value] : c.controls) {
        arguments.insert(arguments.end(), {"--set", symbol + "=" + value});
    }
    arguments.insert(arguments.end(), {path("in.wav"), path("rendered.wav")});
    expectSameSamples(renderOk(arguments, path("rendered.wav"), {}).samples, expected.samples);
}

INSTANTIATE_TEST_SUITE_P(Hosts, RendersLikeHosts,
                         testing::Combine(testing::ValuesIn(kHosts), testing::ValuesIn(kCases)),
                         [](const testing::TestParamInfo<std::tuple<Host, Case>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

} // namespace
} // namespace RenderTest
