// SPDX-License-Identifier: BSL-1.0
#include "PluginExporter.hpp"

#include "AllocationCounter.hpp"
#include "DiagnosticsCapture.hpp"
#include "ExporterRecordingPlugin.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace PlugKit;
using FrameworkTest::failuresOf;
using FrameworkTest::gCalls;
using FrameworkTest::ReportedFailure;

namespace {

// Tests rely on what these three parameters are: index 0 is the bypass, index 1 the only output,
// and index 2 the one with two enumeration points. The count itself is also the first index out of
// range.
constexpr uint32_t kParameterCount = 3;
constexpr uint32_t kStartBufferSize = 512;
constexpr double kStartSampleRate = 48000.0;

const std::vector<ReportedFailure> kNoFailure;

// Builds the expected list in the order given. A failure compares by condition text and file
// alone, so each string must match the exporter's check character for character, the space in "!
// fIsActive" included, while moving a check to another line changes nothing here.
std::vector<ReportedFailure> exporterFailures(std::initializer_list<const char*> conditions) {
    std::vector<ReportedFailure> failures;
    for (const char* condition : conditions)
        failures.push_back(FrameworkTest::failureIn("src/PluginExporter.cpp", condition));
    return failures;
}

// The one check that the parameter getters and setParameterValue report for a bad index. With
// three parameters, index 2 passes it and index 3 fails.
const char kIndexCheck[] = "fData != nullptr && index < fData->parameterCount";

// Gives each test an inactive exporter around a freshly created RecordingPlugin, with counters
// that start from zero just before that creation. Tests that need another exporter call
// prepareCreation again, which also forgets what fExporter's own construction recorded.
class ExporterTest : public testing::Test {
protected:
    // These two globals outlive the fixture, so they go back to zero after each test. The body
    // runs while fExporter still exists, since members are destroyed after it.
    ~ExporterTest() override {
        nextBufferSize = 0;
        nextSampleRate = 0.0;
    }

    // Static and returning a value so that it can serve as a member initializer, before the
    // fixture is complete. The result is always true and carries no information.
    static bool prepareCreation(uint32_t parameterCount) {
        // Clears the reentry callback along with the counters, so none left by an earlier case can
        // run against an exporter that is gone.
        gCalls = {};
        FrameworkTest::gParameterCountOfNextPlugin = parameterCount;
        nextBufferSize = kStartBufferSize;
        nextSampleRate = kStartSampleRate;
        return true;
    }

