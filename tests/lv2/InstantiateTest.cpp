// SPDX-License-Identifier: BSL-1.0
// Feature and block-length negotiation at instantiation, observed through
// what the plug-in prints, the URIs it looks up and how it later treats a
// changed maximum block length (ignored only when a nominal length was used).
#include "AllocationCounter.hpp"
#include "Lv2TestHost.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Lv2TestHost {
namespace {

// Drives instantiate from a table whose rows pair a feature set and option records with the
// messages, URI look-ups and outcome they must give. OfferedFeatures turns a row into a feature
// array, the parameterized test instantiates with it, and a later options call shows which kind of
// block length was taken. The map's log ties these steps together: it is cleared once the offer is
// built and read before the probe is made. A separate test covers instantiation while allocations
// fail.
const char* const kOptionsMissing = "Options feature missing, cannot continue!";
const char* const kNoBlockLength =
    "Host does not provide nominalBlockLength or maxBlockLength options";

// NullArray passes no array at all, while Empty passes one that holds no features; both must end
// in the same message.
enum class Features {
    NullArray,
    Empty,
    MapOnly,
    OptionsOnly,
    Both,
    BothAmongOthers,
    LaterReplaceEarlier,
};

struct InstantiateCase {
    const char* name;
    Features features;
    // Order matters: a nominal length ends the walk, so a maximum listed after it is not looked
    // at.
    std::vector<HostOption> options;
    double sampleRate;
    std::vector<Message> messages;
    bool created;
    // True even when the nominal value was unusable: a nominal of 0 draws the missing-length
    // message but still counts as nominal. A nominal of the wrong type does not count.
    bool usingNominal;
    std::vector<std::string> mapped; // looked up during instantiate, in order
};

void PrintTo(const InstantiateCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

// The mapped lists follow the walk over the options. Each record is compared with kNominal, then
// with kMaximum if that did not match, and a match looks up kInt to check the value's type. The
// closing kFloat, kInt pair comes after the walk, even when there are no records. So MaximumOnly
// gives kNominal, kMaximum, kInt, then kFloat, kInt, while an unrelated option adds just kNominal,
// kMaximum.
const std::vector<InstantiateCase>& instantiateCases() {
    static const std::vector<InstantiateCase> kCases = {
        {"NullFeatureArray",
         Features::NullArray,
         {},
         48000.0,
         {plain(kOptionsMissing)},
         false,
         false,
         {}},
        {"EmptyFeatureArray",
         Features::Empty,
         {},
         48000.0,
         {plain(kOptionsMissing)},
         false,
         false,
         {}},
        {"OnlyUridMap", Features::MapOnly, {}, 48000.0, {plain(kOptionsMissing)}, false, false, {}},
        {"OnlyOptions",
         Features::OptionsOnly,
         {{kNominal, kInt, 256}},
         48000.0,
         {plain("URID Map feature missing, cannot continue!")},
         false,
         false,
         {}},
        {"NoOptionRecords",
         Features::Both,
         {},
         48000.0,
         {plain(kNoBlockLength)},
         true,
         false,
         {kFloat, kInt}},
        {"MaximumOnly",
         Features::Both,
         {{kMaximum, kInt, 4096}},
         48000.0,
         {},
         true,
         false,
         {kNominal, kMaximum, kInt, kFloat, kInt}},
        {"NominalAfterMaximumOverridesIt",
         Features::Both,
         {{kMaximum, kInt, 4096}, {kNominal, kInt, 256}},
         48000.0,
         {},
         true,
         true,
         {kNominal, kMaximum, kInt, kNominal, kInt, kFloat, kInt}},
        {"NominalEndsTheWalk",
         Features::Both,
         {{kNominal, kInt, 256}, {kMaximum, kInt, 4096}},
         48000.0,
         {},
         true,
         true,
         {kNominal, kInt, kFloat, kInt}},
        {"WrongNominalTypeKeepsTheMaximum",
         Features::Both,
         {{kMaximum, kInt, 4096}, {kNominal, kFloat, 256}},
         48000.0,
         {plain("Host provides nominalBlockLength but has wrong value type")},
         true,
         false,
         {kNominal, kMaximum, kInt, kNominal, kInt, kFloat, kInt}},
        {"WrongNominalTypeStopsTheWalk",
         Features::Both,
         {{kNominal, kFloat, 256}, {kMaximum, kInt, 4096}},
         48000.0,
         {plain("Host provides nominalBlockLength but has wrong value type"),
          plain(kNoBlockLength)},
         true,
         false,
         {kNominal, kInt, kFloat, kInt}},
        {"NominalZeroFallsBackButCountsAsNominal",
         Features::Both,
         {{kNominal, kInt, 0}},
         48000.0,
         {plain(kNoBlockLength)},
         true,
         true,
         {kNominal, kInt, kFloat, kInt}},
        {"WrongMaximumTypeIsSkipped",
         Features::Both,
         {{kMaximum, kFloat, 4096}, {kMaximum, LV2_ATOM__Long, 4096}},
         48000.0,
         {plain("Host provides maxBlockLength but has wrong value type"),
          plain("Host provides maxBlockLength but has wrong value type"), plain(kNoBlockLength)},
         true,
         false,
         {kNominal, kMaximum, kInt, kNominal, kMaximum, kInt, kFloat, kInt}},
        {"OtherOptionsAreIgnored",
         Features::Both,
         {{LV2_PARAMETERS__sampleRate, kFloat, 48000}, {kMaximum, kInt, 1024}},
         48000.0,
         {},
         true,
         false,
         {kNominal, kMaximum, kNominal, kMaximum, kInt, kFloat, kInt}},
        {"OtherFeaturesAreIgnored",
         Features::BothAmongOthers,
         {{kNominal, kInt, 256}},
         48000.0,
         {},
         true,
         true,
         {kNominal, kInt, kFloat, kInt}},
        {"LaterFeaturesReplaceEarlierOnes",
         Features::LaterReplaceEarlier,
         {{kNominal, kInt, 256}},
         48000.0,
         {},
         true,
         true,
         {kNominal, kInt, kFloat, kInt}},
        // The rate is passed on unchecked; the plug-in reports it.
        {"ZeroSampleRate",
         Features::Both,
         {{kNominal, kInt, 256}},
         0.0,
         {failedCheck("d_isNotZero(sampleRate)", kPluginSource)},
         true,
         true,
         {kNominal, kInt, kFloat, kInt}},
    };
    return kCases;
}

// What the host offers. The decoys come first where later features must win:
// their options would print a message, their map must never be called.
struct OfferedFeatures {
    // Only NullArray yields a null pointer. The decoys are built for every kind, but only
    // LaterReplaceEarlier offers them.
    OfferedFeatures(Features kind, const std::vector<HostOption>& givenOptions)
        : options(map, givenOptions), decoyOptions(map, {{kNominal, kFloat, 256}}),
          list(listFor(kind)), array(kind == Features::NullArray ? nullptr : list.array()) {}

    // Runs while list is being initialized, so it may use only the members declared before list.
    FeatureList listFor(Features kind) {
        switch (kind) {
        case Features::NullArray:
        case Features::Empty:
            return {};
        case Features::MapOnly:
            return {mapFeature(map)};
        case Features::OptionsOnly:
            return {optionsFeature(options)};
        case Features::Both:
            // The options come before the map here, so the plug-in has to find both features
            // before it can look up the option URIs.
            return {optionsFeature(options), mapFeature(map)};
        case Features::BothAmongOthers:
            // The last URI begins with the whole Options URI, so a comparison by prefix would take
            // it and its null data for the real feature.
            return {{LV2_CORE__hardRTCapable, nullptr},
                    mapFeature(map),
                    {LV2_URID__unmap, nullptr},
                    optionsFeature(options),
                    {LV2_OPTIONS__options "#not", nullptr}};
        // A plug-in that kept the first match would print the wrong-type message for the decoy
        // options and leave look-ups in decoyMap.
        case Features::LaterReplaceEarlier:
            return {optionsFeature(decoyOptions), mapFeature(decoyMap), optionsFeature(options),
                    mapFeature(map)};
        }
        return {};
    }

    // Members are constructed in this order: the maps before the option lists that take them, and
    // list before array, which is obtained from it. Moving one means checking the constructor.
    UridMap map;
    UridMap decoyMap;
    OptionList options;
    OptionList decoyOptions;
    FeatureList list;
    const LV2_Feature* const* array;
};

class Instantiation : public testing::TestWithParam<InstantiateCase> {};

TEST_P(Instantiation, NegotiatesFeaturesAndBlockLength) {
    const InstantiateCase& testCase = GetParam();
    OfferedFeatures offered(testCase.features, testCase.options);
    // Drops whatever building the option lists looked up, so that the log holds the look-ups of
    // instantiate alone.
    offered.map.clearLog();

    std::unique_ptr<Instance> instance;
    const std::string printed = stderrOf(
        [&] { instance = std::make_unique<Instance>(testCase.sampleRate, offered.array); });

    EXPECT_TRUE(printsExactly(printed, testCase.messages));
    // This stops the test on a mismatch, so the code below can rely on an instance when the case
    // promises one.
    ASSERT_EQ(instance->valid(), testCase.created);
    EXPECT_EQ(offered.map.loggedUris(), testCase.mapped);
    // Both option lists were built with map, so an entry here could only come from instantiate
    // using the decoy.
    EXPECT_TRUE(offered.decoyMap.loggedUris().empty());
    if (!testCase.created)
        return;

    // A maximum of 1 is stored, with the exporter's warning, only when the
    // block length did not come from a nominal option.
    const OptionList probe(offered.map, {{kMaximum, kInt, 1}});
    // A length of 1 fails bufferSize >= 2, so storing it prints and ignoring it stays silent.
    // MaximumOnly therefore expects the warning, and NominalZeroFallsBackButCountsAsNominal
    // expects nothing.
    std::vector<Message> probeMessages;
    if (!testCase.usingNominal)
        probeMessages.push_back(failedCheck("bufferSize >= 2", kExporterSource));
    EXPECT_TRUE(printsExactly(stderrOf([&] { instance->setOptions(probe); }), probeMessages));
    // Destroying the instance inside the capture checks that cleanup prints nothing either.
    EXPECT_TRUE(printsExactly(stderrOf([&] { instance.reset(); }), {}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Instantiation, testing::ValuesIn(instantiateCases()),
                         [](const testing::TestParamInfo<InstantiateCase>& info) {
                             // GoogleTest takes letters, digits and underscores here and needs
                             // each name to be unique within the suite, which binds the names in
                             // the table.
                             return std::string(info.param.name);
                         });

// Memory for the instance cannot be had: no instance, nothing escapes.
TEST(Instantiation, ExhaustedHeapGivesNoInstance) {
    if (!TestSupport::canFailAllocations())
        GTEST_SKIP() << "this allocator cannot be made to fail";
    StandardHost host;
    // Known before the heap runs dry, so looking them up needs no memory.
    host.map.map(kFloat);
    host.map.map(kInt);
    // The descriptor is called directly, because creating an Instance with make_unique would
    // itself need memory while allocations fail.
    const LV2_Descriptor& plugin = descriptor();
    LV2_Handle handle = nullptr;
    const std::string printed = stderrOf([&] {
        // The guard ends with the lambda, so allocations work again before the captured text and
        // the expectations need them.
        const TestSupport::FailingAllocations failing;
        handle = plugin.instantiate(&plugin, 48000.0, "", host.features.array());
    });
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(printsExactly(printed, {}));
    // The expectation above does not end the test, so an instance that was created after all is
    // still released.
    if (handle != nullptr)
        plugin.cleanup(handle);
}

} // namespace
} // namespace Lv2TestHost
