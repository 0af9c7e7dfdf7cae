// SPDX-License-Identifier: BSL-1.0
// Activation as a host drives it, observed through the exporter's messages:
// the first run with frames activates on demand, a run of 0 frames does not.
#include "Lv2TestHost.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Lv2TestHost {
namespace {

constexpr uint32_t kFrames = 64;

struct LifecycleCase {
    const char* name;
    // 'A' activate, 'D' deactivate, 'R' run kFrames frames, 'Z' run 0 frames;
    // the instance is cleaned up after the last call.
    const char* calls;
    std::vector<Message> messages;
};

void PrintTo(const LifecycleCase& testCase, std::ostream* stream) {
    *stream << testCase.name << " (" << testCase.calls << ")";
}

const std::vector<LifecycleCase>& lifecycleCases() {
    const Message alreadyActive = failedCheck("! fIsActive", kExporterSource);
    const Message notActive = failedCheck("fIsActive", kExporterSource);
    static const std::vector<LifecycleCase> kCases = {
        {"ActivateRunDeactivate", "ARRD", {}},
        // The exporter owns the activation rules (ExporterTest); one misuse
        // through each of run, activate and deactivate shows each reaches it.
        {"EachEntryPointReachesTheExportersChecks", "RADD", {alreadyActive, notActive}},
        {"ZeroFramesDoNotActivate", "ZAD", {}},
        {"ZeroFramesLeaveItInactive", "ZD", {notActive}},
        // Cleanup of an active instance needs no deactivate.
        {"CleanupWhileActive", "AR", {}},
    };
    return kCases;
}

class Lifecycle : public testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, PrintsExactlyTheFailedActivationChecks) {
    const LifecycleCase& testCase = GetParam();
    StandardHost host;
    auto instance = std::make_unique<Instance>(48000.0, host.features.array());
    ASSERT_TRUE(instance->valid());
    std::vector<float> input(kFrames, 0.25f), lfo(kFrames, 0.0f), output(kFrames);
    instance->connect(0, input.data());
    instance->connect(1, lfo.data());
    instance->connect(2, output.data());

    const std::string printed = stderrOf([&] {
        for (const char* call = testCase.calls; *call != '\0'; ++call) {
            if (*call == 'A')
                instance->activate();
            else if (*call == 'D')
                instance->deactivate();
            else
                instance->run(*call == 'R' ? kFrames : 0);
        }
        instance.reset();
    });
    EXPECT_TRUE(printsExactly(printed, testCase.messages));
}

INSTANTIATE_TEST_SUITE_P(Cases, Lifecycle, testing::ValuesIn(lifecycleCases()),
                         [](const testing::TestParamInfo<LifecycleCase>& info) {
                             return std::string(info.param.name);
                         });

// A library whose plug-in cannot be created still gives an instance, and the
// exporter reports the missing plug-in on every call the binding makes of it:
// the parameter count on connecting a control port, and on every run the
// count before and after the block and, with frames, the block itself.
TEST(Lifecycle, AMissingPluginIsReportedOnEveryCall) {
    StandardHost host;
    std::unique_ptr<Instance> instance;
    stderrOf([&] {
        instance =
            std::make_unique<Instance>(48000.0, host.features.array(), Module::MissingPluginProbe);
    });
    ASSERT_TRUE(instance->valid());
    std::vector<float> input(kFrames, 0.25f), lfo(kFrames, 0.0f), output(kFrames);
    float control = 0.0f;
    const Message noData = failedCheck("fData != nullptr", kExporterSource);
    EXPECT_TRUE(printsExactly(stderrOf([&] {
                                  instance->connect(0, input.data());
                                  instance->connect(1, lfo.data());
                                  instance->connect(2, output.data());
                              }),
                              {}));
    EXPECT_TRUE(printsExactly(stderrOf([&] { instance->connect(3, &control); }), {noData}));
    for (int block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        EXPECT_TRUE(
            printsExactly(stderrOf([&] { instance->run(kFrames); }), {noData, noData, noData}));
        EXPECT_TRUE(printsExactly(stderrOf([&] { instance->run(0); }), {noData, noData}));
    }
}

TEST(Lifecycle, CleanupOfANullHandleDoesNothing) {
    EXPECT_TRUE(printsExactly(stderrOf([] { descriptor().cleanup(nullptr); }), {}));
}

} // namespace
} // namespace Lv2TestHost