    // Runs before the exporter below is built.
    bool fPrepared = prepareCreation(kParameterCount);
    // Members are initialized in declaration order, so this must stay below fPrepared. Above it,
    // the plug-in would be created from whatever the globals held before.
    PluginExporter fExporter;
};

// The whole list is compared, so a missing, repeated or reordered call fails as well. Construction
// must neither activate the plug-in nor send it a buffer size or sample rate notification.
TEST_F(ExporterTest, ConstructionDescribesPortsThenEachParameterInOrder) {
    EXPECT_EQ(gCalls.descriptions,
              (std::vector<std::string>{"input 0 untouched", "input 1 untouched",
                                        "output 0 untouched", "parameter 0 untouched",
                                        "parameter 1 untouched", "parameter 2 untouched"}));
    EXPECT_EQ(gCalls.activations, 0);
    EXPECT_EQ(gCalls.notifications, 0);
}

TEST_F(ExporterTest, ConstructionPrintsNothing) {
    prepareCreation(kParameterCount);
    // The fixture's exporter was built before any capture began, so a second one is built inside
    // it. It is also destroyed there, which means destruction of an inactive exporter must be
    // silent too.
    EXPECT_EQ(failuresOf([] { const PluginExporter another; }), kNoFailure);
}

TEST_F(ExporterTest, PortsSitWhereTheirDirectionAndIndexPutThem) {
    // Indices count from 0 within each direction, while names and symbols count from 1: output 0
    // is "audio_out_1" although two inputs come before it.
    const struct {
        bool input;
        uint32_t index;
        const char* name;
        const char* symbol;
    } cases[] = {
        {true, 0, "Audio Input 1", "audio_in_1"},
        {true, 1, "Audio Input 2", "audio_in_2"},
        {false, 0, "Audio Output 1", "audio_out_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioPort& port = fExporter.getAudioPort(c.input, c.index);
        EXPECT_STREQ(port.name.buffer(), c.name);
        EXPECT_STREQ(port.symbol.buffer(), c.symbol);
        EXPECT_EQ(port.hints, 0u);
    }
}

// The product's counts decide how many ports there are and where each sits.
TEST_F(ExporterTest, PortCountsComeFromTheProduct) {
    struct Layout {
        uint32_t inputs;
        uint32_t outputs;
        std::vector<std::string> descriptions;
    };
    // The counts differ within each row, so swapping inputs with outputs would show. The last two
    // rows leave one direction empty.
    const Layout layouts[] = {
        {1,
         3,
         {"input 0 untouched", "output 0 untouched", "output 1 untouched", "output 2 untouched"}},
        {0, 1, {"output 0 untouched"}},
        {2, 0, {"input 0 untouched", "input 1 untouched"}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(std::to_string(layout.inputs) + " in, " + std::to_string(layout.outputs) +
                     " out");
        FrameworkTest::gPluginInfo.audioInputCount = layout.inputs;
        FrameworkTest::gPluginInfo.audioOutputCount = layout.outputs;
        // Without parameters, the recorded descriptions hold nothing but ports.
        prepareCreation(0);
        {
            const PluginExporter exporter;
            EXPECT_EQ(gCalls.descriptions, layout.descriptions);
            EXPECT_EQ(exporter.getAudioInputCount(), layout.inputs);
            EXPECT_EQ(exporter.getAudioOutputCount(), layout.outputs);
            for (uint32_t i = 0; i < layout.outputs; ++i)
                EXPECT_STREQ(exporter.getAudioPort(false, i).symbol.buffer(),
                             ("audio_out_" + std::to_string(i + 1)).c_str());
            for (uint32_t i = 0; i < layout.inputs; ++i)
                EXPECT_STREQ(exporter.getAudioPort(true, i).symbol.buffer(),
                             ("audio_in_" + std::to_string(i + 1)).c_str());
        }
        // Restored in each round, after the inner scope has destroyed the exporter. A failed
        // EXPECT does not leave the function, so this line is still reached and later tests see
        // the usual record.
        FrameworkTest::gPluginInfo = FrameworkTest::kTestPluginInfo;
    }
}

// A position report reaches the next run call marked as new, and the one
// after it unchanged and no longer new.
TEST_F(ExporterTest, TimePositionIsNewToExactlyOneRun) {
    // One buffer serves both inputs and the output, since only the position passed along with the
    // run matters here.
    float buffer[4] = {};
    const float* inputs[] = {buffer, buffer};
    float* outputs[] = {buffer};
    fExporter.run(inputs, outputs, 4);
    // Before any report has been made, a run must not see a position marked as new.
    EXPECT_FALSE(gCalls.lastPosition.updated);
    TimePosition position;
    position.beat = 6.5;
    position.valid.beat = true;
    position.updated = false; // the exporter marks it, whatever the caller says
    fExporter.setTimePosition(position);
    fExporter.run(inputs, outputs, 4);
    EXPECT_TRUE(gCalls.lastPosition.updated);
    EXPECT_TRUE(gCalls.lastPosition.beatValid);
    EXPECT_EQ(gCalls.lastPosition.beat, 6.5);
    fExporter.run(inputs, outputs, 4);
    EXPECT_FALSE(gCalls.lastPosition.updated);
    // Only the mark is dropped after one run; the beat itself stays available to later ones.
    EXPECT_EQ(gCalls.lastPosition.beat, 6.5);
}

TEST_F(ExporterTest, MetadataComesFromThePlugin) {
    EXPECT_STREQ(fExporter.getName(), "Recording Probe");
    EXPECT_STREQ(fExporter.getDescription(), "");
    EXPECT_STREQ(fExporter.getMaker(), "Test maker");
    EXPECT_STREQ(fExporter.getHomePage(), "");
    EXPECT_STREQ(fExporter.getLicense(), "https://spdx.org/licenses/ISC");
    EXPECT_EQ(fExporter.getVersion(), 0x010203u);
}

TEST_F(ExporterTest, ParameterGettersReturnEachParametersOwnRecord) {
    // An ASSERT, because the loop below would otherwise ask for records that do not exist.
    ASSERT_EQ(fExporter.getParameterCount(), kParameterCount);
    for (uint32_t index = 0; index < kParameterCount; ++index) {
        SCOPED_TRACE(index);
        const std::string number = std::to_string(index);
        // Expected values are derived from the index, so a getter that returns a neighbour's
        // record fails. Index 2, for example, has default 2, minimum -3 and maximum 12.
        const float value = static_cast<float>(index);
        EXPECT_EQ(fExporter.getParameterHints(index),
                  index == 1 ? kParameterIsOutput : kParameterIsAutomatable);
        EXPECT_EQ(fExporter.isParameterOutput(index), index == 1);
        EXPECT_EQ(fExporter.getParameterDesignation(index),
                  index == 0 ? kParameterDesignationBypass : kParameterDesignationNull);
        // The right side is a std::string, so this compares the characters and not the pointers.
        EXPECT_EQ(fExporter.getParameterName(index).buffer(), "Name " + number);
        EXPECT_EQ(fExporter.getParameterShortName(index).buffer(), "Short " + number);
        EXPECT_EQ(fExporter.getParameterSymbol(index).buffer(), "symbol_" + number);
        EXPECT_EQ(fExporter.getParameterUnit(index).buffer(), "unit " + number);
        EXPECT_EQ(fExporter.getParameterDescription(index).buffer(), "Description " + number);
        const ParameterRanges& ranges = fExporter.getParameterRanges(index);
        EXPECT_EQ(ranges.defaultValue, value);
        EXPECT_EQ(ranges.minimum, -1.0f - value);
        EXPECT_EQ(ranges.maximum, 10.0f + value);
        const ParameterEnumeration& enumeration = fExporter.getParameterEnumeration(index);
        // Must stop the test on a mismatch: the loop below reads points up to index, which would
        // run past a shorter array. Index 0 has no points and skips the loop.
        ASSERT_EQ(enumeration.count, index);
        EXPECT_EQ(enumeration.restricted, index % 2 == 0);
        for (uint32_t i = 0; i < index; ++i)
            EXPECT_EQ(enumeration.points[i].label.buffer(), "point " + std::to_string(i));
    }
    EXPECT_EQ(failuresOf([&] { fExporter.getParameterHints(0); }), kNoFailure);
}

// Each getter, and whether what it returned for a bad index is its neutral value.
struct GetterCase {
    const char* name;
    // Makes the getter call itself, so that it can run inside the capture and the same case can be
    // tried at several bad indices.
    std::function<bool(const PluginExporter&, uint32_t)> returnsNeutral;
};

bool isEmptyText(const String& text) {
    return text.isEmpty() && text == "";
}

const GetterCase kGetterCases[] = {
    {"hints", [](const PluginExporter& e, uint32_t i) { return e.getParameterHints(i) == 0; }},
    {"output", [](const PluginExporter& e, uint32_t i) { return !e.isParameterOutput(i); }},
    {"designation",
     [](const PluginExporter& e, uint32_t i) {
         return e.getParameterDesignation(i) == kParameterDesignationNull;
     }},
    {"name",
     [](const PluginExporter& e, uint32_t i) { return isEmptyText(e.getParameterName(i)); }},
    {"short name",
     [](const PluginExporter& e, uint32_t i) { return isEmptyText(e.getParameterShortName(i)); }},
    {"symbol",
     [](const PluginExporter& e, uint32_t i) { return isEmptyText(e.getParameterSymbol(i)); }},
    {"unit",
     [](const PluginExporter& e, uint32_t i) { return isEmptyText(e.getParameterUnit(i)); }},
    {"description",
     [](const PluginExporter& e, uint32_t i) { return isEmptyText(e.getParameterDescription(i)); }},
    {"ranges",
     [](const PluginExporter& e, uint32_t i) {
         const ParameterRanges& r = e.getParameterRanges(i);
         // The neutral range is 0 to 1 and not all zeros, so minimum and maximum stay distinct.
         return r.defaultValue == 0.0f && r.minimum == 0.0f && r.maximum == 1.0f;
     }},
    {"enumeration",
     [](const PluginExporter& e, uint32_t i) {
         const ParameterEnumeration& n = e.getParameterEnumeration(i);
         return n.count == 0 && !n.restricted && n.points == nullptr;
     }},
    {"value", [](const PluginExporter& e, uint32_t i) { return e.getParameterValue(i) == 0.0f; }},
};

TEST_F(ExporterTest, OutOfRangeIndexIsReportedAndGivesTheNeutralValue) {
    // The first index past the end and the largest possible one. The second would slip through a
    // check that adds 1 to the index, since the sum wraps to 0.
    for (const uint32_t index : {kParameterCount, uint32_t{UINT32_MAX}}) {
        for (const GetterCase& getter : kGetterCases) {
            SCOPED_TRACE(std::string(getter.name) + " at " + std::to_string(index));
            // Starts as false, so the case passes only if the getter was really called and gave
            // its neutral value.
            bool neutral = false;
            EXPECT_EQ(failuresOf([&] { neutral = getter.returnsNeutral(fExporter, index); }),
                      exporterFailures({kIndexCheck}));
            EXPECT_TRUE(neutral);
        }
    }
    // The value getter must refuse the index before it asks the plug-in.
    EXPECT_EQ(gCalls.valueReads, 0);
}

TEST_F(ExporterTest, NeutralTextIsOneSharedRecord) {
    std::vector<const String*> texts;
    // The captured lines are dropped here on purpose: the calls are bound to report, and only the
    // addresses of the returned records matter.
    failuresOf([&] {
        texts = {&fExporter.getParameterName(kParameterCount),
                 &fExporter.getParameterShortName(kParameterCount),
                 &fExporter.getParameterSymbol(kParameterCount + 1),
                 &fExporter.getParameterUnit(UINT32_MAX),
                 &fExporter.getParameterDescription(kParameterCount)};
    });
    for (const String* text : texts)
        EXPECT_EQ(text, texts.front());
}

TEST_F(ExporterTest, ParameterValuesPassThroughWithoutChange) {
    EXPECT_EQ(fExporter.getParameterValue(2), FrameworkTest::recordedValueOf(2));
    EXPECT_EQ(gCalls.lastIndex, 2u);
    // Parameter 1 is an output with the range -2 to 11, so this write shows that the exporter
    // neither clamps a value nor refuses it because of the parameter's direction.
    fExporter.setParameterValue(1, -123.5f);
    EXPECT_EQ(gCalls.valueWrites, 1);
    EXPECT_EQ(gCalls.lastIndex, 1u);
    EXPECT_EQ(gCalls.lastValue, -123.5f);
}

TEST_F(ExporterTest, OutOfRangeValueWriteIsReportedAndNotForwarded) {
    EXPECT_EQ(failuresOf([&] { fExporter.setParameterValue(kParameterCount, 0.5f); }),
              exporterFailures({kIndexCheck}));
    EXPECT_EQ(gCalls.valueWrites, 0);
}

// The exporter owns the activation rules for every binding: the LV2
// binding's lifecycle test sends one misuse through each entry point. Each
// misuse is reported, however often it comes.
TEST_F(ExporterTest, SecondActivateIsReportedAndNotForwarded) {
    EXPECT_EQ(failuresOf([&] { fExporter.activate(); }), kNoFailure);
    // Tried twice, so a report given only for the first misuse would fail.
    for (int again = 0; again < 2; ++again)
        EXPECT_EQ(failuresOf([&] { fExporter.activate(); }), exporterFailures({"! fIsActive"}));
    EXPECT_EQ(gCalls.activations, 1);
}

TEST_F(ExporterTest, DeactivateWhileInactiveIsReportedAndNotForwarded) {
    // Covers an exporter that was never active; the lines below repeat the misuse after a full
    // cycle. Only the one valid deactivation may reach the plug-in.
    for (int again = 0; again < 2; ++again)
        EXPECT_EQ(failuresOf([&] { fExporter.deactivate(); }), exporterFailures({"fIsActive"}));
    fExporter.activate();
    fExporter.deactivate();
    EXPECT_EQ(failuresOf([&] { fExporter.deactivate(); }), exporterFailures({"fIsActive"}));
    EXPECT_EQ(gCalls.deactivations, 1);
}

TEST_F(ExporterTest, ActivationCanBeRepeatedAfterDeactivation) {
    EXPECT_EQ(failuresOf([&] {
                  for (int cycle = 0; cycle < 3; ++cycle) {
                      fExporter.activate();
                      fExporter.deactivate();
                  }
              }),
              kNoFailure);
    EXPECT_EQ(gCalls.activations, 3);
    EXPECT_EQ(gCalls.deactivations, 3);
}

TEST_F(ExporterTest, FirstRunActivatesOnceAndPassesTheBuffersOn) {
    // The test compares the addresses of these arrays, so the channel pointers in them can stay
    // null.
    const float* inputs[2] = {nullptr, nullptr};
    float* outputs[1] = {nullptr};
    EXPECT_EQ(failuresOf([&] {
                  fExporter.run(inputs, outputs, 64);
                  fExporter.run(inputs, outputs, 7);
              }),
              kNoFailure);
    EXPECT_EQ(gCalls.activations, 1);
    EXPECT_EQ(gCalls.runs, 2);
    EXPECT_EQ(gCalls.lastInputs, inputs);
    EXPECT_EQ(gCalls.lastOutputs, outputs);
    EXPECT_EQ(gCalls.lastFrames, 7u);
    // The activation made by the first run sets the same flag as an explicit one, so activate is
    // now refused.
    EXPECT_EQ(failuresOf([&] { fExporter.activate(); }), exporterFailures({"! fIsActive"}));
    EXPECT_EQ(gCalls.activations, 1);
}

TEST_F(ExporterTest, RunAfterDeactivationActivatesAgain) {
    fExporter.activate();
    fExporter.deactivate();
    fExporter.run(nullptr, nullptr, 1);
    // One activation is the explicit call, the other comes from run. The silent deactivate below
    // confirms that run left the exporter active.
    EXPECT_EQ(gCalls.activations, 2);
    EXPECT_EQ(failuresOf([&] { fExporter.deactivate(); }), kNoFailure);
}

// The flag changes before the plug-in is told, so a plug-in that calls back
// into the exporter from its own activate or deactivate finds the new state:
// the nested call of the same operation is refused and the plug-in told once.
TEST_F(ExporterTest, ActiveStateChangesBeforeThePluginIsTold) {
    using Call = void (*)(PluginExporter&);
    const Call activate = [](PluginExporter& e) { e.activate(); };
    const Call deactivate = [](PluginExporter& e) { e.deactivate(); };
    const Call run = [](PluginExporter& e) { e.run(nullptr, nullptr, 1); };
    const Call nothing = [](PluginExporter&) {};
    // Each row brings the exporter to its starting state with before, then makes call, during
    // which the plug-in makes nested. The counts include the setup, hence one activation in the
    // deactivate row.
    const struct {
        const char* name;
        Call before, call, nested;
        const char* refused;
        int activations, deactivations;
    } cases[] = {
        {"activate", nothing, activate, activate, "! fIsActive", 1, 0},
        {"run", nothing, run, activate, "! fIsActive", 1, 0},
        {"deactivate", activate, deactivate, deactivate, "fIsActive", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepareCreation(kParameterCount);
        PluginExporter exporter;
        c.before(exporter);
        // Set only after before has run. The callback fires once, so in the deactivate row the
        // setup's activate would otherwise use it up.
        gCalls.reentry = [&exporter, nested = c.nested] { nested(exporter); };
        // Exactly one line is expected: the outer call is silent and the nested one refused. Were
        // the flag changed after the plug-in is told, the nested call would pass the check and
        // reach the plug-in a second time.
        EXPECT_EQ(failuresOf([&] { c.call(exporter); }), exporterFailures({c.refused}));
        EXPECT_EQ(gCalls.activations, c.activations);
        EXPECT_EQ(gCalls.deactivations, c.deactivations);
    }
}

TEST_F(ExporterTest, DestructionTellsAnActivePluginNothingButToGo) {
    prepareCreation(0);
    {
        PluginExporter active;
        active.activate();
    }
    // The counters were cleared after fExporter was built, and fExporter is still alive, so the
    // single destruction belongs to the exporter of the inner scope.
    EXPECT_EQ(gCalls.deactivations, 0);
    EXPECT_EQ(gCalls.destructions, 1);
}

TEST_F(ExporterTest, BufferSizeIsStoredWithAWarningBelowTwo) {
    // The cases run in order on one exporter. The repeated 1 shows that an unchanged size warns
    // again, and 1 and 0 are stored despite the warning.
    const struct {
        uint32_t bufferSize;
        bool warns;
    } cases[] = {
        {kStartBufferSize, false}, {1, true}, {1, true}, {0, true}, {2, false}, {4096, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bufferSize);
        EXPECT_EQ(failuresOf([&] { fExporter.setBufferSize(c.bufferSize); }),
                  c.warns ? exporterFailures({"bufferSize >= 2"}) : kNoFailure);
        EXPECT_EQ(fExporter.getBufferSize(), c.bufferSize);
    }
    // The counters only go up from zero, so a zero sum means that each of them is zero.
    EXPECT_EQ(gCalls.notifications + gCalls.activations + gCalls.deactivations, 0);
}

TEST_F(ExporterTest, SampleRateChangesWithinTheDoubleEpsilonAreNotStored) {
    // The gap between 1.0 and the next double. Near 0.5 doubles lie closer together, so 0.5 plus
    // or minus half of this is a distinct value and not rounded back to 0.5.
    const double epsilon = 0x1p-52;
    // Each row starts from the rate the row before it left stored. A difference of half an epsilon
    // keeps 0.5, while a full epsilon is stored, so the limit itself counts as a change. After
    // 0.0, half an epsilon is positive and gives no warning, yet it is too close to replace the
    // zero.
    const struct {
        double sampleRate;
        double stored;
        bool warns;
    } cases[] = {
        {kStartSampleRate, kStartSampleRate, false},
        {0.5, 0.5, false},
        {0.5 + epsilon / 2, 0.5, false},
        {0.5 - epsilon / 2, 0.5, false},
        {0.5 + epsilon, 0.5 + epsilon, false},
        {0.0, 0.0, true},
        {epsilon / 2, 0.0, false},
        {-1.0, -1.0, true},
        {96000.0, 96000.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        EXPECT_EQ(failuresOf([&] { fExporter.setSampleRate(c.sampleRate); }),
                  c.warns ? exporterFailures({"sampleRate > 0.0"}) : kNoFailure);
        EXPECT_EQ(fExporter.getSampleRate(), c.stored);
    }
    // Comparisons with NaN are false, so it fails the check as a rate that is not positive, but it
    // is stored all the same. It needs isnan below because NaN does not equal itself.
    EXPECT_EQ(failuresOf([&] { fExporter.setSampleRate(std::nan("")); }),
              exporterFailures({"sampleRate > 0.0"}));
    EXPECT_TRUE(std::isnan(fExporter.getSampleRate()));
    EXPECT_EQ(gCalls.notifications + gCalls.activations + gCalls.deactivations, 0);
}

TEST_F(ExporterTest, RealTimeOperationsAllocateNothing) {
    float input[4] = {};
    float output[4] = {};
    const float* inputs[2] = {input, input};
    float* outputs[1] = {output};
    const TestSupport::AllocationCounter counter;
    // Runs on an inactive exporter, so the activation inside run is counted as well as the
    // explicit one below.
    fExporter.run(inputs, outputs, 4);
    fExporter.deactivate();
    fExporter.activate();
    fExporter.setParameterValue(2, 0.75f);
    // The sum takes in the getters' results, so that they are used; the three maxima alone add 10
    // + 11 + 12 = 33.
    float sum = fExporter.getParameterValue(2);
    for (uint32_t index = 0; index < kParameterCount; ++index) {
        sum += static_cast<float>(fExporter.getParameterHints(index) +
                                  fExporter.getParameterDesignation(index) +
                                  fExporter.getParameterName(index).length() +
                                  fExporter.getParameterEnumeration(index).count);
        sum += fExporter.getParameterRanges(index).maximum;
        sum += fExporter.isParameterOutput(index) ? 1.0f : 0.0f;
    }
    fExporter.setBufferSize(256);
    fExporter.setSampleRate(44100.0);
    // Both counts are read before the first EXPECT, since the test framework may allocate memory
    // of its own.
    const size_t allocations = counter.allocations();
    const size_t releases = counter.releases();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(releases, 0u);
    EXPECT_GT(sum, 0.0f);
    EXPECT_EQ(gCalls.runs, 1);
}

} // namespace
