// SPDX-License-Identifier: BSL-1.0
#include "Controls.hpp"

#include "RenderError.hpp"

#include <algorithm>
#include <cmath>

namespace OrvelRender {

namespace {

using OrvelHost::PortInfo;
using OrvelHost::PortKind;
using OrvelHost::PresetInfo;

// Limits are inclusive. A toggled port takes just its two end values, so 0.5 is refused on a 0 to
// 1 switch although it lies between them.
bool accepts(const PortInfo& port, float value) {
    if (port.toggled) {
        return value == port.minimum || value == port.maximum;
    }
    // For an integer port 3.0 passes and 2.5 does not; other ports skip this test.
    const bool whole = !port.integer || value == std::floor(value);
    return whole && value >= port.minimum && value <= port.maximum;
}

// Stands in for the preset's values when there is no preset, so the loop in controlValues runs
// zero times instead of following a null pointer.
const std::vector<std::pair<std::string, float>> kNoValues;

// Matches control inputs only, so the symbol of an audio port or an output counts as unknown.
// Returns ports.end() when nothing matches; callers test for it before dereferencing.
std::vector<PortInfo>::const_iterator findControl(const std::vector<PortInfo>& ports,
                                                  const std::string& symbol) {
    return std::find_if(ports.begin(), ports.end(), [&](const PortInfo& port) {
        return port.kind == PortKind::ControlInput && port.symbol == symbol;
    });
}

std::string controlList(const std::vector<PortInfo>& ports) {
    std::string list;
    for (const PortInfo& port : ports) {
        if (port.kind == PortKind::ControlInput) {
            list += (list.empty() ? "" : ", ") + port.symbol + " (" + describeRange(port) + ")";
        }
    }
    return list;
}

} // namespace

// Tests toggled before integer, in the same order as accepts, so the wording matches the rule
// applied.
std::string describeRange(const PortInfo& port) {
    if (port.toggled) {
        return numberText(port.minimum) + " or " + numberText(port.maximum);
    }
    return std::string(port.integer ? "a whole number" : "a number") + " from " +
           numberText(port.minimum) + " to " + numberText(port.maximum);
}

std::vector<float> controlValues(const std::vector<PortInfo>& ports, const PresetInfo* preset,
                                 const std::vector<ControlSetting>& requests) {
    // Indexed by PortInfo::index, not by position in ports, so each index must be below
    // ports.size(). Ports that are not controls have a slot too.
    std::vector<float> values(ports.size(), 0.0f);
    for (const PortInfo& port : ports) {
        values[port.index] = port.defaultValue;
    }
    // The bundle's own values, as a host loads them: a symbol the plug-in
    // does not have is passed over.
    for (const auto& [symbol, value] : preset != nullptr ? preset->values : kNoValues) {
        const auto port = findControl(ports, symbol);
        if (port != ports.end()) {
            values[port->index] = value;
        }
    }
    // Comes after the preset so that a request overrides it. A repeated symbol overwrites its
    // slot: "--set rate=1 --set rate=2" leaves 2, though both values must be acceptable.
    for (const ControlSetting& request : requests) {
        const auto port = findControl(ports, request.symbol);
        if (port == ports.end()) {
            throw UsageError("unknown control '" + request.symbol +
                             "'; the controls are: " + controlList(ports));
        }
        if (!accepts(*port, request.value)) {
            throw UsageError("control '" + request.symbol + "' takes " + describeRange(*port) +
                             ", got " + numberText(request.value));
        }
        values[port->index] = request.value;
    }
    return values;
}

std::string controlTable(const std::vector<PortInfo>& ports) {
    std::string table;
    for (const PortInfo& port : ports) {
        if (port.kind != PortKind::ControlInput) {
            continue;
        }
        std::string symbol = port.symbol;
        // Fills the column to 22 characters, or adds two spaces to a longer symbol so that it does
        // not run into the range.
        symbol.resize(std::max<size_t>(symbol.size() + 2, 22), ' ');
        std::string range = describeRange(port);
        range.resize(std::max<size_t>(range.size() + 2, 34), ' ');
        table += symbol + range + "default " + numberText(port.defaultValue) + "\n";
    }
    return table;
}

// The result refers into presets, so the caller must keep that vector alive and unchanged while
// using it. Labels must match exactly; of two equal ones the first is returned.
const PresetInfo& findPreset(const std::vector<PresetInfo>& presets, const std::string& label,
                             const std::string& uri) {
    const auto preset = std::find_if(presets.begin(), presets.end(),
                                     [&](const PresetInfo& p) { return p.label == label; });
    if (preset != presets.end()) {
        return *preset;
    }
    throw UsageError(
        "plug-in '" + uri + "' has " +
        (presets.empty() ? "no presets" : "no preset '" + label + "' (see --list-presets)"));
}

// Takes the presets by value, so sorting leaves the caller's order alone.
std::string presetTable(std::vector<PresetInfo> presets, const std::vector<PortInfo>& ports) {
    // lilv's order changes with what else the world has loaded.
    std::sort(presets.begin(), presets.end(),
              [](const PresetInfo& a, const PresetInfo& b) { return a.label < b.label; });
    std::string table;
    for (const PresetInfo& preset : presets) {
        std::string values;
        // Walking the ports, not the preset's own list, gives port order. Ports the preset does
        // not set are skipped, and values for symbols without a port are not shown.
        for (const PortInfo& port : ports) {
            const auto value = std::find_if(preset.values.begin(), preset.values.end(),
                                            [&](const auto& v) { return v.first == port.symbol; });
            if (value != preset.values.end()) {
                values +=
                    (values.empty() ? "" : " ") + port.symbol + "=" + numberText(value->second);
            }
        }
        std::string label = preset.label;
        label.resize(std::max<size_t>(label.size() + 2, 22), ' ');
        table += label + values + "\n";
    }
    return table.empty() ? "no presets\n" : table;
}

} // namespace OrvelRender
