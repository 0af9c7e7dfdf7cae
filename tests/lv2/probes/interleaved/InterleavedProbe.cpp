// SPDX-License-Identifier: BSL-1.0
// A plug-in whose input and output parameters alternate, one of each with the
// bypass designation, so that a host can check that every control port is
// read or written as its own parameter's kind says. Each output shows another
// parameter's input, crossed over, as it was at the last processed block.
#include "ParameterProbe.hpp"
#include "PluginEntry.hpp"

namespace {

using namespace PlugKit;

enum ProbeParameter : uint32_t {
    kFirst,       // input
    kShowsSecond, // output
    kSecond,      // input, bypass designation
    kShowsFirst,  // output, bypass designation
    kThird,       // input
    kShowsThird,  // output
    kWrites,      // output: the number of values the probe was given
    kProbeParameterCount
};

constexpr bool isOutput(uint32_t index) noexcept {
    return index == kShowsSecond || index == kShowsFirst || index == kShowsThird ||
           index == kWrites;
}

constexpr bool isBypass(uint32_t index) noexcept {
    return index == kSecond || index == kShowsFirst;
}

class InterleavedProbePlugin final : public ParameterProbe<kProbeParameterCount> {
public:
    InterleavedProbePlugin()
        : ParameterProbe("interleaved-probe", {0.125f, 0.0f, 0.25f, 0.0f, 0.375f, 0.0f, 0.0f}) {}

    void initParameter(uint32_t index, Parameter& parameter) override {
        parameter.hints = isOutput(index) ? kParameterIsOutput : kParameterIsAutomatable;
        parameter.designation =
            isBypass(index) ? kParameterDesignationBypass : kParameterDesignationNull;
    }

private:
    void followInputs(Values& values) override {
        values[kShowsSecond] = values[kSecond];
        values[kShowsFirst] = values[kFirst];
        values[kShowsThird] = values[kThird];
    }
};

} // namespace

constexpr PlugKit::PluginInfo kInfo = {
    "urn:plugkit:test:interleaved-probe", "Interleaved Probe", "", "", "", 2, 1, false,
};

PLUGKIT_PLUGIN_ENTRY(kInfo, new InterleavedProbePlugin())
