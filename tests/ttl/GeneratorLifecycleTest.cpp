// SPDX-License-Identifier: BSL-1.0
// The generator linked into the test itself, with a plug-in of the test's
// own: what the call does to the process-wide creation values, to the
// plug-in's life, and when a stream operation or the creation throws.
#include "Lv2TtlGenerator.hpp"
#include "Plugin.hpp"
#include "TtlTestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>

namespace {

// Calls lv2_generate_ttl in this process and watches its side effects through the global gSeen.
// SetUp() clears that record and plants foreign creation values; the generator then calls
// createPlugin(), which either throws as gSeen asks or builds an ObservedPlugin that notes the
// values it was created under. Failing output is simulated by putting a LimitedBuffer of chosen
// capacity behind std::cout. The tests then check the object counts, the reset values, the error
// text and which files exist. The entry list test at the end stands apart and calls only the text
// helper.
struct Observations {
    int created = 0;
    int destroyed = 0;
    double sampleRateAtCreation = 0.0;
    uint32_t bufferSizeAtCreation = 0;
    enum class Failure { none, standardException, otherException } creationFailure = Failure::none;
};

// Global because createPlugin() takes no arguments: a test can reach it, and the plug-in can
// report back, only through shared state.
Observations gSeen;

class ObservedPlugin : public PlugKit::Plugin {
public:
    ObservedPlugin() : Plugin(1, 0, 0) {
        ++gSeen.created;
        // Both values have to be noted during construction, because the generator sets them back
        // to zero before it returns.
        gSeen.sampleRateAtCreation = getSampleRate();
        gSeen.bufferSizeAtCreation = PlugKit::nextBufferSize;
    }
    ~ObservedPlugin() override { ++gSeen.destroyed; }

    const char* getLabel() const override { return "observed"; }
    const char* getMaker() const override { return "Test"; }
    const char* getLicense() const override { return "BSL-1.0"; }
    uint32_t getVersion() const override { return 0; }
    int64_t getUniqueId() const override { return 0; }
    void initParameter(uint32_t, PlugKit::Parameter& parameter) override {
        parameter.name = "Level";
        parameter.symbol = "level";
    }
    float getParameterValue(uint32_t) const override { return 0.0f; }
    void setParameterValue(uint32_t, float) override {}
    void run(const float**, float**, uint32_t) override {}
};

} // namespace

namespace PlugKit {

const PluginInfo& getPluginInfo() noexcept {
    static constexpr PluginInfo kInfo = {
        "urn:plugkit:test:observed", "Observed", "", "", "", 1, 1, false};
    return kInfo;
}

// Both throws come before the new expression, so a failed creation leaves the created count at 0.
Plugin* createPlugin() {
    if (gSeen.creationFailure == Observations::Failure::standardException)
        throw std::runtime_error("no plug-in today");
    // An int does not derive from std::exception, so a handler for standard exceptions alone would
    // let it through.
    if (gSeen.creationFailure == Observations::Failure::otherException)
        throw 42;
    return new ObservedPlugin();
}

} // namespace PlugKit

namespace {

// Accepts the first `capacity` characters, then fails like a full device.
class LimitedBuffer : public std::streambuf {
public:
    explicit LimitedBuffer(size_t capacity) : fLeft(capacity) {}

protected:
    // The buffer never sets up a put area, so each character written arrives here singly and the
    // capacity is exact. With a capacity of 3, writing "abcd" accepts a, b and c; d gets
    // end-of-file, on which the stream sets badbit.
    int_type overflow(int_type character) override {
        // An end-of-file argument carries no character to store, so it is answered with success
        // and uses up no capacity.
        if (traits_type::eq_int_type(character, traits_type::eof()))
            return traits_type::not_eof(character);
        if (fLeft == 0)
            return traits_type::eof();
        --fLeft;
        return character;
    }

private:
    size_t fLeft;
};

// Standard output replaced by a limited buffer that throws once it fails.
class ThrowingStandardOutput {
public:
    // fBuffer is declared before fPrevious and is therefore constructed by the time std::cout is
    // pointed at it.
    explicit ThrowingStandardOutput(size_t capacity)
        : fBuffer(capacity), fPrevious(std::cout.rdbuf(&fBuffer)) {
        std::cout.exceptions(std::ios::badbit);
    }
    ~ThrowingStandardOutput() {
        // The earlier buffer goes back while fBuffer still exists, so std::cout is never left with
        // a destroyed buffer, and later output no longer throws.
        std::cout.exceptions(std::ios::goodbit);
        std::cout.clear();
        std::cout.rdbuf(fPrevious);
    }
    ThrowingStandardOutput(const ThrowingStandardOutput&) = delete;
    ThrowingStandardOutput& operator=(const ThrowingStandardOutput&) = delete;

private:
    LimitedBuffer fBuffer;
    std::streambuf* fPrevious;
};

class GeneratorLifecycle : public testing::Test {
protected:
    // The tests that loop over cases also call this directly, to start each case from a fresh
    // record.
    void SetUp() override {
        gSeen = Observations();
        // Anything but the generator's values, to see them replaced and reset.
        PlugKit::nextSampleRate = 96000.0;
        PlugKit::nextBufferSize = 64;
    }

