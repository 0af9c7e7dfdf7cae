// SPDX-License-Identifier: BSL-1.0
// Control-port values from a factory preset and the user's --set requests,
// these checked against the ranges the bundle declares.
#pragma once

#include "Lv2Host.hpp"
#include "RenderSettings.hpp"

#include <string>
#include <vector>

namespace OrvelRender {

// What a control port accepts, e.g. "0 or 1" or "a whole number from 0 to 99".
std::string describeRange(const OrvelHost::PortInfo& port);

// One value per port index: the declared default, replaced by the preset's
// value for that symbol (when a preset is given), then by the request for it.
// Throws UsageError for unknown symbols and bad values in the requests.
std::vector<float> controlValues(const std::vector<OrvelHost::PortInfo>& ports,
                                 const OrvelHost::PresetInfo* preset,
                                 const std::vector<ControlSetting>& requests);

// The --list-controls table.
std::string controlTable(const std::vector<OrvelHost::PortInfo>& ports);

// The preset of this label; a UsageError naming the plug-in (its URI) when
// there is none.
const OrvelHost::PresetInfo& findPreset(const std::vector<OrvelHost::PresetInfo>& presets,
                                        const std::string& label, const std::string& uri);

// The --list-presets table: a line per preset in the order of their labels,
// the label and the values in port order.
std::string presetTable(std::vector<OrvelHost::PresetInfo> presets,
                        const std::vector<OrvelHost::PortInfo>& ports);

} // namespace OrvelRender
