// SPDX-License-Identifier: BSL-1.0
#include "PluginExporter.hpp"

#include "DiagnosticsCapture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace PlugKit;
using FrameworkTest::failuresOf;
using FrameworkTest::ReportedFailure;

// A plug-in whose creation failed; its product still has a layout.
const PluginInfo& PlugKit::getPluginInfo() noexcept {
    // Static storage keeps the returned reference valid after the call.
    static constexpr PluginInfo kInfo = {"urn:plugkit:test:missing", "", "", "", "", 2, 1, false};
    return kInfo;
}

// Returning null is what puts every exporter in these tests into its failed state.
Plugin* PlugKit::createPlugin() {
    return nullptr;
}

namespace {

// A list of exactly one failure, so comparing against it also rejects a second message from the
// same call.
std::vector<ReportedFailure> exporterFailure(const char* condition) {
    return {FrameworkTest::failureIn("src/PluginExporter.cpp", condition)};
}

// Builds a fresh exporter around the null plug-in for each test and keeps what its constructor
// printed.
class NullFactoryTest : public testing::Test {
protected:
    void SetUp() override {
        // Both values are set before construction and are not zero, so a later reading of 0 shows
        // that the exporter did not take them over.
        nextBufferSize = 512;
        nextSampleRate = 44100.0;
        // Construction happens inside the capture, because its message would otherwise escape to
        // the real standard error before a test could compare it.
        fConstructionFailures = failuresOf([&] { fExporter.emplace(); });
    }

