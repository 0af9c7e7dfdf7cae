// SPDX-License-Identifier: BSL-1.0
// The host recipes of README.md, run as a user would paste them into a shell
// on a machine without a desktop session (RecipeRun.hpp says in what
// surroundings), and the audio they leave checked against
// orvel-phaser-render.
//
// Which blocks run: an HTML comment, which the rendered page does not show,
// on a line of its own before a command block names the recipes the block
// belongs to:
//
//     <!-- readme-test: jalv-stereo -->
//         jackd -d dummy -r 48000 -p 512 & jackd=$!
//
// The block is the indented (four-space) code block after the comment, blank
// lines aside. A recipe's script is every block that names it, in the
// README's order, so that one block can serve several recipes
// (`<!-- readme-test: lv2file lv2file-stereo -->`). Each recipe is a test
// below, which lists the programs it needs (the test is skipped when one is
// not installed), writes the files it starts from (guitar.wav: 4 s of a
// loud mono 16-bit signal at 48 kHz) and checks the files it leaves. A recipe
// the README marks without a test here, or a test whose recipe the README
// no longer marks, fails.
#include "LiveRecording.hpp"
#include "PhaseDistance.hpp"
#include "ReadmeBlocks.hpp"
#include "RecipeRun.hpp"
#include "RenderTestSupport.hpp"

#include "LfoPhaseDsp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <set>
#include <sndfile.h>
#include <sstream>
#include <unistd.h>

