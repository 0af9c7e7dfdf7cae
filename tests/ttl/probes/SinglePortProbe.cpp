// SPDX-License-Identifier: BSL-1.0
// A single control port, and a version with only its major byte set.
#include "ProbePlugin.hpp"

namespace PlugKit {

Plugin* createPlugin() {
    TtlProbe::ProbeDescription description = TtlProbe::sparseDescription("Single Probe");
    description.version = 0x010000;
    description.parameters = {{kParameterIsAutomatable, "Gain", "gain", 0.5f}};
    return new TtlProbe::ProbePlugin(description);
}

} // namespace PlugKit
