// SPDX-License-Identifier: BSL-1.0
// orvel-phaser-render with --plugin orvel-phaser: the phaser with its LFO
// built in, from the build tree's bundle. Its renders must equal, bit for bit,
// the renderer's own path through Orvel phaser Ext with the ramp that matches
// the LFO's settings; its presets and controls are those lilv reads.
#include "PluginRig.hpp"
#include "RenderFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace RenderTest {
namespace {

// Runs the renderer and compares what it writes or prints with a second account of the same thing.
// For sound, a parameterized test writes in.wav into the test's folder, renders it with two
// different argument lists and compares the resulting files sample by sample. For listings, the
// renderer's text is cut into sections by heading and held against the presets that the build
// tree's lilv world returns, or against fixed text. Renders go through renderOk, which demands
// that nothing is printed, so the listing tests call runRenderer themselves.
const std::vector<std::string> kPhaserBundle{"--bundle", ORVEL_PHASER_BUNDLE_DIR, "--plugin",
                                             "orvel-phaser"};
// The exact heading lines of the two-edition listings. They are compared as text, so a change of
// wording in the renderer must be made here too.
const std::string kMonoHeading = std::string(ORVEL_PHASER_URI) + " (mono files):";
const std::string kStereoHeading = std::string(ORVEL_PHASER_STEREO_URI) + " (stereo files):";

// Puts the two file names last, input before output, on a copy of the arguments, so the case's own
// lists stay as they were.
std::vector<std::string> withFiles(std::vector<std::string> arguments, const std::string& input,
                                   const std::string& output) {
    arguments.insert(arguments.end(), {input, output});
    return arguments;
}

// Settings of Orvel phaser, and the renderer's Orvel phaser Ext settings that
// make the same sound.
struct EquivalentCase {
    // Becomes the test's name through the generator at the instantiation, so it must be unique
    // there and hold just letters and digits.
    const char* name;
    int channels;
    int sampleRate;
    // Handed to both renders as --block, so it does not belong in either argument list.
    uint32_t blockLength;
    // Angles are degrees here and fractions of a cycle in phaserExt: offset=90 answers to
    // --lfo-phase 0.25 (90/360), stereo_phase=180 to --phase-offset 0.5. A default counts as well:
    // stereo_phase is 90 unless set, so a stereo case that leaves it out still needs
    // --phase-offset 0.25 on the other side.
    std::vector<std::string> phaser;
    std::vector<std::string> phaserExt;
};

// GoogleTest finds this overload by argument lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const EquivalentCase& c, std::ostream* os) {
    *os << c.name;
}

class RendersLikeThePhaserExtPath : public RenderFixture,
                                    public testing::WithParamInterface<EquivalentCase> {};

TEST_P(RendersLikeThePhaserExtPath, SampleForSample) {
    // Both renders read the same in.wav but write files of their own, so the second cannot
    // overwrite what the first is judged by.
    const EquivalentCase& c = GetParam();
    writeAudio(path("in.wav"), testSignal(c.channels, c.sampleRate, 60000));
    const std::vector<std::string> block{"--block", std::to_string(c.blockLength)};
    std::vector<std::string> phaser = c.phaser;
    phaser.insert(phaser.end(), block.begin(), block.end());
    std::vector<std::string> phaserExt = c.phaserExt;
    phaserExt.insert(phaserExt.end(), block.begin(), block.end());

    // The bundle argument also carries --plugin orvel-phaser; the second render leaves it out and
    // so gets kBundle and the default plug-in.
    const Audio rendered = renderOk(withFiles(phaser, path("in.wav"), path("phaser.wav")),
                                    path("phaser.wav"), kPhaserBundle);
    const Audio expected =
        renderOk(withFiles(phaserExt, path("in.wav"), path("ext.wav")), path("ext.wav"));
    // Fatal, because the samples of all channels lie in one interleaved vector, and comparing them
    // means little once the channel counts differ.
    ASSERT_EQ(rendered.channels, c.channels);
    EXPECT_EQ(rendered.sampleRate, c.sampleRate);
    expectSameSamples(rendered.samples, expected.samples);
}

