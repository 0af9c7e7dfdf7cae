// SPDX-License-Identifier: BSL-1.0
// The phaser's parameter table and the plug-in records filled from it.
#include "PhaserTestSupport.hpp"

#include "AllocationCounter.hpp"
#include "PhaserShared.hpp"
#include "PluginExporter.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace PlugKit;

// Compares the phaser's parameter data with two hand-written tables: six rows by DSP index, read
// back through the PhaserShared lookup functions, and five records by plug-in index, read back
// from Parameter objects. The records are reached in two ways, through a PluginExporter that has
// built its plug-in, and by calling initPhaserParameter() directly on a new, used or already
// filled record. The helpers expectRanges() and expectRecord() do the common comparisons. Index 5,
// the meter, marks the difference between the tables: it has a row but no record.
struct Texts {
    const char* name;
    const char* shortName;
    const char* symbol;
    const char* unit;
};

// One expected row of the DSP's table. A range is written default, minimum, maximum, so {75, 0,
// 99} starts at 75. There is no trigger column because the test expects false for every row.
struct TableRow {
    Texts texts;
    ParameterRanges range;
    bool isBoolean;
    bool isInteger;
    bool isLogarithmic;
};

// By DSP parameter index; the meter last.
constexpr TableRow kTableRows[] = {
    {{"Bypass", "", "bypass", ""}, {0, 0, 1}, true, true, false},
    {{"Color", "", "color", ""}, {1, 0, 1}, true, true, false},
    {{"Feedback depth", "", "feedback_depth", "%"}, {75, 0, 99}, false, true, false},
    {{"Feedback bass cut", "Fb bass cut", "feedback_hpf_cutoff", "Hz"},
     {500, 10, 5000},
     false,
     false,
     true},
    {{"Dry/wet mix", "", "mix", "%"}, {50, 0, 100}, false, true, false},
    {{"Bypass meter", "", "bypass_meter", ""}, {0, 0, 1}, false, false, false},
};

// One expected plug-in record. It is spelled out instead of being derived from TableRow because
// the bypass differs: its record has a short name and the symbol "plugkit_bypass", where the row
// has an empty short name and "bypass". The hints are a complete mask, compared for equality, so a
// surplus bit fails as well as a missing one.
struct PluginRecord {
    uint32_t hints;
    uint32_t designation;
    Texts texts;
    ParameterRanges ranges;
};

// By plug-in parameter index.
constexpr PluginRecord kPluginRecords[] = {
    {0x07, kParameterDesignationBypass, {"Bypass", "Bypass", "plugkit_bypass", ""}, {0, 0, 1}},
    {0x07, kParameterDesignationNull, {"Color", "", "color", ""}, {1, 0, 1}},
    {0x05, kParameterDesignationNull, {"Feedback depth", "", "feedback_depth", "%"}, {75, 0, 99}},
    {0x09,
     kParameterDesignationNull,
     {"Feedback bass cut", "Fb bass cut", "feedback_hpf_cutoff", "Hz"},
     {500, 10, 5000}},
    {0x05, kParameterDesignationNull, {"Dry/wet mix", "", "mix", "%"}, {50, 0, 100}},
};

// Compares exactly, without a tolerance: the values are expected to be passed on, not calculated.
// A mismatch in one field does not hide the others.
void expectRanges(const ParameterRanges& ranges, const ParameterRanges& expected) {
    EXPECT_EQ(ranges.defaultValue, expected.defaultValue);
    EXPECT_EQ(ranges.minimum, expected.minimum);
    EXPECT_EQ(ranges.maximum, expected.maximum);
}

// Leaves out the designation and the description. What these hold after a fill depends on what the
// record held before, so the callers check them where it matters.
void expectRecord(const Parameter& parameter, const PluginRecord& expected) {
    EXPECT_EQ(parameter.hints, expected.hints);
    EXPECT_STREQ(parameter.name.buffer(), expected.texts.name);
    EXPECT_STREQ(parameter.shortName.buffer(), expected.texts.shortName);
    EXPECT_STREQ(parameter.symbol.buffer(), expected.texts.symbol);
    EXPECT_STREQ(parameter.unit.buffer(), expected.texts.unit);
    expectRanges(parameter.ranges, expected.ranges);
}

