// SPDX-License-Identifier: BSL-1.0
// A single control port, and a version with only its major byte set.
#include "PluginEntry.hpp"
#include "ProbePlugin.hpp"

namespace {

using namespace PlugKit;

constexpr PluginInfo kInfo = {
    "https://probe.example/lv2/single-port", "Single Probe", "", "", "", 2, 1, false,
};

TtlProbe::ProbeDescription describe() {
    TtlProbe::ProbeDescription description = TtlProbe::sparseDescription("Single Probe");
    description.version = 0x010000;
    description.parameters = {{kParameterIsAutomatable, "Gain", "gain", 0.5f}};
    return description;
}

} // namespace

PLUGKIT_PLUGIN_ENTRY(kInfo, new TtlProbe::ProbePlugin(describe()))