// Exact where both ramps round alike: rates and offsets that floats hold
// exactly, and the tempo sent as a double, which the plug-in's LFO counts
// beats at just as the renderer's ramp does.
INSTANTIATE_TEST_SUITE_P(
    Renders, RendersLikeThePhaserExtPath,
    testing::Values(
        // Sync is on by default, but without --bpm there is no transport.
        EquivalentCase{"DefaultsRunFree", 1, 44100, 64, {}, {}},
        EquivalentCase{"MonoFreeRunning",
                       1,
                       48000,
                       512,
                       {"--set", "rate=0.25", "--set", "sync=0"},
                       {"--lfo-rate", "0.25"}},
        EquivalentCase{"EveryPhaserControl",
                       1,
                       48000,
                       100,
                       {"--set", "color=0", "--set", "feedback_depth=90", "--set",
                        "feedback_hpf_cutoff=120", "--set", "mix=70", "--set", "rate=3"},
                       {"--set", "color=0", "--set", "feedback_depth=90", "--set",
                        "feedback_hpf_cutoff=120", "--set", "mix=70", "--lfo-rate", "3"}},
        EquivalentCase{"StereoQuarterCycleApart",
                       2,
                       48000,
                       512,
                       {"--set", "offset=0", "--set", "stereo_phase=90"},
                       {"--phase-offset", "0.25"}},
        EquivalentCase{"StereoOffsetAndPhaseLargeBlocks",
                       2,
                       44100,
                       4096,
                       {"--set", "rate=3", "--set", "offset=90", "--set", "stereo_phase=180"},
                       {"--lfo-rate", "3", "--lfo-phase", "0.25", "--phase-offset", "0.5"}},
        EquivalentCase{"MonoTempo",
                       1,
                       48000,
                       512,
                       {"--bpm", "93.7", "--beats", "8"},
                       {"--bpm", "93.7", "--beats", "8"}},
        EquivalentCase{"StereoTempoHighRate",
                       2,
                       96000,
                       333,
                       {"--bpm", "93.7", "--beats", "8"},
                       {"--bpm", "93.7", "--beats", "8", "--phase-offset", "0.25"}}),
    [](const testing::TestParamInfo<EquivalentCase>& info) { return info.param.name; });

// The preset's values as lilv reads them, as --set arguments.
std::vector<std::string> presetAsSettings(const LilvPlugin* plugin, const std::string& label) {
    // Stays empty when no preset has this label. The check at the end is not fatal, so the caller
    // then goes on with an empty list and the failure names the label.
    std::vector<std::string> arguments;
    for (const OrvelHost::PresetInfo& preset : TestSupport::buildTreeWorld().presets(plugin)) {
        if (preset.label != label) {
            continue;
        }
        for (const auto& [symbol, value] : preset.values) {
            // A new stream for each value, as the text must start empty. Nine significant digits
            // are enough to tell any two floats apart; the stream's default of six is not, and the
            // render by hand could then differ in its last bits.
            std::ostringstream setting;
            setting << symbol << "=" << std::setprecision(9) << value; // every float exactly
            arguments.insert(arguments.end(), {"--set", setting.str()});
        }
    }
    EXPECT_FALSE(arguments.empty()) << "no preset " << label;
    return arguments;
}

// One preset of one edition. The channel count must suit the edition, since the renderer picks the
// edition from the input file.
struct PresetCase {
    const char* name;
    int channels;
    // A function rather than a plug-in pointer, so the plug-in is looked up when the test body
    // runs and not while the cases are being registered.
    const LilvPlugin* (*plugin)();
    const char* label;
};

void PrintTo(const PresetCase& c, std::ostream* os) {
    *os << c.name;
}

class LoadsPresets : public RenderFixture, public testing::WithParamInterface<PresetCase> {};

