// SPDX-License-Identifier: BSL-1.0
// Orvel phaser, both editions, in third-party LV2 hosts run as users run them
// on a float WAV file: lv2file, lv2apply, FFmpeg's lv2 filter, GStreamer's lv2
// elements and ecasound. Each host's output must be, bit for bit, the same
// file through lv2file running Orvel LFO phase and then Orvel phaser Ext on
// every channel with the matching settings. None of these hosts sends a
// transport, so the sweep runs free from the first frame.
#include "BundleRun.hpp"
#include "RenderTestSupport.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

namespace RenderTest {
namespace {

struct Edition {
    const char* name;
    std::string uri;
    int channels;
};

const Edition kMono{"Mono", ORVEL_PHASER_URI, 1};
const Edition kStereo{"Stereo", ORVEL_PHASER_STEREO_URI, 2};

// Every control in port order, with its default; stereo_phase is the stereo
// edition's alone.
const std::vector<std::pair<std::string, double>> kControlDefaults{{"lv2_enabled", 1},
                                                                   {"color", 1},
                                                                   {"feedback_depth", 75},
                                                                   {"feedback_hpf_cutoff", 500},
                                                                   {"mix", 50},
                                                                   {"rate", 0.5},
                                                                   {"sync", 1},
                                                                   {"beats", 4},
                                                                   {"offset", 0},
                                                                   {"stereo_phase", 90}};

using Controls = std::map<std::string, double>;

std::string text(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

// The controls the edition has: the set ones alone, or all of them with the
// defaults filled in, in port order.
std::vector<std::pair<std::string, std::string>> controlsOf(const Edition& edition,
                                                            const Controls& set, bool all) {
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& [symbol, fallback] : kControlDefaults) {
        if (symbol == "stereo_phase" && edition.channels == 1) {
            continue;
        }
        const auto found = set.find(symbol);
        if (found != set.end() || all) {
            result.emplace_back(symbol, text(found != set.end() ? found->second : fallback));
        }
    }
    return result;
}

double valueOf(const Controls& set, const std::string& symbol) {
    const auto found = set.find(symbol);
    if (found != set.end()) {
        return found->second;
    }
    for (const auto& [name, value] : kControlDefaults) {
        if (name == symbol) {
            return value;
        }
    }
    ADD_FAILURE() << "no control " << symbol;
    return 0;
}

// How a host is asked to run the edition over input (at sampleRate) into
// output with the controls set.
using CommandLine = std::function<std::vector<std::string>(
    const std::string& program, const Edition& edition, const Controls& set, int sampleRate,
    const std::string& input, const std::string& output)>;

struct Host {
    const char* name;
    const char* program; // empty: not installed
    const char* package;
    CommandLine command;
    float inputGain; // ecasound limits its float output to [-1, 1]
};

// GStreamer's element name for a plug-in: its URI without the scheme, every
// character but letters and digits a '-'.
std::string gstreamerElement(const std::string& uri) {
    std::string name = uri.substr(uri.find("://") + 3);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '-';
        }
    }
    return name;
}

