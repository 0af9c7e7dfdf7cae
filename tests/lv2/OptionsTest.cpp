// SPDX-License-Identifier: BSL-1.0
// The options interface: get supports nothing, set applies the three known
// options with their type checks and always succeeds. Stored values are seen
// through the exporter's warnings and, for the sample rate, through the audio.
#include "AudioRig.hpp"
#include "Lv2TestHost.hpp"
#include "PluginDrivenPhaser.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>

namespace Lv2TestHost {
namespace {

// Three starting points for the buffer length, because what an instance was given at start decides
// how a later maximum is treated. After a nominal length, a later maximum is passed over without
// even a type check. After only a maximum, or neither length, a later maximum is applied. A later
// nominal length counts in either case.
const std::vector<HostOption> kNominalInstance = {{kNominal, kInt, 256}};
const std::vector<HostOption> kMaximumInstance = {{kMaximum, kInt, 4096}};
const std::vector<HostOption> kFallbackInstance = {};

// One call to setOptions on a fresh instance, with the complete output it must print.
struct SetCase {
    const char* name;
    // Points at one of the namespace-scope lists above, so copies of a case share it. The test
    // dereferences it unchecked, so it must not be null.
    const std::vector<HostOption>* instantiatedWith;
    std::vector<HostOption> set;
    // Expected messages in the order of the options that cause them; an empty list means that
    // nothing may be printed.
    std::vector<Message> messages;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of SetCase.
// Without it, failures would show the struct as raw bytes.
void PrintTo(const SetCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

const std::vector<SetCase>& setCases() {
    // The first argument is the text of the failed check, so rewording that condition in the
    // exporter means changing it here too.
    const Message tooSmall = failedCheck("bufferSize >= 2", kExporterSource);
    const Message notPositive = failedCheck("sampleRate > 0.0", kExporterSource);
    const Message wrongNominal = plain("Host changed nominalBlockLength but with wrong value type");
    const Message wrongMaximum = plain("Host changed maxBlockLength but with wrong value type");
    const Message wrongRate = plain("Host changed sampleRate but with wrong value type");
    // A value reveals itself only by being rejected, hence the lengths of 0 and 1, which fail the
    // minimum of 2. In EveryProblemInListOrder the float maximum is reported as a wrong type, the
    // nominal length of 1 then fails the size check, and the double rate is reported last: one bad
    // option does not stop those after it.
    static const std::vector<SetCase> kCases = {
        {"EmptyList", &kNominalInstance, {}, {}},
        {"NominalTwice", &kNominalInstance, {{kNominal, kInt, 1024}, {kNominal, kInt, 1024}}, {}},
        {"NominalOfOne", &kNominalInstance, {{kNominal, kInt, 1}}, {tooSmall}},
        {"NominalWithoutNominalAtStart", &kMaximumInstance, {{kNominal, kInt, 0}}, {tooSmall}},
        {"NominalOfWrongType", &kNominalInstance, {{kNominal, kFloat, 1024}}, {wrongNominal}},
        {"MaximumPassedOverAfterNominal",
         &kNominalInstance,
         {{kMaximum, kInt, 4096}, {kMaximum, kInt, 1}, {kMaximum, kFloat, 4096}},
         {}},
        {"MaximumWithoutNominal", &kMaximumInstance, {{kMaximum, kInt, 1}}, {tooSmall}},
        {"MaximumAfterFallback", &kFallbackInstance, {{kMaximum, kInt, 0}}, {tooSmall}},
        {"MaximumOfWrongType", &kMaximumInstance, {{kMaximum, kFloat, 4096}}, {wrongMaximum}},
        {"SampleRateAsFloat", &kNominalInstance, {{kSampleRate, kFloat, 44100}}, {}},
        // The exporter owns the rate's check (ExporterTest); this shows the
        // binding hands a float rate on to it.
        {"SampleRateZero", &kNominalInstance, {{kSampleRate, kFloat, 0}}, {notPositive}},
        {"SampleRateAsDouble", &kNominalInstance, {{kSampleRate, kDouble, 44100}}, {wrongRate}},
        {"SampleRateAsInt", &kNominalInstance, {{kSampleRate, kInt, 44100}}, {wrongRate}},
        {"WrongNominalThenSampleRate",
         &kNominalInstance,
         {{kNominal, kFloat, 256}, {kSampleRate, kFloat, 0}},
         {wrongNominal, notPositive}},
        {"EveryProblemInListOrder",
         &kMaximumInstance,
         {{kMaximum, kFloat, 4096}, {kNominal, kInt, 1}, {kSampleRate, kDouble, 44100}},
         {wrongMaximum, tooSmall, wrongRate}},
        {"OtherKeysIgnored",
         &kNominalInstance,
         {{LV2_BUF_SIZE__minBlockLength, kInt, 1}, {LV2_BUF_SIZE__sequenceSize, kFloat, 0}},
         {}},
    };
    return kCases;
}

class SetOptions : public testing::TestWithParam<SetCase> {};

TEST_P(SetOptions, AppliesKnownOptionsAndAlwaysSucceeds) {
    const SetCase& testCase = GetParam();
    // Declared before the instance and so destroyed after it, which keeps the features alive for
    // as long as the instance exists.
    StandardHost host(*testCase.instantiatedWith);
    // Held by pointer because construction happens inside the capturing lambda while the instance
    // must outlive it.
    std::unique_ptr<Instance> instance;
    // Instantiation messages are another test's business.
    stderrOf([&] { instance = std::make_unique<Instance>(48000.0, host.features.array()); });
    ASSERT_TRUE(instance->valid());
    const OptionList options(host.map, testCase.set);

    // Starts as something other than LV2_OPTIONS_SUCCESS, which is 0, so success has to come from
    // the call.
    uint32_t status = 1;
    const std::string printed = stderrOf([&] { status = instance->setOptions(options); });
    EXPECT_EQ(status, static_cast<uint32_t>(LV2_OPTIONS_SUCCESS));
    EXPECT_TRUE(printsExactly(printed, testCase.messages));
}

// The prefix becomes part of the full name, as in
// Cases/SetOptions.AppliesKnownOptionsAndAlwaysSucceeds/EmptyList, which keeps these apart from
// the plain SetOptions test below.
INSTANTIATE_TEST_SUITE_P(Cases, SetOptions, testing::ValuesIn(setCases()),
                         [](const testing::TestParamInfo<SetCase>& info) {
                             // GoogleTest requires names that are unique and made of letters,
                             // digits and underscores, so a new case needs such a name.
                             return std::string(info.param.name);
                         });

TEST(GetOptions, SupportsNothingAndWritesNothing) {
    StandardHost host;
    Instance instance(48000.0, host.features.array());
    ASSERT_TRUE(instance.valid());
    // The closing 0 is the key of the entry that ends an LV2 option list.
    const LV2_URID keys[] = {host.map.map(kNominal), host.map.map(kMaximum),
                             host.map.map(kSampleRate), 0};
    for (size_t asked = 0; asked < std::size(keys); ++asked) {
        SCOPED_TRACE(asked);
        // Requests for three keys, then two, one and none.
        std::vector<LV2_Options_Option> request;
        // Starting at asked drops keys from the front and keeps the terminator: with asked 3 the
        // request is the terminator alone, and still gets the unknown status.
        for (size_t i = asked; i < std::size(keys); ++i)
            request.push_back({LV2_OPTIONS_INSTANCE, 0, keys[i], 0, 0, nullptr});
        const std::vector<LV2_Options_Option> before = request;
        EXPECT_EQ(instance.getOptions(request.data()),
                  static_cast<uint32_t>(LV2_OPTIONS_ERR_UNKNOWN));
        // Comparing whole entries also covers size, type and value, the fields in which an answer
        // would be returned.
        EXPECT_EQ(
            std::memcmp(request.data(), before.data(), sizeof(LV2_Options_Option) * before.size()),
            0);
    }
}

// The new rate is stored only: the DSP keeps the rate it was created with.
TEST(SetOptions, SampleRateChangeLeavesTheAudioAsItWas) {
    constexpr uint32_t kBlock = 256;
    constexpr uint32_t kBlocks = 16;
    const std::vector<float> input = noise(kBlock * kBlocks);
    const std::vector<float> lfo = lfoRamp(kBlock * kBlocks, 2.7 / 48000.0);
    StandardHost host;
    Instance instance(48000.0, host.features.array());
    ASSERT_TRUE(instance.valid());
    AudioRig rig(instance, Placement::Separate, kBlock);
    const OptionList newRate(host.map, {{kSampleRate, kFloat, 44100}});
    TestSupport::PluginDrivenPhaser expected(48000.0);
    TestSupport::PluginDrivenPhaser toldOfTheRate(48000.0);
    // rendered starts empty because runBlock appends to it; the other two are sized up front
    // because run writes through a pointer.
    std::vector<float> rendered, expectedOutput(input.size()), toldOutput(input.size());

    instance.activate();
    expected.activate();
    toldOfTheRate.activate();
    for (uint32_t block = 0; block < kBlocks; ++block) {
        const uint32_t at = block * kBlock;
        // Block 8 of 16: frames 0 to 2047 come before the change and 2048 to 4095 after it, with
        // the instance active throughout.
        if (block == kBlocks / 2) {
            EXPECT_TRUE(printsExactly(stderrOf([&] { instance.setOptions(newRate); }), {}));
            toldOfTheRate.reinitialise(44100.0);
        }
        rig.runBlock(&input[at], &lfo[at], kBlock, rendered);
        expected.run(&input[at], &lfo[at], &expectedOutput[at], kBlock);
        toldOfTheRate.run(&input[at], &lfo[at], &toldOutput[at], kBlock);
    }
    instance.deactivate();

    EXPECT_TRUE(sameSamples(rendered, expectedOutput));
    // Shows that acting on the new rate would be audible; otherwise the comparison above could
    // pass whatever the plug-in did.
    EXPECT_FALSE(sameSamples(toldOutput, expectedOutput));
}

} // namespace
} // namespace Lv2TestHost
