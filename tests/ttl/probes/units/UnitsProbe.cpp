// SPDX-License-Identifier: BSL-1.0
// One real input per unit text: every text of the units table, then texts
// that only resemble one. Their symbols are left to the writer.
#include "PluginEntry.hpp"
#include "ProbePlugin.hpp"

namespace {

using namespace PlugKit;

constexpr PluginInfo kInfo = {
    "https://probe.example/lv2/units", "Unit Probe", "", "", "", 2, 1, false,
};

TtlProbe::ProbeDescription describe() {
    constexpr const char* kUnits[] = {"db",  "dB", "hz",  "Hz", "khz", "kHz", "mhz",
                                      "mHz", "ms", "s",   "%",  "DB",  "HZ",  "KHz",
                                      "MS",  "S",  "Hz ", "%%", " %",  "pc"};
    TtlProbe::ProbeDescription description = TtlProbe::sparseDescription("Unit Probe");
    for (const char* unit : kUnits)
        description.parameters.push_back(
            {kParameterIsAutomatable, "Value", "", 0.0f, 0.0f, 1.0f, unit});
    return description;
}

} // namespace

PLUGKIT_PLUGIN_ENTRY(kInfo, new TtlProbe::ProbePlugin(describe()))
