// SPDX-License-Identifier: BSL-1.0
// The phaser plug-in's metadata, parameter access and creation.
#include "PhaserTestSupport.hpp"

#include "AllocationCounter.hpp"
#include "PhaserSettings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using PhaserPluginTest::createPhaser;

// Checks what a host sees of one plug-in instance: its fixed texts and numbers, parameter access
// with good and bad indices, a change of sample rate, and creation itself. The tests share no
// instance; each builds its own, through createPhaser() except where creation has to fail, and
// stops early if an instance it needs is null. A refused index is recognised by the exact line on
// stderr, audio by comparison with a reference fed the same blocks.
TEST(PhaserPlugin, Metadata) {
    const auto plugin = createPhaser();
    ASSERT_NE(plugin, nullptr);
    EXPECT_STREQ(plugin->getName(), "Orvel phaser Ext");
    EXPECT_STREQ(plugin->getLabel(), "orvel-phaser-ext");
    EXPECT_STREQ(plugin->getDescription(), "A classic analog phaser effect, external LFO input");
    EXPECT_STREQ(plugin->getMaker(), "Nadrel");
    EXPECT_STREQ(plugin->getHomePage(), PhaserSettings::kHomePage);
    EXPECT_NE(std::strlen(plugin->getHomePage()), 0u);
    EXPECT_STREQ(plugin->getLicense(), PhaserSettings::kLicenseUri);
    const std::string licence = plugin->getLicense();
    const std::string spdxPath = "/licenses/BSL-1.0";
    // Asserted before the subtraction below, which is unsigned and would wrap round for a text
    // shorter than the suffix.
    ASSERT_GT(licence.size(), spdxPath.size());
    EXPECT_EQ(licence.substr(licence.size() - spdxPath.size()), spdxPath);
    EXPECT_EQ(plugin->getVersion(), 0x000102u);
    EXPECT_EQ(plugin->getUniqueId(), int64_t{0x74717832});
    EXPECT_EQ(plugin->getSampleRate(), PhaserPluginTest::kSampleRate);
}

TEST(PhaserPlugin, StartsWithTheTableDefaults) {
    const auto plugin = createPhaser();
    ASSERT_NE(plugin, nullptr);
    const float defaults[] = {0.0f, 1.0f, 75.0f, 500.0f, 50.0f};
    for (uint32_t index = 0; index < 5; ++index)
        EXPECT_EQ(plugin->getParameterValue(index), defaults[index]) << "index " << index;
}

TEST(PhaserPlugin, ValuesPassUnclamped) {
    const auto plugin = createPhaser();
    ASSERT_NE(plugin, nullptr);
    const struct {
        uint32_t index;
        // The values lie outside the table's ranges or between the steps of a boolean: index 3
        // allows 10 to 5000 and gets 20000, then 2.5; index 2 ends at 99 and gets 150; indices 0
        // and 1 get fractions.
        float value;
    } cases[] = {{3, 20000.0f}, {2, 150.0f}, {4, -20.0f}, {1, 0.25f}, {0, 0.7f}, {3, 2.5f}};
    for (const auto& written : cases) {
        SCOPED_TRACE(written.index);
        plugin->setParameterValue(written.index, written.value);
        EXPECT_EQ(plugin->getParameterValue(written.index), written.value);
    }
}

TEST(PhaserPlugin, ReadPastTheActiveParametersIsRefused) {
    const auto plugin = createPhaser();
    ASSERT_NE(plugin, nullptr);
    const std::string expectedLine = PhaserPluginTest::indexCheckLine();
    // 5 is the first index past the active parameters and still has a table row, the meter; 7 lies
    // past the table as well.
    for (uint32_t index : {5u, 7u}) {
        SCOPED_TRACE(index);
        // The capture encloses just the one call, so comparing the whole text also shows that the
        // check printed once and nothing else was printed.
        testing::internal::CaptureStderr();
        const float value = plugin->getParameterValue(index);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expectedLine);
        EXPECT_EQ(value, 0.0f);
    }
}

