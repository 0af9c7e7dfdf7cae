// SPDX-License-Identifier: BSL-1.0
// One control port per writer rule: number formats, symbols, scale points,
// outputs, triggers, automation, the order of scale-point, unit, comment and
// property lines, and the enabled port away from index 0.
#include "PluginEntry.hpp"
#include "ProbePlugin.hpp"

namespace {

using namespace PlugKit;

// A class, a brand and a label of its own.
constexpr PluginInfo kInfo = {
    "https://probe.example/lv2/control-ports",
    "Port Probe",
    "Probe Brand",
    "Ports",
    "lv2:UtilityPlugin",
    2,
    1,
    false,
};

// Builds the whole probe as data: ProbePlugin takes the result by value, but its text fields are
// plain pointers, so they must point at storage that outlives the plug-in, as these string
// literals do.
TtlProbe::ProbeDescription describe() {
    using TtlProbe::ProbeParameter;
    constexpr uint32_t kAutomatableInteger = kParameterIsAutomatable | kParameterIsInteger;
    // Starts from the empty defaults rather than sparseDescription(), because this probe fills in
    // every text, with a licence that is a URI. audioPortHints stays empty, which counts as 0 for
    // each audio port.
    TtlProbe::ProbeDescription description;
    description.name = "Port Probe";
    description.description = "Probe for the port rules";
    description.maker = "Probe Maker";
    description.homePage = "https://probe.example/home";
    description.license = "https://probe.example/licence";
    // The lower three bytes are zero, so the version left is 0.0.0.
    description.version = 0xAB000000; // only the ignored top byte
    // Values follow the field order of ProbeParameter, so empty strings hold places before a later
    // field, and a row that stops early keeps the defaults: "Reset" gets value 0 and range 0 to 1.
    // A row's position is its index, which puts "Bypass" at 13; keep it off the front. "Steps"
    // pairs the integer hint with fractional numbers (2.7 in -3.9 to 7.5) and has no symbol, while
    // the 3e9 limits of "Offset" lie beyond a 32-bit signed integer. "Activity" shares the
    // designation of "Bypass" but is an output.
    description.parameters = {
        {kAutomatableInteger, "Steps", "", 2.7f, -3.9f, 7.5f},
        {kAutomatableInteger, "Offset", "offset", -0.5f, -3e9f, 3e9f, "", "",
         "Steps of <one> & more"},
        {kParameterIsAutomatable, "Width", "width", 0.25f, 0.0f, 2.5f, "oct", "Wd"},
        {kAutomatableInteger,
         "Mode",
         "mode",
         1.0f,
         0.0f,
         1.0f,
         "",
         "",
         "",
         kParameterDesignationNull,
         {{1.0f, "Only"}},
         true},
        {kAutomatableInteger,
         "Shape",
         "shape",
         2.0f,
         0.0f,
         2.0f,
         "",
         "",
         "",
         kParameterDesignationNull,
         {{0.0f, "Sine"}, {1.0f, "Triangle"}, {2.0f, "Square"}},
         true},
        {kParameterIsAutomatable,
         "Drive",
         "drive",
         0.5f,
         0.0f,
         1.0f,
         "dB",
         "",
         "",
         kParameterDesignationNull,
         {{0.0f, "Clean"}, {1.0f, "Hot"}},
         false},
        {kParameterIsOutput | kParameterIsBoolean | kParameterIsInteger, "Activity", "activity",
         1.0f, 0.0f, 1.0f, "%", "", "", kParameterDesignationBypass},
        {kParameterIsAutomatable | kParameterIsTrigger, "Reset", "reset"},
        {kParameterIsAutomatable | 0x20, "Pulse", "pulse"},
        {kParameterIsLogarithmic, "Cutoff", "cutoff", 1000.0f, 20.0f, 20000.0f, "Hz"},
        {kParameterIsAutomatable, "Tone", "tone", 440.0f, 20.0f, 20000.0f, "Hz", "",
         "Centre of the tone"},
        {kAutomatableInteger | kParameterIsLogarithmic, "Taps", "taps", 8.0f, 1.0f, 64.0f, "taps",
         "", "Number of taps"},
        {kParameterIsAutomatable,
         "Curve",
         "curve",
         0.5f,
         0.0f,
         1.0f,
         "ms",
         "",
         "Shape of the ramp",
         kParameterDesignationNull,
         {{0.0f, "Linear"}, {1.0f, "Steep"}},
         true},
        {kAutomatableInteger | kParameterIsBoolean, "Bypass", "bypass", 0.0f, 0.0f, 1.0f, "", "",
         "", kParameterDesignationBypass},
    };
    return description;
}

} // namespace

PLUGKIT_PLUGIN_ENTRY(kInfo, new TtlProbe::ProbePlugin(describe()))