const std::vector<Host> kHosts{
    {"Lv2File", ORVEL_LV2FILE, "lv2file",
     [](const std::string& program, const Edition& edition, const Controls& set, int,
        const std::string& input, const std::string& output) {
         std::vector<std::string> line{program, "--ignore-clipping", "-i", input, "-o", output};
         for (const auto& [symbol, value] : controlsOf(edition, set, false)) {
             line.insert(line.end(), {"-p", symbol + ":" + value});
         }
         line.push_back(edition.uri);
         return line;
     },
     1.0f},
    {"Lv2Apply", ORVEL_LV2APPLY, "lilv-utils",
     [](const std::string& program, const Edition& edition, const Controls& set, int,
        const std::string& input, const std::string& output) {
         std::vector<std::string> line{program, "-i", input, "-o", output};
         for (const auto& [symbol, value] : controlsOf(edition, set, false)) {
             line.insert(line.end(), {"-c", symbol, value});
         }
         line.push_back(edition.uri);
         return line;
     },
     1.0f},
    // The URI's colons escaped for both of FFmpeg's parsing levels.
    {"FFmpeg", ORVEL_FFMPEG, "ffmpeg",
     [](const std::string& program, const Edition& edition, const Controls& set, int,
        const std::string& input, const std::string& output) {
         std::string filter = "lv2=p=";
         for (const char c : edition.uri) {
             filter += c == ':' ? std::string("\\\\:") : std::string(1, c);
         }
         const char* separator = ":c=";
         for (const auto& [symbol, value] : controlsOf(edition, set, false)) {
             filter += separator + symbol + "=" + value;
             separator = "|";
         }
         return std::vector<std::string>{program, "-nostdin",  "-hide_banner", "-loglevel", "error",
                                         "-y",    "-i",        input,          "-af",       filter,
                                         "-c:a",  "pcm_f32le", output};
     },
     1.0f},
    // GStreamer starts every toggle at false whatever its default: all the
    // controls are given.
    {"GStreamer", ORVEL_GST_LAUNCH, "gstreamer1.0-tools",
     [](const std::string& program, const Edition& edition, const Controls& set, int,
        const std::string& input, const std::string& output) {
         std::vector<std::string> line{
             program, "-q",           "filesrc", "location=" + input,          "!", "wavparse",
             "!",     "audioconvert", "!",       gstreamerElement(edition.uri)};
         for (const auto& [symbol, value] : controlsOf(edition, set, true)) {
             std::string property = symbol;
             for (char& c : property) {
                 c = c == '_' ? '-' : c;
             }
             const bool toggle = symbol == "lv2_enabled" || symbol == "color" || symbol == "sync";
             line.push_back(property + "=" + (toggle ? (value == "0" ? "false" : "true") : value));
         }
         line.insert(line.end(),
                     {"!", "audioconvert", "!", "wavenc", "!", "filesink", "location=" + output});
         return line;
     },
     1.0f},
    // ecasound sets every control it is not given to 0: all of them, in port
    // order.
    {"Ecasound", ORVEL_ECASOUND, "ecasound",
     [](const std::string& program, const Edition& edition, const Controls& set, int sampleRate,
        const std::string& input, const std::string& output) {
         std::string effect = "-elv2:" + edition.uri;
         for (const auto& [symbol, value] : controlsOf(edition, set, true)) {
             effect += "," + value;
         }
         const std::string format =
             "-f:f32_le," + std::to_string(edition.channels) + "," + std::to_string(sampleRate);
         return std::vector<std::string>{program, "-q", format, "-i", input, "-o", output, effect};
     },
     0.25f},
};

struct Settings {
    const char* name;
    int sampleRate;
    Controls set;
};

const std::vector<Settings> kSettings{
    {"Defaults", 48000, {}},
    // Offsets whose turns are exact in binary, so that the generator gets
    // the very values the plug-in works out.
    {"AllSet",
     44100,
     {{"color", 0},
      {"feedback_depth", 90},
      {"feedback_hpf_cutoff", 120},
      {"mix", 70},
      {"rate", 1.7},
      {"sync", 0},
      {"beats", 2},
      {"offset", 45},
      {"stereo_phase", 135}}},
};

struct HostCase {
    const Host* host;
    const Edition* edition;
    const Settings* settings;
    std::string name;
};

void PrintTo(const HostCase& c, std::ostream* os) {
    *os << c.name;
}

// Every host with each edition and each setting.
std::vector<HostCase> cases() {
    std::vector<HostCase> result;
    for (const Host& host : kHosts) {
        for (const Edition* edition : {&kMono, &kStereo}) {
            for (const Settings& settings : kSettings) {
                result.push_back({&host, edition, &settings,
                                  std::string(host.name) + edition->name + settings.name});
            }
        }
    }
    return result;
}

std::string caseName(const testing::TestParamInfo<HostCase>& info) {
    return info.param.name;
}