TEST(PhaserPlugin, WritePastTheActiveParametersChangesNothing) {
    const auto plugin = createPhaser();
    ASSERT_NE(plugin, nullptr);
    const std::string expectedLine = PhaserPluginTest::indexCheckLine();
    float before[5];
    for (uint32_t index = 0; index < 5; ++index)
        before[index] = plugin->getParameterValue(index);
    for (uint32_t index : {5u, 7u}) {
        SCOPED_TRACE(index);
        testing::internal::CaptureStderr();
        // 0.3 differs from all five defaults, so a write that landed on an active parameter would
        // show in the loop below.
        plugin->setParameterValue(index, 0.3f);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expectedLine);
        for (uint32_t active = 0; active < 5; ++active)
            EXPECT_EQ(plugin->getParameterValue(active), before[active]) << "index " << active;
    }
}

// The new rate reaches the DSP, and its signal state starts over.
TEST(PhaserPlugin, SampleRateChangeReinitialisesTheDsp) {
    const auto plugin = createPhaser();
    ASSERT_NE(plugin, nullptr);
    plugin->activate();
    PhaserPluginTest::Stimulus stimulus;
    // Noise moves the signal state away from its starting point; without it, a rate change that
    // kept the old state could still match the fresh reference.
    for (int block = 0; block < 8; ++block) {
        stimulus.nextNoise();
        PhaserPluginTest::runBlock(*plugin, stimulus);
    }
    plugin->sampleRateChanged(96000.0);
    TestSupport::PluginDrivenPhaser reference(96000.0);
    for (int block = 0; block < 4; ++block) {
        SCOPED_TRACE(block);
        // The stimulus moves on once per pass and runBlock() does not advance it, so plug-in and
        // reference get the same block. The outputs must then match exactly, sample for sample.
        stimulus.nextNoise();
        const std::vector<float> output = PhaserPluginTest::runBlock(*plugin, stimulus);
        EXPECT_EQ(output, PhaserPluginTest::runBlock(reference, stimulus));
    }
}

TEST(PhaserPlugin, RealTimeOperationsAllocateNothing) {
    const auto plugin = createPhaser();
    ASSERT_NE(plugin, nullptr);
    PhaserPluginTest::Stimulus stimulus;
    stimulus.nextNoise();
    std::vector<float> output(PhaserPluginTest::kBlockSize);
    float* outputs[] = {output.data()};
    size_t allocations = 0;
    size_t releases = 0;
    {
        // Plug-in, stimulus and output buffer exist before counting starts. The counts are copied
        // out while the counter lives and checked after its scope, which keeps the assertions' own
        // allocations out of them.
        const TestSupport::AllocationCounter counter;
        plugin->activate();
        plugin->run(stimulus.inputs(), outputs, PhaserPluginTest::kBlockSize); // processed
        // Index 0 is the bypass; with it at 1, the second run covers the copying path.
        plugin->setParameterValue(0, 1.0f);
        static_cast<void>(plugin->getParameterValue(0));
        plugin->activate();
        plugin->run(stimulus.inputs(), outputs, PhaserPluginTest::kBlockSize); // copied
        allocations = counter.allocations();
        releases = counter.releases();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(releases, 0u);
}

TEST(PhaserPlugin, ExhaustedHeapYieldsNoPlugin) {
    if (!TestSupport::canFailAllocations())
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail";
    // createPhaser() expects a plug-in and reports a failure on null, so its steps are repeated
    // here by hand.
    PlugKit::nextBufferSize = PhaserPluginTest::kBlockSize;
    PlugKit::nextSampleRate = PhaserPluginTest::kSampleRate;
    PlugKit::Plugin* plugin = nullptr;
    {
        // Just the creation runs with failing allocations; the scope ends before the assertion,
        // which may need the heap itself.
        const TestSupport::FailingAllocations failing;
        plugin = PlugKit::createPlugin();
    }
    PlugKit::nextBufferSize = 0;
    PlugKit::nextSampleRate = 0.0;
    EXPECT_EQ(plugin, nullptr);
    // Does nothing for the expected null, and frees the instance if the expectation above failed,
    // since EXPECT_EQ does not leave the test.
    delete plugin;
}

} // namespace
