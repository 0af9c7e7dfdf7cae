// SPDX-License-Identifier: BSL-1.0
// orvel-phaser-render loses no data: a full disk, a damaged input, a signal
// in the middle of a render, an output with its own permissions or behind a
// link, clipped samples and file names at the length limit.
#include "RenderFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sndfile.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace RenderTest {
namespace {

const std::string kPrevious = "the previous render";

std::vector<std::string> withBundle(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kBundle.begin(), kBundle.end());
    return arguments;
}

mode_t permissions(const std::string& file) {
    struct stat info {};
    EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

// The environment that preloads the fault into the renderer. Under
// AddressSanitizer the preloaded library comes before its runtime.
std::vector<std::string> faultEnvironment(const std::string& fault) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"ORVEL_FAULT=" + fault, std::string("LD_PRELOAD=") + ORVEL_FAULT_INJECTION,
            std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                ":verify_asan_link_order=0"};
}

bool hasTemporaryFile(const std::string& directory) {
    for (const std::string& name : directoryEntries(directory)) {
        if (name.find(".tmp-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A full disk: a small tmpfs mounted for the test (root only), with the
// previous render on it. The input (noise, so that no encoder can shrink
// it) lies outside.
class FullDisk : public RenderFixture, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        std::filesystem::create_directory(path("disk"));
        if (mount("tmpfs", path("disk").c_str(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "cannot mount a small tmpfs (" << std::strerror(errno)
                         << "); the full-disk case runs as root only";
        }
        fMounted = true;
    }
    void TearDown() override {
        if (fMounted) {
            umount2(path("disk").c_str(), MNT_DETACH);
        }
        RenderFixture::TearDown();
    }

    bool fMounted = false;
};

TEST_P(FullDisk, FailsWithTheReasonAndLeavesThePreviousOutput) {
    const std::string output = path("disk/out") + GetParam();
    writeAudio(path("noise.flac"), testSignal(1, 48000, 350000), SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    writeFile(output, kPrevious);
    const ProcessResult result = runRenderer(withBundle({path("noise.flac"), output}));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              kPrefix + "cannot write output '" + output + "': No space left on device\n");
    EXPECT_EQ(directoryEntries(path("disk")),
              std::vector<std::string>{std::string("out") + GetParam()});
    EXPECT_EQ(readFile(output), kPrevious);
}

INSTANTIATE_TEST_SUITE_P(Formats, FullDisk, testing::Values(".flac", ".ogg", ".wav"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param + 1);
                         });

// What no test can make a real file system or libsndfile do: lose writes
// without an error, fail an fsync, or take fewer frames than it was given
// without an error. The fault is preloaded into the renderer.
struct FaultCase {
    const char* name;
    const char* fault;
    const char* output;
    std::string reason;  // after "cannot write output '...': "
    bool outputReplaced; // the fault comes after the rename
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class InjectedFault : public RenderFixture, public testing::WithParamInterface<FaultCase> {};

TEST_P(InjectedFault, FailsTheRenderWithTheReason) {
    const FaultCase& c = GetParam();
    writeAudio(path("in.wav"), testSignal(1, 48000, 20000));
    writeFile(path(c.output), kPrevious);
    const ProcessResult result =
        runRenderer(withBundle({path("in.wav"), path(c.output)}), faultEnvironment(c.fault));
    EXPECT_EQ(result.exitCode, 1);
    const std::string message = c.outputReplaced
                                    ? "output '" + path(c.output) + "' is in place, but " + c.reason
                                    : "cannot write output '" + path(c.output) + "': " + c.reason;
    const size_t count = message.find("{n}");
    if (count == std::string::npos) {
        EXPECT_EQ(result.err, kPrefix + message + "\n");
    } else {
        // How much of a cut file still reads depends on the format's layout.
        EXPECT_EQ(result.err.rfind(kPrefix + message.substr(0, count), 0), 0u) << result.err;
        const std::string end = message.substr(count + 3) + "\n";
        EXPECT_EQ(result.err.substr(result.err.size() - std::min(end.size(), result.err.size())),
                  end);
    }
    EXPECT_EQ(directoryEntries(fDir), (std::vector<std::string>{"in.wav", c.output}));
    if (c.outputReplaced) {
        EXPECT_EQ(readAudio(path(c.output)).frames(), 20000);
    } else {
        EXPECT_EQ(readFile(path(c.output)), kPrevious);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InjectedFault,
    testing::Values(FaultCase{"LostWritesFlac", "lose-writes", "out.flac",
                              "the finished file is cut short", false},
                    FaultCase{"LostWritesWav", "lose-writes", "out.wav",
                              "the finished file reads back as {n} frames, 20000 were written",
                              false},
                    FaultCase{"LostWritesOgg", "lose-writes", "out.ogg",
                              "the finished file is cut short", false},
                    FaultCase{"ShortWriteWithoutAReason", "short-write", "out.flac",
                              "libsndfile wrote 256 of 512 frames and gave no reason", false},
                    FaultCase{"FileSyncFails", "fsync", "out.flac", "Input/output error", false},
                    FaultCase{"FolderSyncFails", "fsync-folder", "out.flac",
                              "its folder could not be synced: Input/output error", true}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A file cut in the middle: the render stops where the reading stopped. The
// uncompressed formats' headers announce the whole length, which libsndfile
// alone would give up for the file's size, taking the cut for the end.
struct DamageCase {
    const char* name;
    const char* file; // the damaged file
    int format;
    int channels;
    // Uncompressed: the cut leaves kWholeFrames and partialBytes of the next
    // frame. 0: compressed, cut in the middle of its bytes.
    int bytesPerFrame;
    int partialBytes;
    bool lfo; // the LFO file is damaged, the input intact
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFile : public RenderFixture, public testing::WithParamInterface<DamageCase> {
protected:
    static constexpr int64_t kFrames = 100000;
    static constexpr int64_t kWholeFrames = 40000;

    void SetUp() override {
        RenderFixture::SetUp();
        const DamageCase& c = GetParam();
        writeAudio(path("in.wav"), testSignal(1, 48000, kFrames));
        writeAudio(path("whole"), testSignal(c.channels, 48000, kFrames), c.format);
        writeFile(path("out.wav"), kPrevious);
    }

    // The samples come last in the files libsndfile writes.
    void cut() const {
        const DamageCase& c = GetParam();
        const std::string whole = readFile(path("whole"));
        const size_t kept =
            c.bytesPerFrame == 0
                ? whole.size() / 2
                : whole.size() - static_cast<size_t>((kFrames - kWholeFrames) * c.bytesPerFrame) +
                      static_cast<size_t>(c.partialBytes);
        writeFile(path(c.file), whole.substr(0, kept));
    }

    // With the effect bypassed, so that the output is the input.
    ProcessResult render(const std::string& file) const {
        std::vector<std::string> arguments{"--set", "lv2_enabled=0"};
        if (GetParam().lfo) {
            arguments.insert(arguments.end(), {"--lfo", file, path("in.wav")});
        } else {
            arguments.push_back(file);
        }
        arguments.push_back(path("out.wav"));
        return runRenderer(withBundle(arguments));
    }
};

TEST_P(DamagedFile, RendersInFullBeforeTheCut) {
    const ProcessResult result = render(path("whole"));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string input = GetParam().lfo ? path("in.wav") : path("whole");
    expectSameSamples(readAudio(path("out.wav")).samples, readAudio(input).samples);
}

TEST_P(DamagedFile, IsAReadErrorNamingTheFileAndTheFrame) {
    const DamageCase& c = GetParam();
    cut();
    const ProcessResult result = render(path(c.file));
    EXPECT_EQ(result.exitCode, 1);
    const std::string start = kPrefix + (c.lfo ? "LFO file" : "input") + " '" + path(c.file) +
                              "' is damaged: reading stopped at frame ";
    ASSERT_EQ(result.err.rfind(start, 0), 0u) << result.err;
    size_t digits = 0;
    const int64_t stopped = std::stoll(result.err.substr(start.size()), &digits);
    const std::string rest = result.err.substr(start.size() + digits);
    if (c.bytesPerFrame == 0) {
        // The decoder may add why it stopped.
        EXPECT_GT(stopped, 0);
        EXPECT_LT(stopped, kFrames);
        EXPECT_EQ(rest.rfind(" of 100000", 0), 0u) << rest;
    } else {
        EXPECT_EQ(stopped, kWholeFrames);
        EXPECT_EQ(rest, " of 100000\n");
    }
    EXPECT_EQ(readFile(path("out.wav")), kPrevious);
    EXPECT_FALSE(hasTemporaryFile(fDir));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFile,
    testing::Values(
        DamageCase{"Flac", "cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 0, 0, false},
        DamageCase{"Wav", "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 2, 0, false},
        DamageCase{"WavCutInAFrame", "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 6, 4, false},
        DamageCase{"Rf64", "cut.rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 1, 4, 0, false},
        DamageCase{"Wave64", "cut.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2, 4, 1, false},
        DamageCase{"Aiff", "cut.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 3, 0, false},
        DamageCase{"Caf", "cut.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1, 2, 0, false},
        DamageCase{"Au", "cut.au", SF_FORMAT_AU | SF_FORMAT_FLOAT, 1, 4, 0, false},
        DamageCase{"FlacLfoFile", "cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 0, 0, true},
        DamageCase{"WavLfoFile", "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 2, 1, true}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A header written before the length was known (while recording, or as a
// stream) gives a data size of all ones: the file holds what it holds.
TEST_F(RenderFixture, AWavWithoutADataSizeRendersWhatItHolds) {
    writeAudio(path("in.wav"), testSignal(1, 48000, 10000), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string bytes = readFile(path("in.wav"));
    bytes.replace(bytes.find("data") + 4, 4, 4, '\xff');
    writeFile(path("stream.wav"), bytes);
    const Audio output =
        renderOk({"--set", "lv2_enabled=0", path("stream.wav"), path("out.wav")}, path("out.wav"));
    expectSameSamples(output.samples, readAudio(path("in.wav")).samples);
}

// A terminating signal in the middle of a render. The renderer is caught
// with its temporary file open (stopped, so that it cannot finish first),
// sent the signal and let go.
class StoppedBySignal : public RenderFixture, public testing::WithParamInterface<int> {};

TEST_P(StoppedBySignal, RemovesTheTemporaryFileAndEndsWithTheSignalsStatus) {
    const int signal = GetParam();
    writeAudio(path("in.wav"), testSignal(1, 48000, 48000 * 30));
    writeFile(path("out.wav"), kPrevious);
    RunningRenderer renderer(withBundle({"--block", "8", path("in.wav"), path("out.wav")}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!hasTemporaryFile(fDir) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(hasTemporaryFile(fDir)) << "the render never started writing";
    ASSERT_EQ(kill(renderer.pid(), SIGSTOP), 0);
    ASSERT_EQ(kill(renderer.pid(), signal), 0);
    ASSERT_EQ(kill(renderer.pid(), SIGCONT), 0);
    const ProcessResult result = renderer.finish();
    EXPECT_EQ(result.exitCode, 128 + signal) << result.err;
    EXPECT_EQ(result.err, kPrefix + "interrupted; no output written\n");
    EXPECT_EQ(directoryEntries(fDir), (std::vector<std::string>{"in.wav", "out.wav"}));
    EXPECT_EQ(readFile(path("out.wav")), kPrevious);
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedBySignal,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGALRM),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

class ExistingOutput : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        writeAudio(path("in.wav"), testSignal(1, 48000, 3000));
    }
};

TEST_F(ExistingOutput, KeepsItsPermissionBits) {
    for (const mode_t mode : {0600, 0640, 0755}) {
        SCOPED_TRACE(mode);
        writeFile(path("out.wav"), kPrevious);
        ASSERT_EQ(chmod(path("out.wav").c_str(), mode), 0);
        const Audio output = renderOk({path("in.wav"), path("out.wav")}, path("out.wav"));
        EXPECT_EQ(output.frames(), 3000);
        EXPECT_EQ(permissions(path("out.wav")), mode);
    }
}

TEST_F(ExistingOutput, ASymbolicLinkIsFollowedAndItsTargetReplaced) {
    std::filesystem::create_directory(path("takes"));
    writeFile(path("takes/take1.wav"), kPrevious);
    ASSERT_EQ(chmod(path("takes/take1.wav").c_str(), 0604), 0);
    std::filesystem::create_symlink("takes/take1.wav", path("current.wav"));
    // A dangling link gets its target, as cp gives it.
    std::filesystem::create_symlink("takes/take2.wav", path("next.wav"));
    for (const char* link : {"current.wav", "next.wav"}) {
        renderOk({path("in.wav"), path(link)}, path(link));
        EXPECT_TRUE(std::filesystem::is_symlink(path(link))) << link;
    }
    EXPECT_EQ(readAudio(path("takes/take1.wav")).frames(), 3000);
    EXPECT_EQ(readAudio(path("takes/take2.wav")).frames(), 3000);
    EXPECT_EQ(permissions(path("takes/take1.wav")), 0604u);
    EXPECT_EQ(directoryEntries(path("takes")),
              (std::vector<std::string>{"take1.wav", "take2.wav"}));
}

// As cp: a file the user may not write is refused. Root may write any file,
// so as root the renderer runs as the user nobody.
TEST_F(ExistingOutput, AFileTheUserMayNotWriteIsRefused) {
    writeFile(path("out.wav"), kPrevious);
    ASSERT_EQ(chmod(path("out.wav").c_str(), 0444), 0);
    std::vector<std::string> launcher;
    if (geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        ASSERT_EQ(chmod(fDir.c_str(), 0777), 0);
        ASSERT_EQ(chown(path("out.wav").c_str(), kNobody, kNobody), 0);
        launcher = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        const ProcessResult probe =
            RunningRenderer({kBundle[0], kBundle[1], "--list-controls"}, {}, launcher).finish();
        if (probe.exitCode != 0) {
            GTEST_SKIP() << "the user nobody cannot run the build tree's renderer here: "
                         << probe.err;
        }
    }
    const ProcessResult result =
        RunningRenderer(withBundle({path("in.wav"), path("out.wav")}), {}, launcher).finish();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              kPrefix + "cannot write output '" + path("out.wav") + "': Permission denied\n");
    EXPECT_EQ(readFile(path("out.wav")), kPrevious);
    EXPECT_EQ(directoryEntries(fDir), (std::vector<std::string>{"in.wav", "out.wav"}));
}

// Samples beyond full scale: the effect is bypassed, so the output is the
// input and the count is known.
struct ClippingCase {
    const char* name;
    const char* output;
    std::vector<std::string> options;
    std::string warning; // after "warning: output '...': "; empty: none
    bool integer;        // the encoding clips; a float one keeps every sample
};

void PrintTo(const ClippingCase& c, std::ostream* os) {
    *os << c.name;
}

class Clipping : public RenderFixture, public testing::WithParamInterface<ClippingCase> {};

TEST_P(Clipping, AnIntegerOutputWarnsOnceWithTheCountAndThePeak) {
    const ClippingCase& c = GetParam();
    Audio input = testSignal(2, 48000, 4000);
    for (const size_t at : {10, 500, 501, 3000}) {
        input.samples[at] = 1.5f;
    }
    input.samples[7001] = -2.0f;
    input.samples[7002] = 1.0f; // full scale itself is no clipping
    writeAudio(path("in.wav"), input);
    std::vector<std::string> arguments{"--set", "lv2_enabled=0"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {path("in.wav"), path(c.output)});
    const ProcessResult result = runRenderer(withBundle(arguments));
    EXPECT_EQ(result.exitCode, 0);
    std::string warning = c.warning;
    if (!warning.empty()) {
        warning = kPrefix + "warning: output '" + path(c.output) + "': " + warning + "\n";
    }
    EXPECT_EQ(result.err, warning);
    const Audio output = readAudio(path(c.output));
    ASSERT_EQ(output.samples.size(), input.samples.size());
    // Full scale in 24 bits is 1 - 2^-23 above zero and -1 below.
    EXPECT_NEAR(output.samples[10], c.integer ? 1.0f : 1.5f, 2e-7f);
    EXPECT_EQ(output.samples[7001], c.integer ? -1.0f : -2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, Clipping,
    testing::Values(
        ClippingCase{"Flac24", "out.flac", {}, "5 samples clipped (peak 2, +6.0 dBFS)", true},
        ClippingCase{"Flac24Quiet", "out.flac", {"--quiet"}, "", true},
        ClippingCase{"FloatAiff", "out.aiff", {}, "", false}),
    [](const testing::TestParamInfo<ClippingCase>& info) { return std::string(info.param.name); });

// NaN and infinite samples: the effect is bypassed, so that each reaches the
// output where the input holds it. A PCM input cannot hold them; there the
// preloaded fault makes them as the input is read, from samples beyond ±0.5
// (as a plug-in gone wrong would make them).
struct NonFiniteCase {
    const char* name;
    int inputFormat;
    const char* output;
    std::vector<std::string> options;
    std::vector<size_t> bad; // the samples made NaN or infinite
    std::string warning;     // after "warning: output '...': "; empty: none
};

void PrintTo(const NonFiniteCase& c, std::ostream* os) {
    *os << c.name;
}

class NonFiniteSamples : public RenderFixture, public testing::WithParamInterface<NonFiniteCase> {
protected:
    // The input, with the bad samples set to these values in turn, rendered
    // to output.
    ProcessResult render(const std::vector<float>& marks, const std::string& output,
                         const std::vector<std::string>& environment) const {
        const NonFiniteCase& c = GetParam();
        Audio input = testSignal(2, 48000, 4000);
        for (size_t k = 0; k < c.bad.size(); ++k) {
            input.samples[c.bad[k]] = marks[k % marks.size()];
        }
        writeAudio(path("in.input"), input, c.inputFormat);
        std::vector<std::string> arguments{"--set", "lv2_enabled=0"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {path("in.input"), output});
        return runRenderer(withBundle(arguments), environment);
    }
};

TEST_P(NonFiniteSamples, AreWrittenAsZeroWithOneWarningOfTheirCount) {
    const NonFiniteCase& c = GetParam();
    const bool pcm = (c.inputFormat & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT;
    const float kInfinity = std::numeric_limits<float>::infinity();
    const ProcessResult result =
        pcm ? render({-0.9f, 0.9f}, path(c.output), faultEnvironment("non-finite-samples"))
            : render({std::numeric_limits<float>::quiet_NaN(), kInfinity, -kInfinity},
                     path(c.output), {});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, c.warning.empty() ? ""
                                            : kPrefix + "warning: output '" + path(c.output) +
                                                  "': " + c.warning + "\n");
    // Exactly what the encoder makes of 0 in their place, Vorbis included.
    const std::string zeroed = path(std::string("zeroed-") + c.output);
    ASSERT_EQ(render({0.0f}, zeroed, {}).exitCode, 0);
    expectSameSamples(readAudio(path(c.output)).samples, readAudio(zeroed).samples);
}

constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
const std::vector<size_t> kBadSamples{201, 500, 3001, 6000};
const std::string kFourBad = "4 samples NaN or infinite, written as 0 (the first at frame 100)";

INSTANTIATE_TEST_SUITE_P(
    Outputs, NonFiniteSamples,
    testing::Values(
        NonFiniteCase{"Flac24", kFloatWav, "out.flac", {}, kBadSamples, kFourBad},
        NonFiniteCase{"Ogg", kFloatWav, "out.ogg", {}, kBadSamples, kFourBad},
        NonFiniteCase{"FloatWav", kFloatWav, "out.wav", {}, kBadSamples, kFourBad},
        NonFiniteCase{
            "Pcm16Wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out.wav", {}, kBadSamples, kFourBad},
        NonFiniteCase{
            "Pcm24Wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "out.wav", {}, kBadSamples, kFourBad},
        NonFiniteCase{
            "Pcm16Aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "out.aiff", {}, kBadSamples, kFourBad},
        NonFiniteCase{"OneSample",
                      kFloatWav,
                      "out.flac",
                      {},
                      {2001},
                      "1 sample NaN or infinite, written as 0 (at frame 1000)"},
        NonFiniteCase{"Quiet", kFloatWav, "out.flac", {"--quiet"}, kBadSamples, ""}),
    [](const testing::TestParamInfo<NonFiniteCase>& info) { return std::string(info.param.name); });

// Output names as long as the file system allows, in ASCII and in two-byte
// UTF-8 characters (the temporary name must be shortened at a character).
TEST_F(RenderFixture, AnOutputNameAtTheLengthLimitIsWritten) {
    writeAudio(path("in.wav"), testSignal(1, 48000, 1000));
    const long limit = pathconf(fDir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 20);
    std::string twoByte;
    while (static_cast<long>(twoByte.size()) + 2 + 4 <= limit) {
        twoByte += "\xc3\xa9"; // é
    }
    for (const std::string& name :
         {std::string(static_cast<size_t>(limit) - 4, 'a') + ".wav", twoByte + ".wav"}) {
        SCOPED_TRACE(name.size());
        EXPECT_EQ(renderOk({path("in.wav"), path(name)}, path(name)).frames(), 1000);
        EXPECT_FALSE(hasTemporaryFile(fDir));
        std::filesystem::remove(path(name));
    }
}

} // namespace
} // namespace RenderTest
