// SPDX-License-Identifier: BSL-1.0
// A plug-in with output parameters, which the phaser has none of, so that a
// host can watch the binding write them back. Its outputs follow its one input
// as it was when the last block was processed, and it counts the parameter
// values it is given.
#include "ParameterProbe.hpp"
#include "PluginEntry.hpp"

namespace {

using namespace PlugKit;

// The level is the only input; the echo with the bypass designation is shown
// to hosts inverted.
enum ProbeParameter : uint32_t { kLevel, kEcho, kBypassEcho, kWrites, kProbeParameterCount };

constexpr float kStartLevel = 0.25f;

class OutputProbePlugin final : public ParameterProbe<kProbeParameterCount> {
public:
    OutputProbePlugin() : ParameterProbe("output-probe", {kStartLevel, 0.0f, 0.0f, 0.0f}) {}

    void initParameter(uint32_t index, Parameter& parameter) override {
        parameter.hints = index == kLevel ? kParameterIsAutomatable : kParameterIsOutput;
        parameter.designation =
            index == kBypassEcho ? kParameterDesignationBypass : kParameterDesignationNull;
    }

private:
    void followInputs(Values& values) override {
        values[kEcho] = values[kLevel];
        values[kBypassEcho] = values[kLevel];
    }
};

} // namespace

constexpr PlugKit::PluginInfo kInfo = {
    "urn:plugkit:test:output-probe", "Output Probe", "", "", "", 2, 1, false,
};

PLUGKIT_PLUGIN_ENTRY(kInfo, new OutputProbePlugin())
