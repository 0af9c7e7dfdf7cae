// SPDX-License-Identifier: BSL-1.0
// A plug-in that wants the host's transport: no audio input, one output, the
// atom input for time:Position, and control ports after it.
#include "PluginEntry.hpp"
#include "ProbePlugin.hpp"

namespace {

using namespace PlugKit;

constexpr PluginInfo kInfo = {
    "https://probe.example/lv2/events", "Events Probe", "", "", "lv2:OscillatorPlugin", 0, 1, true,
};

TtlProbe::ProbeDescription describe() {
    TtlProbe::ProbeDescription description = TtlProbe::sparseDescription("Events Probe");
    description.parameters = {
        {kParameterIsAutomatable, "Rate", "rate", 0.5f, 0.0f, 2.0f, "Hz"},
        {kParameterIsAutomatable | kParameterIsBoolean, "Sync", "sync", 1.0f}};
    return description;
}

} // namespace

PLUGKIT_PLUGIN_ENTRY(kInfo, new TtlProbe::ProbePlugin(describe()))