    // SetUp() planted 96000 and 64, so zeros here show that the generator reset the values and did
    // not merely leave them alone.
    void expectCleanEnd() const {
        EXPECT_EQ(gSeen.created, 1);
        EXPECT_EQ(gSeen.destroyed, 1);
        EXPECT_EQ(PlugKit::nextSampleRate, 0.0);
        EXPECT_EQ(PlugKit::nextBufferSize, 0u);
    }

    TtlTest::ScratchDirectory fDirectory;
};

TEST_F(GeneratorLifecycle, CreatesOnePluginAt44100And512ThenResetsTheValues) {
    lv2_generate_ttl("observed");
    EXPECT_EQ(gSeen.sampleRateAtCreation, 44100.0);
    EXPECT_EQ(gSeen.bufferSizeAtCreation, 512u);
    expectCleanEnd();
    EXPECT_TRUE(std::filesystem::is_regular_file("manifest.ttl"));
    EXPECT_TRUE(std::filesystem::is_regular_file("observed.ttl"));
}

// Where the throwing write falls: the first progress text, the second file's
// announcement (after the manifest is complete), its closing " done!".
TEST_F(GeneratorLifecycle, ThrowingStandardOutputReleasesEverythingAndStaysInside) {
    const std::string manifestLine = "Writing manifest.ttl... done!\n";
    const std::string announcement = "Writing observed.ttl...";
    // The capacities come to 0, 30 and 30 + 23 = 53 characters, so the first refused character is
    // the first of all, the W of the second line, or the space before its "done!".
    for (const size_t capacity :
         {size_t{0}, manifestLine.size(), manifestLine.size() + announcement.size()}) {
        SCOPED_TRACE(capacity);
        SetUp();
        std::filesystem::remove("manifest.ttl");
        std::filesystem::remove("observed.ttl");
        testing::internal::CaptureStderr();
        {
            const ThrowingStandardOutput throwing(capacity);
            EXPECT_NO_THROW(lv2_generate_ttl("observed"));
        }
        const std::string errors = testing::internal::GetCapturedStderr();
        // rfind with position 0 can match only at the very start, which makes this a test for the
        // prefix.
        EXPECT_EQ(errors.rfind("lv2_generate_ttl: ", 0), 0u) << errors;
        // The first line break must be the last character, so the message is a single line. Empty
        // text would pass here, with npos on both sides, but it fails the check above.
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
        expectCleanEnd();
        // A file exists once its announcement got through: neither at capacity 0, the manifest
        // alone at 30, both at 53.
        EXPECT_EQ(std::filesystem::exists("manifest.ttl"), capacity > 0);
        EXPECT_EQ(std::filesystem::exists("observed.ttl"), capacity > manifestLine.size());
    }
}

TEST_F(GeneratorLifecycle, ThrowingCreationResetsTheValuesAndWritesNothing) {
    using Failure = Observations::Failure;
    const std::pair<Failure, const char*> cases[] = {
        {Failure::standardException, "lv2_generate_ttl: no plug-in today\n"},
        {Failure::otherException, "lv2_generate_ttl: unknown exception\n"},
    };
    for (const auto& [failure, message] : cases) {
        SCOPED_TRACE(message);
        SetUp();
        gSeen.creationFailure = failure;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(lv2_generate_ttl("observed"));
        const std::string errors = testing::internal::GetCapturedStderr();
        // The plug-in is created before the first progress line, so nothing may have been printed.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(errors, message);
        // expectCleanEnd() does not fit here, as it wants one plug-in created and destroyed.
        EXPECT_EQ(gSeen.created, 0);
        EXPECT_EQ(PlugKit::nextSampleRate, 0.0);
        EXPECT_EQ(PlugKit::nextBufferSize, 0u);
        EXPECT_FALSE(std::filesystem::exists("manifest.ttl"));
    }
}

struct EntryListCase {
    const char* name;
    std::vector<const char*> entries; // without the closing null
    const char* expected;
};

// Entries line up under the first; URIs and URNs go in angle brackets,
// prefixed names (and anything else) stand as they are.
TEST(EntryList, AlignsEntriesAndBracketsUrisAndUrns) {
    // The continuation lines are indented by 4 + 19 + 1 = 24 columns: the margin, the predicate
    // and a space. The last two mixed entries show that the match on "urn:" needs the colon and
    // respects case.
    const EntryListCase cases[] = {
        {"empty", {}, ""},
        {"one prefixed name", {"opts:options"}, "    lv2:requiredFeature opts:options ;\n\n"},
        {"mixed",
         {"urn:x-orvel:feature", "opts:options", "http://example.org/a#b", "urnx:y", "URN:z"},
         "    lv2:requiredFeature <urn:x-orvel:feature> ,\n"
         "                        opts:options ,\n"
         "                        <http://example.org/a#b> ,\n"
         "                        urnx:y ,\n"
         "                        URN:z ;\n\n"},
    };
    for (const EntryListCase& entryCase : cases) {
        SCOPED_TRACE(entryCase.name);
        // The cases are const, so the closing null that ends the list is added to a copy.
        std::vector<const char*> entries = entryCase.entries;
        entries.push_back(nullptr);
        // Text already present shows that the helper appends; an empty list must leave it
        // unchanged.
        PlugKit::String ttl("before\n");
        PlugKit::appendTtlEntryList(ttl, "lv2:requiredFeature", entries.data());
        EXPECT_EQ(std::string(ttl.buffer()), std::string("before\n") + entryCase.expected);
    }
}

} // namespace
