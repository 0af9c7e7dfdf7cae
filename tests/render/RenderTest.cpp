// SPDX-License-Identifier: BSL-1.0
// orvel-phaser-render run as a user runs it, on files written here, against
// the build tree's bundle.
#include "RenderFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sndfile.h>
#include <sys/stat.h>

namespace RenderTest {
namespace {

// Runs the renderer as a program and checks the sound, files, messages and exit status it
// produces. For sound, a test writes an input file, renders it, and feeds the same input with a
// phase computed here to referenceRender, then compares bit for bit. For failures, a table gives
// arguments and the expected line; the fixture's SetUp makes the files those cases name, {dir} is
// replaced once the folder exists, and the folder is compared before and after the run. The other
// tests cover formats, the progress bar, warnings, help and listings.
const std::string kUri = ORVEL_PLUGIN_URI;

std::vector<float> wrapped(const std::vector<float>& phases, double shift) {
    std::vector<float> result;
    for (const float phase : phases) {
        const double value = phase + shift;
        result.push_back(static_cast<float>(value - std::floor(value)));
    }
    return result;
}

// Settings of one render that the plug-in driven directly must reproduce
// bit for bit.
struct ReferenceCase {
    const char* name;
    int channels;
    int sampleRate;
    // What the renderer is told. The fields below describe the same settings to the reference, and
    // nothing derives one from the other, so both must be changed together.
    std::vector<std::string> arguments;
    // Holds the controls that differ from their defaults; AllControlsSet passes lv2_enabled=1 to
    // the renderer and leaves it out here.
    std::map<std::string, float> controls;
    // In Hz. Cases that pass neither --lfo-rate nor --bpm give 0.5, the renderer's own default.
    double lfoRate;
    // Start of channel 0 as a fraction of a cycle.
    double lfoPhase;
    // Added once per channel: channel 0 runs without it, channel 1 with it once, channel 2 with it
    // twice.
    double phaseOffset;
    // Must equal the case's --block; cases without that option give 512.
    uint32_t blockLength;
    double bpm = 0.0; // above 0: the tempo-locked ramp, lfoRate unused
    double beats = 4.0;
};

// Makes GoogleTest show the case by name in its messages; without it the struct would be printed
// as bytes.
void PrintTo(const ReferenceCase& c, std::ostream* os) {
    *os << c.name;
}

class RendersLikeTheDsp : public RenderFixture,
                          public testing::WithParamInterface<ReferenceCase> {};

// Renders a file with the program, then repeats the work channel by channel with the reference and
// compares. The reference treats a channel as a mono signal with an LFO of its own, which is how
// the renderer is expected to treat files of any channel count.
TEST_P(RendersLikeTheDsp, EveryChannelEqualsThePhaserDrivenDirectly) {
    const ReferenceCase& c = GetParam();
    const Audio input = testSignal(c.channels, c.sampleRate, 20000);
    writeAudio(path("in.wav"), input);
    // A stale output is replaced by the render.
    writeFile(path("out.wav"), "stale");
    // A copy, because the test's parameter is const and the file names are known just now.
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {path("in.wav"), path("out.wav")});
    const Audio output = renderOk(arguments, path("out.wav"));