// The preset first, then --set: as if every value were set by hand.
TEST_P(LoadsPresets, AsItsValuesSetByHandBeforeTheSetOptions) {
    // Three renders of one input: the preset with mix=80, the preset's values spelled out with
    // mix=80 after them, and the plain defaults.
    const PresetCase& c = GetParam();
    writeAudio(path("in.wav"), testSignal(c.channels, 48000, 30000));
    std::vector<std::string> byHand = presetAsSettings(c.plugin(), c.label);
    // Must come after the preset's values. Jet holds mix=50, so its list by hand names mix twice,
    // 50 and then 80, in the order that --preset followed by --set is expected to follow.
    byHand.insert(byHand.end(), {"--set", "mix=80"});
    const Audio preset =
        renderOk({"--preset", c.label, "--set", "mix=80", path("in.wav"), path("preset.wav")},
                 path("preset.wav"), kPhaserBundle);
    byHand.insert(byHand.end(), {path("in.wav"), path("by-hand.wav")});
    expectSameSamples(preset.samples, renderOk(byHand, path("by-hand.wav"), kPhaserBundle).samples);
    // If the renderer ignored its settings altogether, the two renders above would still be equal.
    // This render with no settings rules that out.
    const Audio defaults =
        renderOk({path("in.wav"), path("defaults.wav")}, path("defaults.wav"), kPhaserBundle);
    EXPECT_NE(preset.samples, defaults.samples);
}

// Wide stereo belongs to the stereo edition and is refused for a mono file, hence the two channels
// in that case.
INSTANTIATE_TEST_SUITE_P(
    Presets, LoadsPresets,
    testing::Values(PresetCase{"Mono", 1, TestSupport::phaserLfoPlugin, "Jet"},
                    PresetCase{"Stereo", 2, TestSupport::phaserLfoStereoPlugin, "Wide stereo"}),
    [](const testing::TestParamInfo<PresetCase>& info) { return info.param.name; });

// The lines of a listing between a heading and the next empty line.
std::vector<std::string> section(const std::string& listing, const std::string& heading) {
    std::vector<std::string> lines;
    // The heading must be in the listing. If it were not, find would return npos, the sum would
    // wrap round to the heading's length, and the lines would come from the wrong place; callers
    // check for the heading first.
    std::istringstream stream(listing.substr(listing.find(heading + "\n") + heading.size() + 1));
    // Ends at the first empty line or at the end of the text, so the last section needs no empty
    // line after it.
    for (std::string line; std::getline(stream, line) && !line.empty();) {
        lines.push_back(line);
    }
    return lines;
}

