// SPDX-License-Identifier: BSL-1.0
// A single control port, and a version with only its major byte set.
#include "ProbePlugin.hpp"

namespace PlugKit {

const PluginInfo& getPluginInfo() noexcept {
    static constexpr PluginInfo kInfo = {
        "https://probe.example/lv2/single-port", "Single Probe", "", "", "", 2, 1, false,
    };
    return kInfo;
}

Plugin* createPlugin() {
    TtlProbe::ProbeDescription description = TtlProbe::sparseDescription("Single Probe");
    description.version = 0x010000;
    description.parameters = {{kParameterIsAutomatable, "Gain", "gain", 0.5f}};
    return new TtlProbe::ProbePlugin(description);
}

} // namespace PlugKit
