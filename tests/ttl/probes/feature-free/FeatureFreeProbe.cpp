// SPDX-License-Identifier: BSL-1.0
// A plug-in that needs nothing of the host, with a stereo input and output,
// an optional event input, a bypass switch, a control in degrees and two
// factory presets.
#include "PluginEntry.hpp"
#include "ProbePlugin.hpp"

namespace {

constexpr float kSlow[] = {1.0f, 30.0f};
constexpr float kFast[] = {1.0f, 270.5f};
constexpr PlugKit::PluginPreset kPresets[] = {{"Slow turn", "slow", kSlow},
                                              {"Fast turn", "fast", kFast}};
constexpr PlugKit::PluginPresets kPresetList = {kPresets, 2};

} // namespace

namespace {

using namespace PlugKit;

constexpr PluginInfo kInfo = {
    "https://probe.example/lv2/feature-free",
    "Feature-free Probe",
    "",
    "",
    "",
    2,
    2,
    true,
    false,
    true,
    &kPresetList,
    true,
};

TtlProbe::ProbeDescription describe() {
    TtlProbe::ProbeDescription description = TtlProbe::sparseDescription("Feature-free Probe");
    TtlProbe::ProbeParameter bypass;
    bypass.hints = kParameterIsAutomatable | kParameterIsBoolean | kParameterIsInteger;
    bypass.designation = kParameterDesignationBypass;
    description.parameters = {
        bypass, {kParameterIsAutomatable, "Angle", "angle", 90.0f, 0.0f, 360.0f, "°"}};
    return description;
}

} // namespace

PLUGKIT_PLUGIN_ENTRY(kInfo, new TtlProbe::ProbePlugin(describe()))
