// SPDX-License-Identifier: BSL-1.0
#include "DiagnosticsCapture.hpp"
#include "ExporterRecordingPlugin.hpp"
#include "Plugin.hpp"
#include "PluginExporter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace PlugKit;
using FrameworkTest::failureIn;
using FrameworkTest::failuresOf;
using FrameworkTest::ReportedFailure;

namespace {

// Overrides only what a plug-in must, so every default of the base shows.
class MinimalPlugin : public Plugin {
public:
    MinimalPlugin(uint32_t parameterCount, uint32_t programCount, uint32_t stateCount)
        : Plugin(parameterCount, programCount, stateCount) {}

    const char* getLabel() const override { return "minimal"; }
    const char* getMaker() const override { return "maker"; }
    const char* getLicense() const override { return "licence"; }
    uint32_t getVersion() const override { return 1; }
    int64_t getUniqueId() const override { return 1; }
    void initParameter(uint32_t, Parameter&) override {}
    float getParameterValue(uint32_t) const override { return 0.0f; }
    void setParameterValue(uint32_t, float) override {}
    void run(const float**, float**, uint32_t) override {}
};

// The file is part of the expected failure, so a check in the exporter with a similar condition
// can't stand in for one in the base class.
ReportedFailure pluginFailure(const char* condition) {
    return failureIn("src/Plugin.cpp", condition);
}

// Unlike the exporter's fixture, this one creates no plug-in. Tests change the globals set here
// first and then construct, since construction is what most of them examine.
class PluginBaseTest : public testing::Test {
protected:
    void SetUp() override {
        nextBufferSize = 512;
        nextSampleRate = 44100.0;
        FrameworkTest::gCalls = {};
        FrameworkTest::gParameterCountOfNextPlugin = 0;
    }

    void TearDown() override {
        nextBufferSize = 0;
        nextSampleRate = 0.0;
    }

