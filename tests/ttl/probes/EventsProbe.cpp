// SPDX-License-Identifier: BSL-1.0
// A plug-in that wants the host's transport: no audio input, one output, the
// atom input for time:Position, and control ports after it.
#include "ProbePlugin.hpp"

namespace PlugKit {

const PluginInfo& getPluginInfo() noexcept {
    static constexpr PluginInfo kInfo = {
        "https://probe.example/lv2/events",
        "Events Probe",
        "",
        "",
        "lv2:OscillatorPlugin",
        0,
        1,
        true,
    };
    return kInfo;
}

Plugin* createPlugin() {
    TtlProbe::ProbeDescription description = TtlProbe::sparseDescription("Events Probe");
    description.parameters = {
        {kParameterIsAutomatable, "Rate", "rate", 0.5f, 0.0f, 2.0f, "Hz"},
        {kParameterIsAutomatable | kParameterIsBoolean, "Sync", "sync", 1.0f}};
    return new TtlProbe::ProbePlugin(description);
}

} // namespace PlugKit
