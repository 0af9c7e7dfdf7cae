// SPDX-License-Identifier: BSL-1.0
// A plug-in with output parameters, which the phaser has none of, so that a
// host can watch the binding write them back. Its outputs follow its one input
// as it was when the last block was processed, and it counts the parameter
// values it is given.
#include "Plugin.hpp"

#include <cstring>
#include <new>

namespace {

using namespace PlugKit;

// The level is the only input; the echo with the bypass designation is shown
// to hosts inverted.
enum ProbeParameter : uint32_t { kLevel, kEcho, kBypassEcho, kWrites, kProbeParameterCount };

constexpr float kStartLevel = 0.25f;

class OutputProbePlugin final : public Plugin {
public:
    OutputProbePlugin() : Plugin(kProbeParameterCount, 0, 0) {}

    const char* getLabel() const override { return "output-probe"; }
    const char* getMaker() const override { return "Probe Maker"; }
    const char* getLicense() const override { return "BSL-1.0"; }
    uint32_t getVersion() const override { return 0; }
    int64_t getUniqueId() const override { return 0; }

    void initParameter(uint32_t index, Parameter& parameter) override {
        parameter.hints = index == kLevel ? kParameterIsAutomatable : kParameterIsOutput;
        parameter.designation =
            index == kBypassEcho ? kParameterDesignationBypass : kParameterDesignationNull;
    }

    float getParameterValue(uint32_t index) const override { return fValues[index]; }

    // Output parameters too, so that a value forwarded from an output port shows.
    void setParameterValue(uint32_t index, float value) override {
        fValues[index] = value;
        fValues[kWrites] += 1.0f;
    }

    void run(const float** inputs, float** outputs, uint32_t frames) override {
        std::memmove(outputs[0], inputs[0], sizeof(float) * frames);
        fValues[kEcho] = fValues[kLevel];
        fValues[kBypassEcho] = fValues[kLevel];
    }

private:
    float fValues[kProbeParameterCount] = {kStartLevel, 0.0f, 0.0f, 0.0f};
};

} // namespace

const PlugKit::PluginInfo& PlugKit::getPluginInfo() noexcept {
    static constexpr PluginInfo kInfo = {
        "urn:plugkit:test:output-probe", "Output Probe", "", "", "", 2, 1, false,
    };
    return kInfo;
}

PlugKit::Plugin* PlugKit::createPlugin() {
    return new (std::nothrow) OutputProbePlugin();
}