namespace ReadmeTest {
namespace {

using RenderTest::Audio;
using RenderTest::expectSameSamples;
using RenderTest::readAudio;
using RenderTest::writeAudio;

constexpr int kRate = 48000;
constexpr int64_t kGuitarFrames = 4 * kRate;
// Far above what any recipe takes (the live hosts play 4 s in real time).
constexpr auto kRecipeLimit = std::chrono::seconds(60);

struct Program {
    const char* name;
    const char* package;
};

struct Recipe {
    std::vector<Program> programs; // what it runs
    // What the host prints when it failed on its own, in a way that shows
    // nothing of the recipe: such a run is run again, up to kAttempts times
    // in all. Empty: nothing.
    std::string hostFault = "";
};

constexpr int kAttempts = 3;

// JACK 1.9.21 (Debian 12) now and then leaves a client stuck as clients start
// and connect: from then on the server reports it unfinished in every cycle,
// and its audio stops.
const std::string kJackStuckClient = "was not finished";

// Every recipe tested here.
const std::map<std::string, Recipe> kRecipes{
    {"lv2file", {{{"sox", "sox"}, {"lv2file", "lv2file"}}}},
    {"lv2file-stereo", {{{"sox", "sox"}, {"lv2file", "lv2file"}, {"ffmpeg", "ffmpeg"}}}},
    {"pipewire-stereo",
     {{{"dbus-daemon", "dbus"},
       {"pipewire", "pipewire-bin"},
       {"pw-cli", "pipewire-bin"},
       {"pw-link", "pipewire-bin"},
       {"pw-play", "pipewire-bin"},
       {"pw-record", "pipewire-bin"},
       {"wireplumber", "wireplumber"}}}},
    {"jalv-stereo",
     {{{"jackd", "jackd2"},
       {"jack_wait", "jackd2"},
       {"jack_connect", "jackd2"},
       {"jack_transport", "jackd2"},
       {"jalv", "jalv"},
       {"ffmpeg", "ffmpeg"},
       {"ecasound", "ecasound"}},
      kJackStuckClient}},
    {"user-install", {{{"cmake", "cmake"}}}},
};

const std::map<std::string, std::vector<CommandBlock>>& readmeBlocks() {
    static const auto blocks = markedBlocks(RenderTest::readFile(ORVEL_README));
    return blocks;
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// The programs scripts/render-demos.sh runs.
const std::vector<Program> kDemoPrograms{
    {"sox", "sox"}, {"lv2file", "lv2file"}, {"ffmpeg", "ffmpeg"}};

// Why programs cannot run here, or "" when they can.
std::string missingPrograms(const std::vector<Program>& programs) {
    std::string missing;
    for (const Program& program : programs) {
        if (!onPath(program.name)) {
            missing += std::string(missing.empty() ? "" : "; ") + program.name +
                       " is not installed (Debian package " + program.package + ")";
        }
    }
    return missing.empty() ? "" : missing + ": scripts/install-deps.sh installs it";
}

std::vector<float> join(const std::vector<float>& first, const std::vector<float>& second) {
    std::vector<float> result = first;
    result.insert(result.end(), second.begin(), second.end());
    return result;
}

std::vector<float> slice(const std::vector<float>& samples, int64_t from, int64_t frames) {
    return {samples.begin() + from, samples.begin() + from + frames};
}

Audio monoFile(std::vector<float> samples) {
    Audio audio;
    audio.sampleRate = kRate;
    audio.samples = std::move(samples);
    return audio;
}

Audio stereoFile(const std::vector<float>& left, const std::vector<float>& right) {
    Audio audio;
    audio.channels = 2;
    audio.sampleRate = kRate;
    for (size_t n = 0; n < left.size(); ++n) {
        audio.samples.insert(audio.samples.end(), {left[n], right[n]});
    }
    return audio;
}

bool isFloatFile(const Audio& audio) {
    return (audio.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
}

// The renderer on the build tree's bundle; the output read back.
Audio render(std::vector<std::string> arguments, const std::string& output) {
    arguments.insert(arguments.begin(), {"--bundle", ORVEL_BUNDLE_DIR, "--quiet"});
    arguments.push_back(output);
    const RenderTest::ProcessResult result = RenderTest::runRenderer(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return readAudio(output);
}

// The ramp of Orvel LFO phase running free at rate with offset, over frames
// frames from frame first after its activation.
std::vector<float> freeRamp(float rate, float offset, int64_t first, int64_t frames) {
    OrvelLfoPhase::LfoPhaseDsp generator;
    generator.setup(kRate);
    generator.setRate(rate);
    generator.setOffset(offset);
    generator.skip(static_cast<uint32_t>(first));
    std::vector<float> phases(static_cast<size_t>(frames));
    generator.compute(phases.data(), static_cast<uint32_t>(frames));
    return phases;
}

class ReadmeRecipe : public testing::Test {
protected:
    std::string path(const std::string& name) const { return fFolder.path(name); }

    // Writes guitar.wav; returns its samples as a reader gets them.
    std::vector<float> writeGuitar() const {
        Audio guitar = RenderTest::testSignal(1, kRate, kGuitarFrames);
        // Loud enough for the phaser's resonance to pass full scale.
        for (float& sample : guitar.samples) {
            sample *= 2.2f;
        }
        writeAudio(path("guitar.wav"), guitar, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        return readAudio(path("guitar.wav")).samples;
    }

    // The recipe's blocks as one script, each after a comment naming its
    // line in the README.
    static std::string scriptOf(const std::string& recipe) {
        std::string script;
        const auto found = readmeBlocks().find(recipe);
        if (found != readmeBlocks().end()) {
            for (const CommandBlock& block : found->second) {
                script += "# README.md line " + std::to_string(block.line) + "\n" + block.text;
            }
        }
        return script;
    }

    // Fails unless the script ended by itself, successfully, leaving nothing
    // running.
    static void expectRan(const RecipeResult& result, const std::string& script) {
        std::string left;
        for (const std::string& process : result.leftRunning) {
            left += "\n  " + process;
        }
        ASSERT_TRUE(!result.timedOut && result.exitCode == 0 && left.empty())
            << (result.timedOut ? "timed out" : "exit code " + std::to_string(result.exitCode))
            << (left.empty() ? "" : "; left running (now ended):" + left) << "\nscript:\n"
            << script << "what it printed:\n"
            << result.log;
    }

    // Skips the test when a program the recipe runs is not installed; else
    // runs it, again while the host fails on its own.
    void runRecipe(const std::string& name) {
        const Recipe& recipe = kRecipes.at(name);
        const std::string missing = missingPrograms(recipe.programs);
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        const std::string script = scriptOf(name);
        ASSERT_FALSE(script.empty()) << "README.md marks no block for " << name;
        RecipeResult result;
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            result = fFolder.run(script, kRecipeLimit);
            if (recipe.hostFault.empty() ||
                result.log.find(recipe.hostFault) == std::string::npos) {
                break;
            }
            std::cerr << "attempt " << attempt << ": the host failed on its own (\""
                      << recipe.hostFault << "\")\n";
        }
        EXPECT_TRUE(recipe.hostFault.empty() ||
                    result.log.find(recipe.hostFault) == std::string::npos)
            << "the host failed on its own in every attempt";
        expectRan(result, script);
    }

    // Writes guitar.wav (its samples, as a reader gets them, into guitar) and
    // runs the recipe on it.
    void runOnGuitar(const std::string& name, std::vector<float>& guitar) {
        guitar = writeGuitar();
        runRecipe(name);
    }

    // One channel of a live host's recording: from where the audio arrives
    // on, what the renderer makes of the guitar with rampAfter's phases,
    // after the silent span the reference finds (searched in steps of the
    // host's cycle up to limit frames). The recording may end before the
    // guitar does, and its last tailAllowance frames of the guitar may be
    // missing. The span found goes to *span when span is given.
    void expectRenderedLive(const std::vector<float>& recorded, const std::vector<float>& guitar,
                            const RampAfter& rampAfter, int64_t step, int64_t limit,
                            int64_t tailAllowance, int64_t* span = nullptr) {
        const int64_t arrival = firstSoundingFrame(recorded);
        ASSERT_LT(arrival, static_cast<int64_t>(recorded.size())) << "the recording is silent";
        const std::vector<float> heard =
            slice(recorded, arrival, static_cast<int64_t>(recorded.size()) - arrival);
        const std::optional<int64_t> found =
            silentSpanBefore(guitar, heard, rampAfter, kRate, step, limit);
        ASSERT_TRUE(found.has_value())
            << "from frame " << arrival << " on, the recording is not the phaser's output "
            << "after any silent span up to " << limit << " frames";
        if (span != nullptr) {
            *span = *found;
        }
        const int64_t frames = std::min<int64_t>(heard.size(), guitar.size());
        ASSERT_GT(frames, tailAllowance + kRate) << "the recording holds less than a second";
        const std::vector<float> silence(static_cast<size_t>(*found), 0.0f);
        writeAudio(path("live-in.wav"), monoFile(join(silence, slice(guitar, 0, frames))));
        writeAudio(path("live-lfo.wav"), monoFile(join(silence, rampAfter(*found, frames))));
        const Audio rendered =
            render({"--lfo", path("live-lfo.wav"), path("live-in.wav")}, path("live-rendered.wav"));
        const int64_t compared = frames - tailAllowance;
        expectSameSamples(slice(heard, 0, compared), slice(rendered.samples, *found, compared));
    }

    RecipeFolder fFolder;
};

TEST(ReadmeRecipes, EveryMarkedRecipeHasATestAndEveryTestItsBlocks) {
    std::set<std::string> marked;
    for (const auto& [name, blocks] : readmeBlocks()) {
        marked.insert(name);
    }
    std::set<std::string> tested;
    for (const auto& [name, recipe] : kRecipes) {
        tested.insert(name);
    }
    EXPECT_EQ(marked, tested);
}

// The generator at 0.25 Hz, then the phaser on its two outputs, on float
// copies of the guitar: the same as the renderer, sample for sample, its
// peaks above full scale kept.
TEST_F(ReadmeRecipe, Lv2FileChainIsTheRenderersOutput) {
    std::vector<float> guitar;
    ASSERT_NO_FATAL_FAILURE(runOnGuitar("lv2file", guitar));
    if (IsSkipped()) {
        return;
    }

    const Audio floating = readAudio(path("guitar-f.wav"));
    EXPECT_TRUE(isFloatFile(floating));
    expectSameSamples(floating.samples, guitar);

    const Audio withRamp = readAudio(path("with-ramp.wav"));
    EXPECT_TRUE(isFloatFile(withRamp));
    ASSERT_EQ(withRamp.channels, 2);
    expectSameSamples(withRamp.channel(0), guitar);
    const auto cycles = [](uint64_t n) { return 0.25L * n / kRate; };
    EXPECT_LT(TestSupport::worstDistance(withRamp.channel(1), 0, cycles),
              TestSupport::kPhaseTolerance);

    const Audio phased = readAudio(path("phased.wav"));
    EXPECT_TRUE(isFloatFile(phased));
    ASSERT_EQ(phased.channels, 1);
    const Audio rendered =
        render({"--lfo-rate", "0.25", path("guitar-f.wav")}, path("rendered.wav"));
    expectSameSamples(phased.samples, rendered.samples);
    EXPECT_GT(*std::max_element(phased.samples.begin(), phased.samples.end()), 1.0f);
}

// Both sides, the right one's generator at Phase offset 0.25, joined into one
// file: the renderer's stereo output with --phase-offset 0.25.
TEST_F(ReadmeRecipe, Lv2FileStereoPairIsTheRenderersQuarterCycleOffset) {
    std::vector<float> guitar;
    ASSERT_NO_FATAL_FAILURE(runOnGuitar("lv2file-stereo", guitar));
    if (IsSkipped()) {
        return;
    }

    const Audio stereo = readAudio(path("stereo.wav"));
    EXPECT_TRUE(isFloatFile(stereo));
    ASSERT_EQ(stereo.channels, 2);
    writeAudio(path("both.wav"), stereoFile(guitar, guitar));
    const Audio rendered = render(
        {"--lfo-rate", "0.25", "--phase-offset", "0.25", path("both.wav")}, path("rendered.wav"));
    expectSameSamples(stereo.samples, rendered.samples);
}

// One filter-chain with both generators at 0.5 Hz, the right one's offset
// 0.25, recorded from a null sink: each side is what the renderer makes of
// the guitar with its generator's ramp, counted from the chain's start.
TEST_F(ReadmeRecipe, PipeWireFilterChainIsTheRenderersOutput) {
    std::vector<float> guitar;
    ASSERT_NO_FATAL_FAILURE(runOnGuitar("pipewire-stereo", guitar));
    if (IsSkipped()) {
        return;
    }

    const Audio phased = readAudio(path("phased.wav"));
    EXPECT_TRUE(isFloatFile(phased));
    ASSERT_EQ(phased.channels, 2);
    ASSERT_EQ(phased.sampleRate, kRate);
    // PipeWire starts the chain with the recorder, before the guitar plays;
    // its cycles are powers of two of at least 32 frames. pw-play sends whole
    // blocks (of up to 2048 frames) and leaves out a last partial one.
    constexpr int64_t kStep = 32;
    constexpr int64_t kLastBlock = 2048;
    int64_t spans[2] = {};
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "left" : "right");
        const auto rampAfter = [side](int64_t span, int64_t frames) {
            return freeRamp(0.5f, 0.25f * side, span, frames);
        };
        const std::vector<float> recorded = phased.channel(side);
        ASSERT_NO_FATAL_FAILURE(expectRenderedLive(recorded, guitar, rampAfter, kStep,
                                                   firstSoundingFrame(recorded), kLastBlock,
                                                   &spans[side]));
    }
    EXPECT_EQ(spans[0], spans[1]) << "the generators did not start together";
}

// Where the two recorded ramps are a quarter cycle apart: from the first
// frame from which they stay so, or the length when they never do.
int64_t lockedFrom(const std::vector<float>& left, const std::vector<float>& right) {
    int64_t from = static_cast<int64_t>(left.size());
    while (from > 0 && TestSupport::circular(right[from - 1], left[from - 1] + 0.25L) <
                           TestSupport::kPhaseTolerance) {
        --from;
    }
    return from;
}

// Two generators and two phasers as jalv clients on a dummy JACK server,
// the transport rolling at 100 BPM: from the transport's start the ramps run
// at one cycle per 4 beats, a quarter cycle apart, and each phaser's output
// is what the renderer makes of the guitar with its ramp.
TEST_F(ReadmeRecipe, JalvStereoPairFollowsTheTransport) {
    std::vector<float> guitar;
    ASSERT_NO_FATAL_FAILURE(runOnGuitar("jalv-stereo", guitar));
    if (IsSkipped()) {
        return;
    }

    const Audio phased = readAudio(path("phased.wav"));
    const Audio ramps = readAudio(path("ramps.wav"));
    EXPECT_TRUE(isFloatFile(phased) && isFloatFile(ramps));
    ASSERT_EQ(phased.channels, 2);
    ASSERT_EQ(ramps.channels, 2);
    ASSERT_EQ(ramps.frames(), phased.frames());

    const std::vector<float> left = ramps.channel(0);
    const std::vector<float> right = ramps.channel(1);
    const int64_t locked = lockedFrom(left, right);
    ASSERT_LT(locked + 2 * kRate, ramps.frames())
        << "the ramps are a quarter cycle apart for less than two seconds, from frame " << locked;
    const long double cyclesPerFrame = 100.0L / 60 / 4 / kRate;
    const long double start = left[locked];
    const auto song = [&](uint64_t n) { return start + cyclesPerFrame * n; };
    EXPECT_LT(TestSupport::worstDistance(slice(left, locked, ramps.frames() - locked), 0, song),
              2 * TestSupport::kPhaseTolerance);

    // jalv starts each phaser on a 512-frame cycle, some time before the
    // guitar; after about 2.6 s of silence the phaser's glide has come to rest,
    // and any longer span gives the same output.
    constexpr int64_t kCycle = 512;
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "left" : "right");
        const std::vector<float> recorded = phased.channel(side);
        const std::vector<float> ramp = ramps.channel(side);
        const int64_t arrival = firstSoundingFrame(recorded);
        const auto rampAfter = [&](int64_t, int64_t frames) {
            return slice(ramp, arrival, frames);
        };
        expectRenderedLive(recorded, guitar, rampAfter, kCycle, arrival + 3 * kRate, 0);
    }
}

std::set<std::string> filesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        names.insert(std::filesystem::relative(entry.path(), folder).string());
    }
    return names;
}