    std::vector<ReportedFailure> fConstructionFailures;
    // Optional, so that construction can wait until SetUp has set the globals and
    // DestructionIsQuiet can destroy the exporter at a chosen moment.
    std::optional<PluginExporter> fExporter;
};

TEST_F(NullFactoryTest, ConstructionReportsTheMissingPlugin) {
    EXPECT_EQ(fConstructionFailures, exporterFailure("fPlugin != nullptr"));
}

// Each operation, the first check it fails, and whether its result is neutral.
struct OperationCase {
    const char* name;
    const char* condition;
    // Operations without a result to inspect return true here, so for them only the printed
    // failure is tested.
    std::function<bool(PluginExporter&)> returnsNeutral;
};

// A null pointer counts as wrong rather than empty, and is ruled out before the first character is
// read.
bool isEmpty(const char* text) {
    return text != nullptr && text[0] == '\0';
}

// These texts must match the conditions in src/PluginExporter.cpp character for character, because
// a failed check prints its condition as written.
const char kNoPlugin[] = "fPlugin != nullptr";
const char kNoData[] = "fData != nullptr";
// With fData null the && stops at its left side, so the parameter count is not read and index 0
// fails like any other index.
const char kIndexCheck[] = "fData != nullptr && index < fData->parameterCount";

// The condition in each row also pins down which pointer the operation tests first. An operation
// that moves from one check to the other needs its row changed.
const OperationCase kOperationCases[] = {
    {"getName", kNoPlugin, [](PluginExporter& e) { return isEmpty(e.getName()); }},
    {"getDescription", kNoPlugin, [](PluginExporter& e) { return isEmpty(e.getDescription()); }},
    {"getMaker", kNoPlugin, [](PluginExporter& e) { return isEmpty(e.getMaker()); }},
    {"getHomePage", kNoPlugin, [](PluginExporter& e) { return isEmpty(e.getHomePage()); }},
    {"getLicense", kNoPlugin, [](PluginExporter& e) { return isEmpty(e.getLicense()); }},
    {"getVersion", kNoPlugin, [](PluginExporter& e) { return e.getVersion() == 0; }},
    {"getAudioPort", kNoData,
     [](PluginExporter& e) {
         const AudioPort& port = e.getAudioPort(false, 0);
         return port.hints == 0 && port.name.isEmpty() && port.symbol.isEmpty();
     }},
    {"getParameterCount", kNoData, [](PluginExporter& e) { return e.getParameterCount() == 0; }},
    {"setTimePosition", kNoData,
     [](PluginExporter& e) {
         e.setTimePosition(TimePosition());
         return true;
     }},
    {"getParameterHints", kIndexCheck,
     [](PluginExporter& e) { return e.getParameterHints(0) == 0; }},
    {"isParameterOutput", kIndexCheck, [](PluginExporter& e) { return !e.isParameterOutput(0); }},
    {"getParameterDesignation", kIndexCheck,
     [](PluginExporter& e) { return e.getParameterDesignation(0) == kParameterDesignationNull; }},
    {"getParameterName", kIndexCheck,
     [](PluginExporter& e) { return e.getParameterName(0).isEmpty(); }},
    {"getParameterSymbol", kIndexCheck,
     [](PluginExporter& e) { return e.getParameterSymbol(0).isEmpty(); }},
    {"getParameterRanges", kIndexCheck,
     [](PluginExporter& e) {
         // The neutral range is 0 to 1 with default 0, not all zeros.
         const ParameterRanges& r = e.getParameterRanges(0);
         return r.defaultValue == 0.0f && r.minimum == 0.0f && r.maximum == 1.0f;
     }},
    {"getParameterEnumeration", kIndexCheck,
     [](PluginExporter& e) {
         const ParameterEnumeration& n = e.getParameterEnumeration(0);
         return n.count == 0 && !n.restricted && n.points == nullptr;
     }},
    {"getParameterValue", kNoPlugin,
     [](PluginExporter& e) { return e.getParameterValue(0) == 0.0f; }},
    {"setParameterValue", kNoPlugin,
     [](PluginExporter& e) {
         e.setParameterValue(0, 1.0f);
         return true;
     }},
    {"activate", kNoPlugin,
     [](PluginExporter& e) {
         e.activate();
         return true;
     }},
    {"deactivate", kNoPlugin,
     [](PluginExporter& e) {
         e.deactivate();
         return true;
     }},
    {"run", kNoData,
     [](PluginExporter& e) {
         // Null buffers with 16 frames make sure that the call has to stop at its check before it
         // touches any audio.
         e.run(nullptr, nullptr, 16);
         return true;
     }},
    {"setBufferSize", kNoData,
     [](PluginExporter& e) {
         // The 1 must not be stored. Reading the size back has to stay quiet, since a second
         // message would break the one-failure comparison.
         e.setBufferSize(1);
         return e.getBufferSize() == 0;
     }},
    {"setSampleRate", kNoData,
     [](PluginExporter& e) {
         e.setSampleRate(0.0);
         return e.getSampleRate() == 0.0;
     }},
};

// One exporter serves all rows in table order, so a row must leave it in the same failed state for
// the next one.
TEST_F(NullFactoryTest, EveryOperationReportsItsFirstCheckAndGivesItsNeutralValue) {
    for (const OperationCase& operation : kOperationCases) {
        SCOPED_TRACE(operation.name);
        // Starts false, so the row passes only if its function ran to the end and found the
        // neutral value.
        bool neutral = false;
        EXPECT_EQ(failuresOf([&] { neutral = operation.returnsNeutral(*fExporter); }),
                  exporterFailure(operation.condition));
        EXPECT_TRUE(neutral);
    }
}

TEST_F(NullFactoryTest, StoredValuesReadAsZeroQuietly) {
    // Both start at 1, so the zeros checked below can only come from the getters.
    uint32_t bufferSize = 1;
    double sampleRate = 1.0;
    EXPECT_EQ(failuresOf([&] {
                  bufferSize = fExporter->getBufferSize();
                  sampleRate = fExporter->getSampleRate();
              }),
              std::vector<ReportedFailure>{});
    EXPECT_EQ(bufferSize, 0u);
    EXPECT_EQ(sampleRate, 0.0);
}

// Resetting inside the capture runs the destructor there, which shows that tearing down without a
// plug-in reports nothing.
TEST_F(NullFactoryTest, DestructionIsQuiet) {
    EXPECT_EQ(failuresOf([&] { fExporter.reset(); }), std::vector<ReportedFailure>{});
}

} // namespace