    // Fatal, since the loop below asks the output for each of the case's channels.
    ASSERT_EQ(output.channels, c.channels);
    EXPECT_EQ(output.sampleRate, c.sampleRate);
    EXPECT_EQ(output.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    for (int k = 0; k < c.channels; ++k) {
        SCOPED_TRACE("channel " + std::to_string(k));
        // May reach or pass 1 and is handed on unwrapped. ThreeChannelsWrapping starts its
        // channels at 0.5, 0.9 and 1.3, and the stereo tempo case starts channel 1 at 0.75 + 0.25
        // = 1.
        const double start = c.lfoPhase + k * c.phaseOffset;
        // A bpm of 0 stands for no tempo and selects the ramp in Hz. With a tempo, the length of a
        // cycle comes from bpm and beats: 120 BPM and half a beat give 0.25 s, which is 12000
        // frames at 48000 Hz, so the 20000 frames of input contain a wrap.
        const std::vector<float> lfo =
            c.bpm > 0.0 ? tempoRamp(start, c.bpm, c.beats, c.sampleRate, input.frames())
                        : ramp(start, c.lfoRate, c.sampleRate, input.frames());
        expectSameSamples(output.channel(k), referenceRender(input.channel(k), lfo, c.sampleRate,
                                                             c.blockLength, c.controls));
    }
    // Nothing but the input and the render may remain, so a temporary file left behind by the
    // renderer fails the test as well.
    EXPECT_EQ(directoryEntries(fDir), (std::vector<std::string>{"in.wav", "out.wav"}));
}

// The cases vary one concern at a time: plain defaults, all controls, stereo, the upper limit of
// the rate, tempo, and a third channel. StereoSweep also writes its option as --block=64, so both
// spellings of an option with a value are run. At 93.7 BPM and 44100 Hz a beat lasts about
// 28239.06 frames, so a ramp that rounded its beats to whole frames would drift from the
// reference.
INSTANTIATE_TEST_SUITE_P(
    Renders, RendersLikeTheDsp,
    testing::Values(
        ReferenceCase{"DefaultsMono", 1, 48000, {}, {}, 0.5, 0.0, 0.0, 512},
        ReferenceCase{"AllControlsSet",
                      1,
                      44100,
                      {"--set", "color=0", "--set", "feedback_depth=60", "--set",
                       "feedback_hpf_cutoff=212.5", "--set", "mix=80", "--set", "lv2_enabled=1",
                       "--lfo-rate", "3", "--lfo-phase", "0.25", "--block", "100"},
                      {{"color", 0.0f},
                       {"feedback_depth", 60.0f},
                       {"feedback_hpf_cutoff", 212.5f},
                       {"mix", 80.0f}},
                      3.0,
                      0.25,
                      0.0,
                      100},
        ReferenceCase{"StereoSweep",
                      2,
                      48000,
                      {"--phase-offset", "0.25", "--lfo-rate", "2", "--block=64"},
                      {},
                      2.0,
                      0.0,
                      0.25,
                      64},
        // The fastest ramp accepted: phases 0 and 0.5 in turn.
        ReferenceCase{"LfoAtHalfTheSampleRate",
                      1,
                      44100,
                      {"--lfo-rate", "22050"},
                      {},
                      22050.0,
                      0.0,
                      0.0,
                      512},
        ReferenceCase{"TempoLocked120",
                      1,
                      48000,
                      {"--bpm", "120", "--beats", "0.5"},
                      {},
                      0.0,
                      0.0,
                      0.0,
                      512,
                      120.0,
                      0.5},
        // The default of four beats, a start phase and a stereo offset, at a
        // tempo whose beat is no whole number of frames.
        ReferenceCase{
            "TempoLocked93Point7Stereo",
            2,
            44100,
            {"--bpm", "93.7", "--lfo-phase", "0.75", "--phase-offset", "0.25", "--block", "100"},
            {},
            0.0,
            0.75,
            0.25,
            100,
            93.7,
            4.0},
        ReferenceCase{"ThreeChannelsWrapping",
                      3,
                      96000,
                      {"--phase-offset", "0.4", "--lfo-phase", "0.5", "--set", "mix=100"},
                      {{"mix", 100.0f}},
                      0.5,
                      0.5,
                      0.4,
                      512}),
    [](const testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

TEST_F(RenderFixture, LfoFromAFileDrivesEveryChannelWithItsOffset) {
    // No multiple of the block length used below: 27 blocks of 333 make 8991 frames, and the last
    // block holds the remaining 9.
    constexpr int64_t kFrames = 9000;
    const Audio input = testSignal(2, 48000, kFrames);
    writeAudio(path("in.wav"), input);
    // Channel 0 of the LFO file is a phase that goes back and forth; channel 1
    // is noise the renderer must ignore. The file is longer than the input.
    Audio lfoFile = testSignal(2, 48000, kFrames + 500);
    // Collects channel 0 of the LFO file, which the reference needs as a vector of its own.
    std::vector<float> phase;
    for (int64_t n = 0; n < lfoFile.frames(); ++n) {
        // A triangle that starts at 1, falls to 0 at frame 3000 and is back at 1 at frame 6000. It
        // covers both ends of the range, including a phase of exactly 1, and it falls as well as
        // rises, which the built-in ramp does not.
        const float value = std::fabs(std::fmod(static_cast<float>(n) / 3000.0f, 2.0f) - 1.0f);
        // Samples are interleaved, so in a stereo file the even indices are channel 0; the odd
        // ones keep the test signal.
        lfoFile.samples[static_cast<size_t>(2 * n)] = value;
        phase.push_back(value);
    }
    writeAudio(path("lfo.wav"), lfoFile);
    const Audio output = renderOk({"--lfo", path("lfo.wav"), "--phase-offset", "0.5", "--block",
                                   "333", path("in.wav"), path("out.wav")},
                                  path("out.wav"));
    // Drops the 500 frames the LFO file has beyond the input, as the reference takes one phase per
    // input frame.
    phase.resize(kFrames);
    // Channel 0 gets the file's phase unshifted, and the block length repeats the --block given
    // above.
    expectSameSamples(output.channel(0), referenceRender(input.channel(0), phase, 48000, 333, {}));
    // Channel 1 reads the same file channel half a cycle on, wrapped: where the file holds 1, it
    // gets 0.5.
    expectSameSamples(output.channel(1),
                      referenceRender(input.channel(1), wrapped(phase, 0.5), 48000, 333, {}));
}

// With lv2_enabled=0 the samples must come out bit for bit, so a gain, a delay or a rounding step
// anywhere between reading and writing would show here.
TEST_F(RenderFixture, DisabledEffectPassesTheInputThrough) {
    const Audio input = testSignal(2, 48000, 5000);
    writeAudio(path("in.wav"), input);
    const Audio output =
        renderOk({"--set", "lv2_enabled=0", path("in.wav"), path("out.wav")}, path("out.wav"));
    expectSameSamples(output.samples, input.samples);
}

// A conversion from one file format to another, in libsndfile's terms: a container combined with
// an encoding.
struct FormatCase {
    const char* name;
    // Its extension chooses the container of the output; the encoding is taken over from the input
    // where the container allows.
    const char* output;
    int inputFormat;
    int expectedFormat;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// Gives the format cases the fixture's folder, a new one for each case.
class WritesFormats : public RenderFixture, public testing::WithParamInterface<FormatCase> {};

TEST_P(WritesFormats, OutputFormatFollowsTheExtensionAndKeepsTheEncoding) {
    const FormatCase& c = GetParam();
    const Audio input = testSignal(2, 44100, 6000);
    // The input's extension names no format, so the renderer has to recognise the input by its
    // content.
    writeAudio(path("in.input"), input, c.inputFormat);
    // The file is read back under the same name, which also proves that the render landed at
    // exactly the path that was asked for.
    const Audio output = renderOk({path("in.input"), path(c.output)}, path(c.output));
    EXPECT_EQ(output.format, c.expectedFormat);
    EXPECT_EQ(output.channels, 2);
    EXPECT_EQ(output.sampleRate, 44100);
    // The length is compared but not the samples, because Vorbis is lossy and the PCM encodings
    // round.
    EXPECT_EQ(output.frames(), 6000);
}

// Shows how the encoding is chosen. PCM 16 stays PCM 16 in WAV and FLAC. FLAC holds integers only,
// so float becomes PCM 24. Vorbis exists in Ogg only, so its decoded samples go to AIFF as float,
// and PCM 24 sent to .ogg becomes Vorbis. The name out.FLAC shows that the case of the extension
// does not matter.
INSTANTIATE_TEST_SUITE_P(
    Formats, WritesFormats,
    testing::Values(FormatCase{"Pcm16WavStaysPcm16", "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                               SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                    FormatCase{"FlacFromFloat", "out.flac", SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                               SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                    FormatCase{"FlacKeepsPcm16", "out.FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                               SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                    FormatCase{"AiffFromOgg", "out.aiff", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                               SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
                    FormatCase{"OggFromAiff", "out.ogg", SF_FORMAT_AIFF | SF_FORMAT_PCM_24,
                               SF_FORMAT_OGG | SF_FORMAT_VORBIS}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// A run that must fail: its arguments (with {dir} standing for the test's
// directory), the whole line it prints and its exit status.
struct FailureCase {
    // Lets a case leave out the environment. The name is kept as a pointer and not copied, so it
    // has to be a string literal or something else that lives as long as the case.
    FailureCase(const char* caseName, std::vector<std::string> caseArguments,
                std::string caseMessage, int caseExitCode,
                std::vector<std::string> caseEnvironment = {})
        : name(caseName), arguments(std::move(caseArguments)), message(std::move(caseMessage)),
          exitCode(caseExitCode), environment(std::move(caseEnvironment)) {}

    const char* name;
    // Added after kBundle when the case is run, so a case may give a --bundle of its own.
    std::vector<std::string> arguments;
    // Without the program's prefix and the final line break, which expectFailure adds.
    std::string message;
    // 2 where the command line itself is wrong or asks for something that cannot be combined, 1
    // where a file, a format or a bundle cannot be used.
    int exitCode;
    std::vector<std::string> environment; // "NAME=value" entries for the run
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs each failing command in a folder that holds every file the cases refer to. The files are
// made anew for each test, so a run that damages one cannot affect the next.
class RejectsBadRuns : public RenderFixture, public testing::WithParamInterface<FailureCase> {
protected:
    void SetUp() override {
        // Has to come first: it creates the folder that path() points into.
        RenderFixture::SetUp();
        // The good input: mono, 48000 Hz, 2000 frames. Expected messages quote these numbers,
        // among them the 24000 Hz limit that is half the rate.
        writeAudio(path("in.wav"), testSignal(1, 48000, 2000));
        // Longer than the input on purpose, so that the sample rate is the one thing wrong with it
        // as an LFO file.
        writeAudio(path("lfo44k.wav"), testSignal(1, 44100, 4000));
        // Has the right rate but 100 frames where the input needs 2000.
        writeAudio(path("short.wav"), testSignal(1, 48000, 100));
        // Three channels are fine for Orvel phaser Ext but more than Orvel phaser accepts.
        writeAudio(path("three.wav"), testSignal(3, 48000, 2000));
        // An audio file without frames, next to a file of no bytes at all. The renderer is
        // expected to describe both in the same words.
        writeAudio(path("noframes.wav"), Audio{});
        writeFile(path("empty.wav"), "");
        // Named like audio but holding text, so it is the content that gets it refused.
        writeFile(path("text.wav"), "This is not audio, it only has the name.\n");
        std::filesystem::create_directory(path("emptydir"));
        writeAudio(path("lfo.wav"), testSignal(1, 48000, 2000));
        // Opening a pipe for reading normally waits until somebody writes to it. The renderer must
        // look at the file's type before opening it, or the cases that use this name would hang.
        ASSERT_EQ(mkfifo(path("fifo.wav").c_str(), 0600), 0);
        std::filesystem::create_directory(path("sub"));
        // The target is relative and is resolved from the link's own folder, so it means the
        // in.wav beside it.
        std::filesystem::create_symlink("in.wav", path("link.wav"));
        // A second name for the same file. Resolving paths does not reveal it, so the renderer has
        // to compare the files' identity to notice that output and input are one.
        std::filesystem::create_hard_link(path("in.wav"), path("hard.wav"));
        // The manifest is fine here and the description it refers to is broken. In the
        // description's third line four spaces and the word "this" end at column 8, the place the
        // expected message gives.
        writeBundle("broken.lv2", "broken.ttl",
                    "<" + kUri +
                        ">\n    a <http://lv2plug.in/ns/lv2core#Plugin> ;\n"
                        "    this is not Turtle .\n");
        writeBundle("badmanifest.lv2", "", "<" + kUri + "> a\n");
    }

    // A bundle whose manifest points at a description file with this text;
    // without a description file name, the text is the manifest itself.
    void writeBundle(const std::string& name, const std::string& description,
                     const std::string& text) const {
        // The bundle's folder is made first, as the files below are written into it.
        std::filesystem::create_directory(path(name));
        if (description.empty()) {
            writeFile(path(name + "/manifest.ttl"), text);
            return;
        }
        // Names a binary that is not put into the folder. The cases expect the run to end at the
        // unreadable description, before that would matter.
        writeFile(path(name + "/manifest.ttl"),
                  "<" + kUri + ">\n    a <http://lv2plug.in/ns/lv2core#Plugin> ;\n" +
                      "    <http://lv2plug.in/ns/lv2core#binary> <orvel-phaser-ext.so> ;\n" +
                      "    <http://www.w3.org/2000/01/rdf-schema#seeAlso> <" + description +
                      "> .\n");
        writeFile(path(name + "/" + description), text);
    }

    // Puts the test's folder in place of each {dir}. The cases are built before any folder exists,
    // so they cannot contain the real path. The search starts again from the front after each
    // replacement and ends when no mark is left, which requires that the folder's path does not
    // contain the mark itself.
    std::string expand(std::string text) const {
        for (size_t at; (at = text.find("{dir}")) != std::string::npos;) {
            // 5 is the length of "{dir}".
            text.replace(at, 5, fDir);
        }
        return text;
    }

    // Builds the command line as kBundle followed by the case's arguments. A later --bundle takes
    // the place of the first, and "--bundle=" with nothing after it sends the search back to the
    // LV2 path.
    ProcessResult run() const {
        std::vector<std::string> arguments = kBundle;
        for (const std::string& argument : GetParam().arguments) {
            arguments.push_back(expand(argument));
        }
        // Expanded like the arguments, because LV2_PATH is pointed at a folder inside the test's
        // own.
        std::vector<std::string> environment;
        for (const std::string& entry : GetParam().environment) {
            environment.push_back(expand(entry));
        }
        return runRenderer(arguments, environment);
    }

    // Compares the whole of stderr, so a second line, a library's own message or a missing line
    // break fails the test just as a wrong text does.
    void expectFailure(const ProcessResult& result) const {
        EXPECT_EQ(result.err, expand(kPrefix + GetParam().message) + "\n");
        EXPECT_EQ(result.exitCode, GetParam().exitCode);
        EXPECT_EQ(result.out, "");
    }
};

TEST_P(RejectsBadRuns, PrintsOneLineAndLeavesNoOutput) {
    // Taken after SetUp has made its files, so what differs later comes from the run.
    const std::vector<std::string> before = directoryEntries(fDir);
    expectFailure(run());
    // Catches a partly written output and a forgotten temporary file alike.
    EXPECT_EQ(directoryEntries(fDir), before);
}

TEST_P(RejectsBadRuns, LeavesAnExistingOutputUntouched) {
    // These are the names the cases use for an ordinary output in the test's folder; out.xyz
    // serves the case with the unknown extension. Both are written before the listing is taken.
    for (const char* name : {"out.wav", "out.xyz"}) {
        writeFile(path(name), "the previous render");
    }
    const std::vector<std::string> before = directoryEntries(fDir);
    expectFailure(run());
    EXPECT_EQ(directoryEntries(fDir), before);
    // The listing would not show an output that was emptied or replaced under the same name, so
    // the content is read back too.
    for (const char* name : {"out.wav", "out.xyz"}) {
        EXPECT_EQ(readFile(path(name)), "the previous render");
    }
}

// The list that the message for an unknown control ends with. It follows the controls' order and
// ranges in the bundle and has to change when they do.
const std::string kControls =
    "lv2_enabled (0 or 1), color (0 or 1), feedback_depth (a whole number from 0 to 99), "
    "feedback_hpf_cutoff (a number from 10 to 5000), mix (a whole number from 0 to 100)";

// Both tests above run for every entry here. Some numbers are worked out by the renderer: 1e7 BPM
// with a quarter beat per cycle is 1e7 / 60 / 0.25 = 666667 Hz, far above 24000 Hz, half the
// input's rate. A rate such as inf or -1 is refused whatever the input, while 24000.5 can be
// judged only once the sample rate is known, so the two kinds have different messages. Numbers are
// printed in short form, 1e10 as 1e+10.
INSTANTIATE_TEST_SUITE_P(
    Failures, RejectsBadRuns,
    testing::Values(
        FailureCase{"MissingInput",
                    {"{dir}/missing.wav", "{dir}/out.wav"},
                    "cannot open input '{dir}/missing.wav': No such file or directory",
                    1},
        FailureCase{"InputIsADirectory",
                    {"{dir}/emptydir", "{dir}/out.wav"},
                    "cannot open input '{dir}/emptydir': Is a directory",
                    1},
        FailureCase{"UnsupportedInputFormat",
                    {"{dir}/text.wav", "{dir}/out.wav"},
                    "input '{dir}/text.wav' is not in an audio format libsndfile reads",
                    1},
        FailureCase{"EmptyInputFile",
                    {"{dir}/empty.wav", "{dir}/out.wav"},
                    "input '{dir}/empty.wav' holds no audio",
                    1},
        FailureCase{"InputWithoutFrames",
                    {"{dir}/noframes.wav", "{dir}/out.wav"},
                    "input '{dir}/noframes.wav' holds no audio",
                    1},
        FailureCase{"LfoAtAnotherRate",
                    {"--lfo", "{dir}/lfo44k.wav", "{dir}/in.wav", "{dir}/out.wav"},
                    "LFO file '{dir}/lfo44k.wav' runs at 44100 Hz, input '{dir}/in.wav' at "
                    "48000 Hz",
                    1},
        FailureCase{"LfoShorterThanInput",
                    {"--lfo", "{dir}/short.wav", "{dir}/in.wav", "{dir}/out.wav"},
                    "LFO file '{dir}/short.wav' holds 100 frames, input '{dir}/in.wav' needs 2000",
                    1},
        FailureCase{"MissingLfoFile",
                    {"--lfo", "{dir}/nolfo.wav", "{dir}/in.wav", "{dir}/out.wav"},
                    "cannot open LFO file '{dir}/nolfo.wav': No such file or directory",
                    1},
        FailureCase{"UnknownOption",
                    {"--frobnicate", "{dir}/in.wav", "{dir}/out.wav"},
                    "unknown option '--frobnicate' (see --help)",
                    2},
        FailureCase{"PluginNotInTheLv2Path",
                    {"--bundle=", "{dir}/in.wav", "{dir}/out.wav"},
                    "plug-in '" + kUri +
                        "' not found in the LV2 path (install it, set LV2_PATH or use --bundle)",
                    1,
                    {"LV2_PATH={dir}/emptydir"}},
        FailureCase{"BundleWithoutManifest",
                    {"--bundle", "{dir}/emptydir", "{dir}/in.wav", "{dir}/out.wav"},
                    "no LV2 bundle in '{dir}/emptydir' (manifest.ttl missing)",
                    1},
        FailureCase{"MissingBundle",
                    {"--bundle", "{dir}/nobundle", "{dir}/in.wav", "{dir}/out.wav"},
                    "cannot open bundle '{dir}/nobundle': No such file or directory",
                    1},
        FailureCase{"UnknownOutputExtension",
                    {"{dir}/in.wav", "{dir}/out.xyz"},
                    "output '{dir}/out.xyz': unknown format extension '.xyz' (use .wav, .flac, "
                    ".aiff, .aif, .ogg or .oga)",
                    1},
        FailureCase{"OutputDirectoryMissing",
                    {"{dir}/in.wav", "{dir}/nodir/out.wav"},
                    "cannot write output '{dir}/nodir/out.wav': No such file or directory",
                    1},
        FailureCase{"UnknownControl",
                    {"--set", "depth=10", "{dir}/in.wav", "{dir}/out.wav"},
                    "unknown control 'depth'; the controls are: " + kControls,
                    2},
        FailureCase{"IntegerAboveRange",
                    {"--set", "mix=101", "{dir}/in.wav", "{dir}/out.wav"},
                    "control 'mix' takes a whole number from 0 to 100, got 101",
                    2},
        FailureCase{"IntegerNotWhole",
                    {"--set", "feedback_depth=50.5", "{dir}/in.wav", "{dir}/out.wav"},
                    "control 'feedback_depth' takes a whole number from 0 to 99, got 50.5",
                    2},
        FailureCase{"RealBelowRange",
                    {"--set", "feedback_hpf_cutoff=9.5", "{dir}/in.wav", "{dir}/out.wav"},
                    "control 'feedback_hpf_cutoff' takes a number from 10 to 5000, got 9.5",
                    2},
        FailureCase{"RealAboveRange",
                    {"--set", "feedback_hpf_cutoff=5001", "{dir}/in.wav", "{dir}/out.wav"},
                    "control 'feedback_hpf_cutoff' takes a number from 10 to 5000, got 5001",
                    2},
        FailureCase{"ToggleBetweenStates",
                    {"--set", "color=0.5", "{dir}/in.wav", "{dir}/out.wav"},
                    "control 'color' takes 0 or 1, got 0.5",
                    2},
        FailureCase{"EnabledOutOfRange",
                    {"--set", "lv2_enabled=2", "{dir}/in.wav", "{dir}/out.wav"},
                    "control 'lv2_enabled' takes 0 or 1, got 2",
                    2},
        FailureCase{"SetWithoutValue",
                    {"--set", "mix", "{dir}/in.wav", "{dir}/out.wav"},
                    "--set expects SYMBOL=VALUE, got 'mix'",
                    2},
        FailureCase{"SetWithText",
                    {"--set", "mix=loud", "{dir}/in.wav", "{dir}/out.wav"},
                    "--set mix expects a number, got 'loud'",
                    2},
        FailureCase{"BlockOfZero",
                    {"--block", "0", "{dir}/in.wav", "{dir}/out.wav"},
                    "--block expects a whole number of frames from 1 to 65536, got '0'",
                    2},
        FailureCase{"LfoPhaseAboveOne",
                    {"--lfo-phase", "1.5", "{dir}/in.wav", "{dir}/out.wav"},
                    "--lfo-phase expects a phase from 0 to 1, got '1.5'",
                    2},
        FailureCase{"LfoFileWithRate",
                    {"--lfo", "{dir}/in.wav", "--lfo-rate", "2", "{dir}/in.wav", "{dir}/out.wav"},
                    "--lfo cannot be combined with --lfo-rate or --lfo-phase",
                    2},
        FailureCase{"DemoWithInput",
                    {"--demo", "{dir}/in.wav", "{dir}/out.wav"},
                    "--demo expects OUTPUT only (see --help)",
                    2},
        FailureCase{"OutputMissing", {"{dir}/in.wav"}, "expected INPUT and OUTPUT (see --help)", 2},
        FailureCase{"BeatsWithoutBpm",
                    {"--beats", "2", "{dir}/in.wav", "{dir}/out.wav"},
                    "--beats needs --bpm",
                    2},
        FailureCase{"BpmWithLfoRate",
                    {"--bpm", "120", "--lfo-rate", "2", "{dir}/in.wav", "{dir}/out.wav"},
                    "--bpm cannot be combined with --lfo-rate",
                    2},
        FailureCase{"BpmWithLfoFile",
                    {"--bpm", "120", "--lfo", "{dir}/lfo.wav", "{dir}/in.wav", "{dir}/out.wav"},
                    "--lfo cannot be combined with --bpm",
                    2},
        FailureCase{"BpmOfZero",
                    {"--bpm", "0", "{dir}/in.wav", "{dir}/out.wav"},
                    "--bpm expects a finite tempo above 0 BPM, got '0'",
                    2},
        FailureCase{"BpmInfinite",
                    {"--bpm", "inf", "{dir}/in.wav", "{dir}/out.wav"},
                    "--bpm expects a finite tempo above 0 BPM, got 'inf'",
                    2},
        FailureCase{"BeatsBelowRange",
                    {"--bpm", "120", "--beats", "0.2", "{dir}/in.wav", "{dir}/out.wav"},
                    "--beats expects a number of beats from 0.25 to 64, got '0.2'",
                    2},
        FailureCase{"TempoRampAboveHalfTheSampleRate",
                    {"--bpm", "1e7", "--beats", "0.25", "{dir}/in.wav", "{dir}/out.wav"},
                    "--bpm and --beats make a ramp of 666667 Hz; the range is 0 to 24000 Hz "
                    "(half the sample rate of input '{dir}/in.wav')",
                    2},
        FailureCase{"InputIsAFifo",
                    {"{dir}/fifo.wav", "{dir}/out.wav"},
                    "input '{dir}/fifo.wav' is not a regular file (a pipe or device cannot be "
                    "rendered; save it to a file first)",
                    1},
        FailureCase{"LfoFileIsAFifo",
                    {"--lfo", "{dir}/fifo.wav", "{dir}/in.wav", "{dir}/out.wav"},
                    "LFO file '{dir}/fifo.wav' is not a regular file (a pipe or device cannot be "
                    "rendered; save it to a file first)",
                    1},
        FailureCase{"OutputIsAFifo",
                    {"{dir}/in.wav", "{dir}/fifo.wav"},
                    "cannot write output '{dir}/fifo.wav': not a regular file",
                    1},
        FailureCase{"OutputIsTheInput",
                    {"{dir}/in.wav", "{dir}/in.wav"},
                    "output '{dir}/in.wav' is the input file",
                    2},
        FailureCase{"OutputIsTheInputByAnotherPath",
                    {"{dir}/in.wav", "{dir}/sub/../in.wav"},
                    "output '{dir}/sub/../in.wav' is the input file",
                    2},
        FailureCase{"OutputIsALinkToTheInput",
                    {"{dir}/in.wav", "{dir}/link.wav"},
                    "output '{dir}/link.wav' is the input file",
                    2},
        FailureCase{"OutputIsAHardLinkToTheInput",
                    {"{dir}/in.wav", "{dir}/hard.wav"},
                    "output '{dir}/hard.wav' is the input file",
                    2},
        FailureCase{"OutputIsTheLfoFile",
                    {"--lfo", "{dir}/lfo.wav", "{dir}/in.wav", "{dir}/lfo.wav"},
                    "output '{dir}/lfo.wav' is the LFO file",
                    2},
        FailureCase{"LfoRateInfinite",
                    {"--lfo-rate", "inf", "{dir}/in.wav", "{dir}/out.wav"},
                    "--lfo-rate expects a finite frequency from 0 Hz to half the sample rate, "
                    "got 'inf'",
                    2},
        FailureCase{"LfoRateBelowZero",
                    {"--lfo-rate", "-1", "{dir}/in.wav", "{dir}/out.wav"},
                    "--lfo-rate expects a finite frequency from 0 Hz to half the sample rate, "
                    "got '-1'",
                    2},
        FailureCase{"LfoRateAboveHalfTheSampleRate",
                    {"--lfo-rate", "24000.5", "{dir}/in.wav", "{dir}/out.wav"},
                    "--lfo-rate expects a frequency from 0 to 24000 Hz (half the sample rate of "
                    "input '{dir}/in.wav'), got 24000.5",
                    2},
        FailureCase{"LfoRateFarAboveTheSampleRate",
                    {"--lfo-rate", "1e10", "{dir}/in.wav", "{dir}/out.wav"},
                    "--lfo-rate expects a frequency from 0 to 24000 Hz (half the sample rate of "
                    "input '{dir}/in.wav'), got 1e+10",
                    2},
        FailureCase{"DemoLfoRateAboveHalfTheSampleRate",
                    {"--lfo-rate", "30000", "--demo", "{dir}/out.wav"},
                    "--lfo-rate expects a frequency from 0 to 24000 Hz (half the sample rate of "
                    "the demo), got 30000",
                    2},
        FailureCase{"BrokenPluginDescription",
                    {"--bundle", "{dir}/broken.lv2", "{dir}/in.wav", "{dir}/out.wav"},
                    "cannot read the bundle's description '{dir}/broken.lv2/broken.ttl': line 3, "
                    "column 8: bad verb",
                    1},
        FailureCase{"BrokenManifest",
                    {"--bundle", "{dir}/badmanifest.lv2", "{dir}/in.wav", "{dir}/out.wav"},
                    "cannot read the bundle's description '{dir}/badmanifest.lv2/manifest.ttl': "
                    "line 2, column 0: expected object",
                    1}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Orvel phaser (its bundle given after the phaser's) makes its LFO itself.
const std::vector<std::string> kOrvelPhaser{"--bundle", ORVEL_PHASER_BUNDLE_DIR, "--plugin",
                                            "orvel-phaser"};

// Puts the options in front of the case's own arguments. run() then puts kBundle before these, so
// the command names two bundles and the second one counts.
std::vector<std::string> withOrvelPhaser(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kOrvelPhaser.begin(), kOrvelPhaser.end());
    return arguments;
}

// A second set for the same two tests, told apart by its prefix. LfoPhase gives its option after
// the file names, so the order of options and files is covered too. In.wav is mono, which is why
// the mono edition is searched for Wide stereo. The last case asks for Orvel phaser but keeps the
// other bundle, so it does not use withOrvelPhaser.
INSTANTIATE_TEST_SUITE_P(
    OrvelPhaserFailures, RejectsBadRuns,
    testing::Values(
        FailureCase{"UnknownPlugin",
                    {"--plugin", "orvel", "{dir}/in.wav", "{dir}/out.wav"},
                    "--plugin expects orvel-phaser-ext or orvel-phaser, got 'orvel'",
                    2},
        FailureCase{"LfoRate",
                    withOrvelPhaser({"--lfo-rate", "1", "{dir}/in.wav", "{dir}/out.wav"}),
                    "--lfo-rate applies to --plugin orvel-phaser-ext only; orvel-phaser: its LFO "
                    "runs at --set rate=HZ",
                    2},
        FailureCase{"LfoPhase",
                    withOrvelPhaser({"{dir}/in.wav", "{dir}/out.wav", "--lfo-phase", "0.5"}),
                    "--lfo-phase applies to --plugin orvel-phaser-ext only; orvel-phaser: its LFO "
                    "starts at --set offset=DEGREES",
                    2},
        FailureCase{"LfoFile",
                    withOrvelPhaser({"--lfo", "{dir}/lfo.wav", "{dir}/in.wav", "{dir}/out.wav"}),
                    "--lfo applies to --plugin orvel-phaser-ext only; orvel-phaser: it makes its "
                    "LFO phase itself",
                    2},
        FailureCase{"PhaseOffset",
                    withOrvelPhaser({"--phase-offset", "0.25", "--demo", "{dir}/out.wav"}),
                    "--phase-offset applies to --plugin orvel-phaser-ext only; orvel-phaser: its "
                    "stereo edition's right channel runs --set stereo_phase=DEGREES ahead",
                    2},
        FailureCase{"ThreeChannels", withOrvelPhaser({"{dir}/three.wav", "{dir}/out.wav"}),
                    "--plugin orvel-phaser renders mono and stereo audio; input '{dir}/three.wav' "
                    "has 3 channels (--plugin orvel-phaser-ext renders any number, each through "
                    "its own instance)",
                    2},
        FailureCase{"StereoOnlyPresetForAMonoFile",
                    withOrvelPhaser({"--preset", "Wide stereo", "{dir}/in.wav", "{dir}/out.wav"}),
                    "plug-in '" ORVEL_PHASER_URI "' has no preset 'Wide stereo' (see "
                    "--list-presets)",
                    2},
        FailureCase{"PresetOfThePhaserExt",
                    {"--preset", "Jet", "{dir}/in.wav", "{dir}/out.wav"},
                    "plug-in '" + kUri + "' has no presets",
                    2},
        FailureCase{"NotInThePhaserExtBundle",
                    {"--plugin", "orvel-phaser", "{dir}/in.wav", "{dir}/out.wav"},
                    "plug-in '" ORVEL_PHASER_URI "' not found in bundle '" ORVEL_BUNDLE_DIR "'",
                    1}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Three runs of the same render: on a terminal, on a terminal with --quiet, and into a pipe. Just
// the first may write to stderr.
TEST_F(RenderFixture, ProgressBarOnlyOnATerminalAndNotWhenQuiet) {
    writeAudio(path("in.wav"), testSignal(1, 48000, 48000));
    const std::vector<std::string> files{path("in.wav"), path("out.wav")};
    std::vector<std::string> arguments = kBundle;
    arguments.insert(arguments.end(), files.begin(), files.end());

    const ProcessResult onTerminal = runRendererOnTerminal(arguments);
    EXPECT_EQ(onTerminal.exitCode, 0);
    // The bar is redrawn on one line, each time after a carriage return, so stderr holds all its
    // earlier states. The test looks for the full one, 40 marks at 100%.
    EXPECT_NE(onTerminal.err.find("\rrendering [" + std::string(40, '#') + "] 100%"),
              std::string::npos)
        << onTerminal.err;

    // Goes before --bundle, as the file names already stand at the end.
    arguments.insert(arguments.begin(), "--quiet");
    const ProcessResult quiet = runRendererOnTerminal(arguments);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");

    // No --quiet here: it is the pipe alone that has to keep the bar away.
    const ProcessResult onPipe = runRenderer({kBundle[0], kBundle[1], files[0], files[1]});
    EXPECT_EQ(onPipe.exitCode, 0);
    EXPECT_EQ(onPipe.err, "");
}

// Checks that the built-in demo needs no input file and yields audible sound of the stated length.
TEST_F(RenderFixture, DemoRendersEightSecondsOfSweptSound) {
    const Audio output = renderOk({"--demo", path("demo.wav")}, path("demo.wav"));
    EXPECT_EQ(output.channels, 1);
    EXPECT_EQ(output.sampleRate, 48000);
    ASSERT_EQ(output.frames(), 8 * 48000);
    // Summed in double, because adding 384000 small squares in float would lose much of their
    // precision.
    double energy = 0.0;
    for (const float sample : output.samples) {
        // Fatal, so that a bad sample stops the test at once and does not fail again for each
        // sample after it.
        ASSERT_TRUE(std::isfinite(sample));
        energy += static_cast<double>(sample) * sample;
    }
    // The root mean square must exceed 0.01, about -40 dB below full scale, so a silent or nearly
    // silent file does not pass.
    EXPECT_GT(std::sqrt(energy / static_cast<double>(output.samples.size())), 0.01);
}

// Above 192 kHz the plug-in keeps its 192 kHz constants; the renderer says
// so once, unless asked to be quiet.
struct HighRateCase {
    const char* name;
    int sampleRate;
    bool quiet;
    // Empty where nothing may be printed, either because the rate is not too high or because of
    // --quiet.
    std::string warning; // after "warning: input '...' runs at "
};

void PrintTo(const HighRateCase& c, std::ostream* os) {
    *os << c.name;
}

class HighRates : public RenderFixture, public testing::WithParamInterface<HighRateCase> {};

// Calls runRenderer directly, since renderOk would count the warning as a failure.
TEST_P(HighRates, AboveTheDesignRateOneWarningGivesTheFactor) {
    const HighRateCase& c = GetParam();
    writeAudio(path("in.wav"), testSignal(1, c.sampleRate, 4000));
    std::vector<std::string> arguments = kBundle;
    if (c.quiet) {
        arguments.push_back("--quiet");
    }
    arguments.insert(arguments.end(), {path("in.wav"), path("out.wav")});
    const ProcessResult result = runRenderer(arguments);
    EXPECT_EQ(result.exitCode, 0);
    // The whole of stderr is compared, so the warning must appear exactly once and alone.
    EXPECT_EQ(result.err, c.warning.empty() ? ""
                                            : kPrefix + "warning: input '" + path("in.wav") +
                                                  "' runs at " + c.warning + "\n");
    // The warning does not change the result: the render is still written, at the input's own
    // rate.
    EXPECT_EQ(readAudio(path("out.wav")).sampleRate, c.sampleRate);
}

// 192000 Hz itself is still within the range and gives no warning. At 384000 Hz the factor in the
// text is 384000/192000 = 2.
INSTANTIATE_TEST_SUITE_P(
    Rates, HighRates,
    testing::Values(HighRateCase{"AtTheDesignRate", 192000, false, ""},
                    HighRateCase{"Above", 384000, false,
                                 "384000 Hz; above 192000 Hz the plug-in keeps its 192000 Hz "
                                 "constants, so the sweep and the filters move up by "
                                 "rate/192000 = 2"},
                    HighRateCase{"AboveQuiet", 384000, true, ""}),
    [](const testing::TestParamInfo<HighRateCase>& info) { return info.param.name; });

// Looks at the help entry by entry, so an option that is added without its default shows up once
// its name is in the list here.
TEST_F(RenderFixture, HelpDocumentsEveryOptionWithItsDefault) {
    const ProcessResult result = runRenderer({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind("Usage: orvel-phaser-render [options] INPUT OUTPUT\n", 0), 0u);
    const std::vector<std::string> withDefaults{
        "--bundle", "--set",          "--lfo-rate", "--lfo-phase", "--bpm",  "--beats",
        "--lfo",    "--phase-offset", "--block",    "--demo",      "--quiet"};
    for (const std::string& option : withDefaults) {
        SCOPED_TRACE(option);
        // The search begins at the Options heading, so the usage line does not count. The spaces
        // on both sides keep --lfo from matching --lfo-rate. Without the heading, the inner find
        // gives npos, the outer one finds nothing, and the check below fails.
        const size_t at = result.out.find(" " + option + " ", result.out.find("\nOptions:\n"));
        ASSERT_NE(at, std::string::npos);
        // The entry ends where the next line begins with two spaces and a dash. For the last
        // option this is npos, and substr then runs to the end of the help.
        const size_t next = result.out.find("\n  -", at);
        EXPECT_NE(result.out.substr(at, next - at).find("(default: "), std::string::npos);
    }
    // These options take no value and have no default to state, so being named is enough.
    for (const char* option : {"--list-controls", "--help", "--version"}) {
        EXPECT_NE(result.out.find(std::string(" ") + option + " "), std::string::npos) << option;
    }
    // The limits a user runs into: the LFO rate's range, the sample rates,
    // the status after a signal.
    for (const char* text : {"0 to half the sample rate", "rate/192000", "128 + N"}) {
        EXPECT_NE(result.out.find(text), std::string::npos) << text;
    }
}

// With a single edition in the bundle the list has no headings and no empty lines, unlike the one
// for Orvel phaser. The text is compared as a whole, so the order of the controls and the padding
// of the columns are fixed as well.
TEST_F(RenderFixture, ListControlsShowsTheBundlesRangesAndDefaults) {
    const ProcessResult result = runRenderer({kBundle[0], kBundle[1], "--list-controls"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "lv2_enabled           0 or 1                            default 1\n"
                          "color                 0 or 1                            default 1\n"
                          "feedback_depth        a whole number from 0 to 99       default 75\n"
                          "feedback_hpf_cutoff   a number from 10 to 5000          default 500\n"
                          "mix                   a whole number from 0 to 100      default 50\n");
}

} // namespace
} // namespace RenderTest
