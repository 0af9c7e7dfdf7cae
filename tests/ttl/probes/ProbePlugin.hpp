// SPDX-License-Identifier: BSL-1.0
// A plug-in described entirely by data, for the description writer's rules
// that the products never reach. Each probe, in probes/<name>/, gives
// PLUGKIT_PLUGIN_ENTRY its record and a ProbePlugin made from its description.
#pragma once

#include "Plugin.hpp"

#include <vector>

namespace TtlProbe {

struct ProbeScalePoint {
    float value;
    const char* label;
};

struct ProbeParameter {
    uint32_t hints = PlugKit::kParameterIsAutomatable;
    const char* name = "";
    const char* symbol = "";
    float value = 0.0f; // the plug-in's current value
    float minimum = 0.0f;
    float maximum = 1.0f;
    const char* unit = "";
    const char* shortName = "";
    const char* description = "";
    uint32_t designation = PlugKit::kParameterDesignationNull;
    std::vector<ProbeScalePoint> scalePoints = {};
    bool restricted = false;
};

struct ProbeDescription {
    const char* name = "";
    const char* description = "";
    const char* maker = "";
    const char* homePage = "";
    const char* license = "";
    uint32_t version = 0;
    std::vector<uint32_t> audioPortHints = {}; // inputs, then outputs; missing ones are 0
    std::vector<ProbeParameter> parameters = {};
};

// The maker "Probe Maker", the licence text BSL-1.0 and nothing else.
ProbeDescription sparseDescription(const char* name);

class ProbePlugin : public PlugKit::Plugin {
public:
    explicit ProbePlugin(ProbeDescription description);

    const char* getName() const override;
    const char* getLabel() const override;
    const char* getDescription() const override;
    const char* getMaker() const override;
    const char* getHomePage() const override;
    const char* getLicense() const override;
    uint32_t getVersion() const override;
    int64_t getUniqueId() const override;

    void initAudioPort(bool input, uint32_t index, PlugKit::AudioPort& port) override;
    void initParameter(uint32_t index, PlugKit::Parameter& parameter) override;

    float getParameterValue(uint32_t index) const override;
    void setParameterValue(uint32_t index, float value) override;

    void run(const float** inputs, float** outputs, uint32_t frames) override;

private:
    ProbeDescription fDescription;
    std::vector<float> fValues;
};

} // namespace TtlProbe