TEST(PhaserTable, RowsByDspIndex) {
    for (uint32_t index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        const TableRow& row = kTableRows[index];
        EXPECT_STREQ(PhaserShared::parameterName(index), row.texts.name);
        // A row without a short name must give an empty string; null is reserved for an index past
        // the table.
        ASSERT_NE(PhaserShared::parameterShortName(index), nullptr);
        EXPECT_STREQ(PhaserShared::parameterShortName(index), row.texts.shortName);
        EXPECT_STREQ(PhaserShared::parameterSymbol(index), row.texts.symbol);
        EXPECT_STREQ(PhaserShared::parameterUnit(index), row.texts.unit);
        const ParameterRanges* range = PhaserShared::parameterRange(index);
        // Has to stop the test on null, as the next line dereferences the pointer.
        ASSERT_NE(range, nullptr);
        expectRanges(*range, row.range);
        EXPECT_EQ(PhaserShared::parameterIsBoolean(index), row.isBoolean);
        EXPECT_EQ(PhaserShared::parameterIsInteger(index), row.isInteger);
        EXPECT_EQ(PhaserShared::parameterIsLogarithmic(index), row.isLogarithmic);
        EXPECT_FALSE(PhaserShared::parameterIsTrigger(index));
    }
}

TEST(PhaserTable, NothingPastTheMeter) {
    // 6 is the first index past the six rows. UINT32_MAX would catch a bound check that adds one
    // to the index, since that sum wraps to 0.
    for (uint32_t index : {6u, 7u, UINT32_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(PhaserShared::parameterName(index), nullptr);
        EXPECT_EQ(PhaserShared::parameterShortName(index), nullptr);
        EXPECT_EQ(PhaserShared::parameterSymbol(index), nullptr);
        EXPECT_EQ(PhaserShared::parameterUnit(index), nullptr);
        EXPECT_EQ(PhaserShared::parameterRange(index), nullptr);
        EXPECT_FALSE(PhaserShared::parameterIsTrigger(index));
        EXPECT_FALSE(PhaserShared::parameterIsBoolean(index));
        EXPECT_FALSE(PhaserShared::parameterIsInteger(index));
        EXPECT_FALSE(PhaserShared::parameterIsLogarithmic(index));
    }
}

// The records as a host binding sees them, after the exporter filled them.
TEST(PhaserParameterRecords, AsTheExporterHoldsThem) {
    // The exporter takes no arguments here; block size and sample rate are handed over through
    // these globals, which must be set before it is constructed and are cleared straight
    // afterwards.
    nextBufferSize = 512;
    nextSampleRate = 44100.0;
    const PluginExporter exporter;
    nextBufferSize = 0;
    nextSampleRate = 0.0;
    // Five and not six: the meter is not exported. The loop below relies on this count for its
    // indices.
    ASSERT_EQ(exporter.getParameterCount(), 5u);
    for (uint32_t index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        const PluginRecord& expected = kPluginRecords[index];
        EXPECT_EQ(exporter.getParameterHints(index), expected.hints);
        EXPECT_FALSE(exporter.isParameterOutput(index));
        EXPECT_EQ(exporter.getParameterDesignation(index), expected.designation);
        EXPECT_STREQ(exporter.getParameterName(index).buffer(), expected.texts.name);
        EXPECT_STREQ(exporter.getParameterShortName(index).buffer(), expected.texts.shortName);
        EXPECT_STREQ(exporter.getParameterSymbol(index).buffer(), expected.texts.symbol);
        EXPECT_STREQ(exporter.getParameterUnit(index).buffer(), expected.texts.unit);
        // The fill does not write a description, so a record that started empty still has none.
        EXPECT_TRUE(exporter.getParameterDescription(index).isEmpty());
        expectRanges(exporter.getParameterRanges(index), expected.ranges);
        const ParameterEnumeration& enumeration = exporter.getParameterEnumeration(index);
        EXPECT_EQ(enumeration.count, 0u);
        EXPECT_FALSE(enumeration.restricted);
        EXPECT_EQ(enumeration.points, nullptr);
    }
}

// A record that held something else: hints, texts and ranges are replaced,
// the description is kept, and only the bypass record sets a designation.
TEST(PhaserParameterRecords, FillOverAUsedRecord) {
    for (uint32_t index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        Parameter parameter;
        // These hints must be overwritten, not merged. Output and trigger are in no expected mask,
        // so a bit left over would fail the comparison in expectRecord().
        parameter.hints = kParameterIsOutput | kParameterIsTrigger | kParameterIsLogarithmic;
        parameter.name = "old name";
        parameter.shortName = "old";
        parameter.symbol = "old_symbol";
        parameter.unit = "dB";
        parameter.description = "kept";
        // Default -3, minimum -4, maximum -2: no expected record contains a negative number, so a
        // field that was not replaced is noticed.
        parameter.ranges = ParameterRanges{-3.0f, -4.0f, -2.0f};
        parameter.designation = 7;
        PhaserShared::initPhaserParameter(index, parameter);
        expectRecord(parameter, kPluginRecords[index]);
        EXPECT_STREQ(parameter.description.buffer(), "kept");
        // The stale 7 survives for indices 1 to 4. A caller that wants no designation there has to
        // start from a record without one.
        EXPECT_EQ(parameter.designation, index == 0 ? kParameterDesignationBypass : 7u);
    }
}

TEST(PhaserParameterRecords, SecondFillKeepsTheTextBlocks) {
    for (uint32_t index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        Parameter parameter;
        PhaserShared::initPhaserParameter(index, parameter);
        // Points at the String objects, not at their characters, so that buffer() can be asked
        // again after the second fill.
        const String* texts[] = {&parameter.name, &parameter.shortName, &parameter.symbol,
                                 &parameter.unit};
        const char* blocks[4];
        for (int text = 0; text < 4; ++text)
            blocks[text] = texts[text]->buffer();
        size_t allocations = 0;
        size_t releases = 0;
        {
            // Only the second fill is counted. The first one, above, may allocate, because it puts
            // the texts into an empty record.
            const TestSupport::AllocationCounter counter;
            PhaserShared::initPhaserParameter(index, parameter);
            allocations = counter.allocations();
            releases = counter.releases();
        }
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(releases, 0u);
        // Compares addresses, not characters: writing the same text again must reuse the block, so
        // a pointer taken from buffer() earlier stays usable.
        for (int text = 0; text < 4; ++text)
            EXPECT_EQ(texts[text]->buffer(), blocks[text]) << "text " << text;
        // Reusing the blocks is not enough; the contents must still be right after the second
        // fill.
        expectRecord(parameter, kPluginRecords[index]);
    }
}

// Index 5 has a table row, the meter, but is not a plug-in parameter.
TEST(PhaserParameterRecords, NoRecordPastTheActiveParameters) {
    const std::string expectedLine = PhaserPluginTest::indexCheckLine();
    for (uint32_t index : {5u, 6u, UINT32_MAX}) {
        SCOPED_TRACE(index);
        Parameter parameter;
        // Marker values that differ from those of a new record and from the expected ones, so that
        // both a reset and a partial fill would be seen.
        parameter.hints = 0x40;
        parameter.name = "untouched";
        parameter.ranges = ParameterRanges{2.0f, 1.0f, 3.0f};
        parameter.designation = 9;
        // Kept to tell an untouched name from one that was assigned again with equal text.
        const char* nameBlock = parameter.name.buffer();
        testing::internal::CaptureStderr();
        PhaserShared::initPhaserParameter(index, parameter);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expectedLine);
        EXPECT_EQ(parameter.hints, 0x40u);
        EXPECT_EQ(parameter.name.buffer(), nameBlock);
        EXPECT_STREQ(parameter.name.buffer(), "untouched");
        // These texts were never set above, so anything in them would come from a fill that went
        // ahead in spite of the failed check.
        EXPECT_TRUE(parameter.shortName.isEmpty());
        EXPECT_TRUE(parameter.symbol.isEmpty());
        EXPECT_TRUE(parameter.unit.isEmpty());
        expectRanges(parameter.ranges, ParameterRanges{2.0f, 1.0f, 3.0f});
        EXPECT_EQ(parameter.designation, 9u);
    }
}

} // namespace