// The install for one user, run on this build (as build/ in the recipe's
// folder): every bundle folder of the build tree in ~/.lv2 with the same
// files, and the renderer in ~/.local/bin, found on the PATH the README sets.
TEST_F(ReadmeRecipe, UserInstallPutsEveryBundleIntoTheUsersLv2Folder) {
    std::filesystem::create_directory_symlink(ORVEL_BUILD_DIR, path("build"));
    ASSERT_NO_FATAL_FAILURE(runRecipe("user-install"));
    if (IsSkipped()) {
        return;
    }
    int bundles = 0;
    for (const auto& bundle :
         std::filesystem::directory_iterator(std::string(ORVEL_BUILD_DIR) + "/lv2")) {
        SCOPED_TRACE(bundle.path().filename().string());
        EXPECT_EQ(filesIn(path(".lv2/" + bundle.path().filename().string())),
                  filesIn(bundle.path()));
        ++bundles;
    }
    EXPECT_GE(bundles, 2);
    EXPECT_EQ(access(path(".local/bin/orvel-phaser-render").c_str(), X_OK), 0);
}

// The demos scripts/build-and-run.sh renders (scripts/render-demos.sh, here
// with the build tree's bundles): the stereo demo's left side is the mono
// demo sample for sample, its right side the renderer's demo a quarter cycle
// ahead.
TEST_F(ReadmeRecipe, StereoDemosLeftSideIsTheDemo) {
    const std::string missing = missingPrograms(kDemoPrograms);
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const std::string script = std::string(ORVEL_SOURCE_DIR) +
                               "/scripts/render-demos.sh " ORVEL_BUILD_DIR " " + path("demo") +
                               "\n";
    ASSERT_NO_FATAL_FAILURE(expectRan(fFolder.run(script, kRecipeLimit), script));
    const Audio mono = readAudio(path("demo/orvel-phaser-demo.wav"));
    const Audio stereo = readAudio(path("demo/orvel-lfo-stereo-demo.wav"));
    EXPECT_TRUE(isFloatFile(stereo));
    ASSERT_EQ(stereo.channels, 2);
    expectSameSamples(stereo.channel(0), mono.samples);
    const Audio ahead = render({"--lfo-phase", "0.25", "--demo"}, path("ahead.wav"));
    expectSameSamples(stereo.channel(1), ahead.samples);
    EXPECT_TRUE(std::filesystem::exists(path("demo/orvel-phaser-demo.png")));
    EXPECT_TRUE(std::filesystem::exists(path("demo/orvel-lfo-stereo-demo.png")));
}

} // namespace
} // namespace ReadmeTest