// Takes the expected labels from lilv, so a preset added to a bundle needs no change here, and
// then pins one whole line as fixed text.
TEST_F(RenderFixture, ListPresetsShowsEachEditionsPresetsByLabel) {
    const ProcessResult result = runRenderer(
        {kPhaserBundle[0], kPhaserBundle[1], kPhaserBundle[2], kPhaserBundle[3], "--list-presets"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    // rfind with position 0 can match just at the start, so this asks whether the output begins
    // with the mono heading.
    ASSERT_EQ(result.out.rfind(kMonoHeading + "\n", 0), 0u) << result.out;
    // The empty line before the stereo heading is what makes section() stop after the mono
    // presets. Both checks are fatal because section() relies on them.
    ASSERT_NE(result.out.find("\n\n" + kStereoHeading + "\n"), std::string::npos) << result.out;
    const std::pair<std::string, const LilvPlugin*> editions[] = {
        {kMonoHeading, TestSupport::phaserLfoPlugin()},
        {kStereoHeading, TestSupport::phaserLfoStereoPlugin()}};
    for (const auto& [heading, plugin] : editions) {
        SCOPED_TRACE(heading);
        const std::vector<std::string> lines = section(result.out, heading);
        std::vector<std::string> labels;
        for (const OrvelHost::PresetInfo& preset : TestSupport::buildTreeWorld().presets(plugin)) {
            labels.push_back(preset.label);
        }
        // The listing is expected in the plain byte order of std::string, whatever order lilv
        // gives the presets in.
        std::sort(labels.begin(), labels.end());
        // Fatal, since the loop uses one index for both vectors.
        ASSERT_EQ(lines.size(), labels.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            // The two spaces after the label are part of the match, so a label that merely begins
            // a longer one does not pass for it.
            EXPECT_EQ(lines[i].rfind(labels[i] + "  ", 0), 0u) << lines[i];
        }
    }
    // Pins the layout of a full line: the padded label, then the values in the order of
    // --list-controls, without lv2_enabled.
    const std::vector<std::string> mono = section(result.out, kMonoHeading);
    EXPECT_NE(std::find(mono.begin(), mono.end(),
                        "Jet                   color=1 feedback_depth=95 feedback_hpf_cutoff=150 "
                        "mix=50 rate=0.12 sync=0 beats=16 offset=0"),
              mono.end());
}

// Listing presets where there are none counts as success with status 0, whereas asking for one by
// --preset on the same plug-in is an error with status 2.
TEST_F(RenderFixture, ListPresetsOfThePhaserExtSaysItHasNone) {
    const ProcessResult result = runRenderer({kBundle[0], kBundle[1], "--list-presets"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "no presets\n");
}

TEST_F(RenderFixture, ListControlsShowsBothEditionsControls) {
    const ProcessResult result = runRenderer({kPhaserBundle[0], kPhaserBundle[1], kPhaserBundle[2],
                                              kPhaserBundle[3], "--list-controls"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    // The nine controls the editions have in common. The stereo section must repeat them in the
    // same order and add stereo_phase as its last line. The whole output is compared, so column
    // widths count too.
    const std::string shared =
        "lv2_enabled           0 or 1                            default 1\n"
        "color                 0 or 1                            default 1\n"
        "feedback_depth        a whole number from 0 to 99       default 75\n"
        "feedback_hpf_cutoff   a number from 10 to 5000          default 500\n"
        "mix                   a whole number from 0 to 100      default 50\n"
        "rate                  a number from 0.01 to 20          default 0.5\n"
        "sync                  0 or 1                            default 1\n"
        "beats                 a number from 0.25 to 64          default 4\n"
        "offset                a number from 0 to 360            default 0\n";
    EXPECT_EQ(result.out,
              kMonoHeading + "\n" + shared + "\n" + kStereoHeading + "\n" + shared +
                  "stereo_phase          a number from 0 to 360            default 90\n");
}

// Both plug-ins' defaults make the same sound: the demo is mono, and Orvel
// phaser without a transport runs free at 0.5 Hz, the renderer's ramp rate.
TEST_F(RenderFixture, DemoThroughOrvelPhaserEqualsTheDefaultDemo) {
    const Audio demo = renderOk({"--demo", path("phaser.wav")}, path("phaser.wav"), kPhaserBundle);
    // Eight seconds at 48000 Hz, 384000 frames.
    EXPECT_EQ(demo.frames(), 8 * 48000);
    expectSameSamples(demo.samples, renderOk({"--demo", path("ext.wav")}, path("ext.wav")).samples);
}

TEST_F(RenderFixture, HelpSaysWhichPluginRendersWhat) {
    const ProcessResult result = runRenderer({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    // The spaces around an option and its argument keep it from matching inside a longer word. The
    // texts that contain a line break also fix where the help wraps.
    for (const char* text :
         {"  --plugin NAME ", "(default: orvel-phaser-ext)", "  --preset LABEL ",
          "  --list-presets ", "- --plugin orvel-phaser-ext (the default): Orvel phaser Ext.",
          "A mono file runs through its mono edition,\n  a stereo file through its stereo edition",
          "Without --bpm it gets no transport"}) {
        EXPECT_NE(result.out.find(text), std::string::npos) << text;
    }
}

} // namespace
} // namespace RenderTest