class HostRendersEdition : public testing::TestWithParam<HostCase> {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "orvel-hosts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
        const HostCase& c = GetParam();
        if (std::string(c.host->program).empty()) {
            GTEST_SKIP() << c.host->name << " is not installed (Debian package " << c.host->package
                         << ")";
        }
        if (std::string(c.host->name) == "GStreamer" &&
            runWithBuildBundles({ORVEL_GST_INSPECT, "lv2"}, environment()).exitCode != 0) {
            GTEST_SKIP() << "GStreamer's lv2 plug-in is not installed (Debian package "
                            "gstreamer1.0-plugins-bad)";
        }
    }
    void TearDown() override { std::filesystem::remove_all(fDir); }

    std::string path(const std::string& name) const { return fDir + "/" + name; }

    // A registry of our own, so that GStreamer scans the LV2 path afresh.
    std::vector<std::string> environment() const {
        return {"GST_REGISTRY=" + path("gstreamer-registry.bin")};
    }

    Audio lv2file(const std::string& uri, const std::string& input,
                  std::vector<std::string> options, const std::string& output) {
        options.insert(options.begin(),
                       {ORVEL_LV2FILE, "--ignore-clipping", "-i", input, "-o", output});
        options.push_back(uri);
        const ProcessResult result = runWithBuildBundles(options);
        EXPECT_EQ(result.exitCode, 0) << result.out;
        return readAudio(output);
    }

    // One channel through lv2file twice: Orvel LFO phase with the edition's
    // sweep settings (its offset in turns, the right side's stereo phase
    // ahead), then Orvel phaser Ext on its two outputs.
    std::vector<float> expectedChannel(const Audio& input, int channel, const Controls& set) {
        Audio mono;
        mono.sampleRate = input.sampleRate;
        mono.samples = input.channel(channel);
        const std::string side = std::to_string(channel);
        writeAudio(path("side" + side + ".wav"), mono);
        const double degrees =
            valueOf(set, "offset") + (channel == 1 ? valueOf(set, "stereo_phase") : 0.0);
        const double turns = degrees / 360.0 - std::floor(degrees / 360.0);
        std::vector<std::string> generator{"-c", "1:lv2_audio_in_1", "-p", "offset:" + text(turns)};
        for (const char* symbol : {"rate", "sync", "beats"}) {
            generator.insert(generator.end(),
                             {"-p", std::string(symbol) + ":" + text(valueOf(set, symbol))});
        }
        lv2file(ORVEL_LFO_PHASE_URI, path("side" + side + ".wav"), generator,
                path("ramp" + side + ".wav"));
        std::vector<std::string> phaser{"-c", "1:lv2_audio_in_1", "-c", "2:lv2_audio_in_2"};
        for (const char* symbol :
             {"lv2_enabled", "color", "feedback_depth", "feedback_hpf_cutoff", "mix"}) {
            phaser.insert(phaser.end(),
                          {"-p", std::string(symbol) + ":" + text(valueOf(set, symbol))});
        }
        return lv2file(ORVEL_PLUGIN_URI, path("ramp" + side + ".wav"), phaser,
                       path("phased" + side + ".wav"))
            .samples;
    }

    // The host's output file against the generator feeding Orvel phaser Ext
    // on each channel.
    void expectAsTheGeneratorFeedingThePhaserExt(const HostCase& c) {
        const int rate = c.settings->sampleRate;
        // Two seconds: past the first sweep at 0.5 Hz, over three at 1.7 Hz.
        Audio input = testSignal(c.edition->channels, rate, 2 * rate);
        for (float& sample : input.samples) {
            sample *= c.host->inputGain;
        }
        writeAudio(path("in.wav"), input);

        const ProcessResult result =
            runWithBuildBundles(c.host->command(c.host->program, *c.edition, c.settings->set, rate,
                                                path("in.wav"), path("out.wav")),
                                environment());
        ASSERT_EQ(result.exitCode, 0) << result.out;
        const Audio hosted = readAudio(path("out.wav"));
        ASSERT_EQ(hosted.channels, c.edition->channels);
        EXPECT_EQ(hosted.sampleRate, rate);
        ASSERT_EQ(hosted.frames(), input.frames());
        for (int channel = 0; channel < c.edition->channels; ++channel) {
            SCOPED_TRACE("channel " + std::to_string(channel + 1));
            expectSameSamples(hosted.channel(channel),
                              expectedChannel(input, channel, c.settings->set));
        }
    }

    std::string fDir;
};

TEST_P(HostRendersEdition, LikeTheGeneratorFeedingThePhaserExt) {
    expectAsTheGeneratorFeedingThePhaserExt(GetParam());
}

INSTANTIATE_TEST_SUITE_P(OrvelPhaser, HostRendersEdition, testing::ValuesIn(cases()), caseName);

void PrintTo(const Edition* edition, std::ostream* os) {
    *os << edition->name;
}

// lv2bench (lilv-utils), which gives no Options, runs both editions: it skips
// a plug-in that requires a feature it lacks.
class Lv2BenchRunsEdition : public testing::TestWithParam<const Edition*> {};

TEST_P(Lv2BenchRunsEdition, AtOneFrameAndAtItsOwnBlockLength) {
    if (std::string(ORVEL_LV2BENCH).empty()) {
        GTEST_SKIP() << "lv2bench is not installed (Debian package lilv-utils)";
    }
    for (const char* block : {"1", "512"}) {
        SCOPED_TRACE(std::string("block ") + block);
        const ProcessResult result =
            runWithBuildBundles({ORVEL_LV2BENCH, "-b", block, "-n", "4800", GetParam()->uri});
        EXPECT_EQ(result.exitCode, 0) << result.out;
        // One line: the seconds it took, then the URI.
        EXPECT_NE(result.out.find(" " + GetParam()->uri + "\n"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("skipping"), std::string::npos) << result.out;
    }
}

INSTANTIATE_TEST_SUITE_P(OrvelPhaser, Lv2BenchRunsEdition, testing::Values(&kMono, &kStereo),
                         [](const testing::TestParamInfo<const Edition*>& info) {
                             return std::string(info.param->name);
                         });

} // namespace
} // namespace RenderTest
