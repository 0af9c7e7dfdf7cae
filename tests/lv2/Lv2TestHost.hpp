// SPDX-License-Identifier: BSL-1.0
// A small LV2 host for the tests: it loads the built plug-in library with
// dlopen, maps URIs through the tests' URID map, hands out real option and
// feature records, and reads back what the library printed on standard error.
#pragma once

#include "HostFeatures.hpp"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace Lv2TestHost {

// Short names for the URIs the tests use most.
constexpr const char* kNominal = LV2_BUF_SIZE__nominalBlockLength;
constexpr const char* kMaximum = LV2_BUF_SIZE__maxBlockLength;
constexpr const char* kSampleRate = LV2_PARAMETERS__sampleRate;
constexpr const char* kInt = LV2_ATOM__Int;
constexpr const char* kFloat = LV2_ATOM__Float;
constexpr const char* kDouble = LV2_ATOM__Double;

// The plug-in libraries the tests load: the phaser, a probe whose output
// parameters the phaser lacks, one whose inputs and outputs alternate, a probe
// that wants the time position (also built to take blocks whole), one whose
// plug-in cannot be created, and the
// two editions of the phaser with its LFO built in.
enum class Module {
    Phaser,
    OutputProbe,
    InterleavedProbe,
    TimeProbe,
    WholeBlockTimeProbe,
    MissingPluginProbe,
    PhaserLfo,
    PhaserLfoStereo
};

// The library's discovery function, from the library loaded once per process.
const LV2_Descriptor* discover(uint32_t index, Module module = Module::Phaser);

// The descriptor for index 0; fails the test when there is none.
const LV2_Descriptor& descriptor(Module module = Module::Phaser);

// The tests' one URID map and the records a host hands the library
// (tests/support).
using TestSupport::FeatureList;
using TestSupport::HostOption;
using TestSupport::mapFeature;
using TestSupport::OptionList;
using TestSupport::optionsFeature;
using TestSupport::StandardHost;
using TestSupport::UridMap;

// One plug-in instance; cleaned up on destruction.
class Instance {
public:
    Instance(double sampleRate, const LV2_Feature* const* features, Module module = Module::Phaser);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool valid() const { return fHandle != nullptr; }
    void connect(uint32_t port, void* data);
    void activate();
    void deactivate();
    void run(uint32_t frames);
    // The options interface; fails the test when the plug-in offers none.
    uint32_t setOptions(const OptionList& options);
    uint32_t getOptions(LV2_Options_Option* options);

private:
    const LV2_Options_Interface& optionsInterface() const;

    const LV2_Descriptor& fDescriptor;
    LV2_Handle fHandle;
};

// A line the plug-in prints on standard error: plain text, or the failed check
// of condition in the framework source file (whose line number is not compared).
struct Message {
    std::string text;
    const char* sourceFile;
};

Message plain(const char* text);
Message failedCheck(const char* condition, const char* sourceFile);

extern const char* const kExporterSource;
extern const char* const kPluginSource;

// Everything action wrote on standard error.
std::string stderrOf(const std::function<void()>& action);

// Succeeds when text holds exactly the expected lines, in order.
testing::AssertionResult printsExactly(const std::string& text,
                                       const std::vector<Message>& expected);

} // namespace Lv2TestHost