    // Constructs a plug-in and returns the failed checks it printed.
    static std::vector<ReportedFailure>
    constructionFailures(uint32_t parameterCount, uint32_t programCount, uint32_t stateCount) {
        // The plug-in lives just for the captured call, which suits tests that need the messages
        // and not the object.
        return failuresOf([&] { MinimalPlugin plugin(parameterCount, programCount, stateCount); });
    }
};

TEST_F(PluginBaseTest, ValidCreationValuesPrintNothingAndAreKept) {
    // An empty optional constructs nothing yet. emplace then runs the constructor inside the
    // capture, and the plug-in stays alive for the checks after it.
    std::optional<MinimalPlugin> plugin;
    EXPECT_EQ(failuresOf([&] { plugin.emplace(5, 0, 0); }), std::vector<ReportedFailure>{});
    EXPECT_EQ(plugin->getSampleRate(), 44100.0);
}

TEST_F(PluginBaseTest, ZeroBufferSizeIsReportedOnceAndKept) {
    nextBufferSize = 0;
    std::optional<PluginExporter> exporter;
    // Creating an exporter also creates its plug-in, and the bad size must be reported once for
    // the two together. It is then kept as 0 and not replaced by a default.
    EXPECT_EQ(failuresOf([&] { exporter.emplace(); }),
              std::vector<ReportedFailure>{pluginFailure("bufferSize != 0")});
    EXPECT_EQ(exporter->getBufferSize(), 0u);
}

TEST_F(PluginBaseTest, SampleRatesThatCountAsZeroAreReportedAndKept) {
    // The last two rates are smaller in size than the double epsilon of about 2.2e-16, so they
    // count as zero whatever their sign. They are still stored exactly, as the equality check
    // below shows.
    for (const double sampleRate : {0.0, 1e-17, -1e-17}) {
        SCOPED_TRACE(sampleRate);
        nextSampleRate = sampleRate;
        std::optional<MinimalPlugin> plugin;
        EXPECT_EQ(failuresOf([&] { plugin.emplace(0, 0, 0); }),
                  std::vector<ReportedFailure>{pluginFailure("d_isNotZero(sampleRate)")});
        EXPECT_EQ(plugin->getSampleRate(), sampleRate);
    }
    // NaN also fails the check for a rate that isn't zero. It is tested apart from the loop
    // because it never equals itself.
    nextSampleRate = std::nan("");
    std::optional<MinimalPlugin> plugin;
    EXPECT_EQ(failuresOf([&] { plugin.emplace(0, 0, 0); }),
              std::vector<ReportedFailure>{pluginFailure("d_isNotZero(sampleRate)")});
    EXPECT_TRUE(std::isnan(plugin->getSampleRate()));
}

TEST_F(PluginBaseTest, BadBufferSizeAndSampleRateAreBothReportedInOrder) {
    nextBufferSize = 0;
    nextSampleRate = 0.0;
    // The first failed check must not cut construction short, or the second would be missing from
    // the list.
    EXPECT_EQ(constructionFailures(0, 0, 0),
              (std::vector<ReportedFailure>{pluginFailure("bufferSize != 0"),
                                            pluginFailure("d_isNotZero(sampleRate)")}));
}

TEST_F(PluginBaseTest, ProgramsAndStatesAreReportedAndNotCreated) {
    EXPECT_EQ(constructionFailures(0, 2, 0),
              std::vector<ReportedFailure>{pluginFailure("programCount == 0")});
    EXPECT_EQ(constructionFailures(0, 0, 3),
              std::vector<ReportedFailure>{pluginFailure("stateCount == 0")});
    // Programs are checked before states, and a valid parameter count of 1 adds no message.
    EXPECT_EQ(constructionFailures(1, 1, 1),
              (std::vector<ReportedFailure>{pluginFailure("programCount == 0"),
                                            pluginFailure("stateCount == 0")}));
}

TEST_F(PluginBaseTest, PluginWithoutParametersHasThreeEmptyPortsAndNoParameters) {
    const PluginExporter exporter;
    EXPECT_EQ(
        FrameworkTest::gCalls.descriptions,
        (std::vector<std::string>{"input 0 untouched", "input 1 untouched", "output 0 untouched"}));
    EXPECT_EQ(exporter.getParameterCount(), 0u);
    // With a count of 0 even index 0 is out of range, so there is no first record that could be
    // read without a check.
    EXPECT_EQ(failuresOf([&] { exporter.getParameterHints(0); }),
              std::vector<ReportedFailure>{failureIn(
                  "src/PluginExporter.cpp", "fData != nullptr && index < fData->parameterCount")});
}

TEST_F(PluginBaseTest, ParametersStartWithTheirInitialValues) {
    // Made without a plug-in, to show what the type itself guarantees before anyone fills it in.
    const Parameter parameter;
    EXPECT_EQ(parameter.hints, 0u);
    for (const String* text : {&parameter.name, &parameter.shortName, &parameter.symbol,
                               &parameter.unit, &parameter.description})
        EXPECT_STREQ(text->buffer(), "");
    EXPECT_EQ(parameter.ranges.defaultValue, 0.0f);
    EXPECT_EQ(parameter.ranges.minimum, 0.0f);
    // The starting range is 0 to 1, not 0 to 0.
    EXPECT_EQ(parameter.ranges.maximum, 1.0f);
    EXPECT_EQ(parameter.enumeration.count, 0u);
    EXPECT_FALSE(parameter.enumeration.restricted);
    EXPECT_EQ(parameter.enumeration.points, nullptr);
    EXPECT_EQ(parameter.designation, kParameterDesignationNull);

    // The records a plug-in is handed to describe are in the same state.
    FrameworkTest::gParameterCountOfNextPlugin = 2;
    // Two parameters are asked for here, so the recorded descriptions end with two untouched
    // records.
    const PluginExporter exporter;
    EXPECT_EQ(
        FrameworkTest::gCalls.descriptions,
        (std::vector<std::string>{"input 0 untouched", "input 1 untouched", "output 0 untouched",
                                  "parameter 0 untouched", "parameter 1 untouched"}));
}

TEST_F(PluginBaseTest, DefaultPortNamingFollowsKindDirectionAndIndex) {
    const struct {
        uint32_t hints;
        bool input;
        uint32_t index;
        const char* name;
        const char* symbol;
    } cases[] = {
        {kAudioPortIsCV, true, 0, "CV Input 1", "cv_in_1"},
        {kAudioPortIsCV, false, 2, "CV Output 3", "cv_out_3"},
        {kAudioPortIsCV | kAudioPortIsSidechain, true, 9, "CV Input 10", "cv_in_10"},
        {0, false, 0, "Audio Output 1", "audio_out_1"},
        {0, true, 1, "Audio Input 2", "audio_in_2"},
        {kAudioPortIsSidechain, true, 0, "Audio Input 1", "audio_in_1"},
    };
    // One plug-in with no parameters serves all rows, because the default naming depends on the
    // arguments and on the hints in the port.
    MinimalPlugin plugin(0, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioPort port;
        // Must be set before the call, which picks "CV" or "Audio" from it. The sidechain hint has
        // no effect on the name, and index 9 gives the two-digit number 10.
        port.hints = c.hints;
        // Shows that the default replaces an existing name and doesn't append to it.
        port.name = "previous name";
        plugin.initAudioPort(c.input, c.index, port);
        EXPECT_STREQ(port.name.buffer(), c.name);
        EXPECT_STREQ(port.symbol.buffer(), c.symbol);
        EXPECT_EQ(port.hints, c.hints);
    }
}

TEST_F(PluginBaseTest, MetadataDefaults) {
    const MinimalPlugin plugin(0, 0, 0);
    EXPECT_STREQ(plugin.getName(), "Recording Probe"); // the product's name
    EXPECT_STREQ(plugin.getDescription(), "");
    EXPECT_STREQ(plugin.getHomePage(), "");
}

// Hosts may send any value; a plug-in holds it to the range it declared.
TEST(ParameterRanges, LimitedHoldsAValueToTheRangeAndTakesNaNAsTheDefault) {
    // The order is default, minimum, maximum, so values are held between -2 and 20, and 0.5 is
    // what NaN becomes.
    const ParameterRanges ranges{0.5f, -2.0f, 20.0f};
    const float inf = std::numeric_limits<float>::infinity();
    // Covers values beyond each end, both infinities and the two limits themselves. 1e-40 is a
    // subnormal float and must not turn into zero. NaN needs its own handling: comparisons with it
    // are false, so a plain pair of limit checks would let it through.
    const struct {
        float value;
        float expected;
    } cases[] = {
        {-3.0f, -2.0f}, {-inf, -2.0f}, {21.0f, 20.0f}, {inf, 20.0f},     {-2.0f, -2.0f},
        {20.0f, 20.0f}, {0.1f, 0.1f},  {-0.0f, -0.0f}, {1e-40f, 1e-40f}, {std::nanf(""), 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const float limited = ranges.limited(c.value);
        // Bit for bit: a value inside the range, the signed zero included, is kept.
        EXPECT_EQ(std::signbit(limited), std::signbit(c.expected));
        // Equality treats 0.0 and -0.0 as the same, which is why the sign is compared separately
        // above.
        EXPECT_EQ(limited, c.expected);
    }
}

} // namespace
