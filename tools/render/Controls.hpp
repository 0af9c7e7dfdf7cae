// SPDX-License-Identifier: BSL-1.0
// Control-port values from the user's --set requests, checked against the
// ranges the bundle declares.
#pragma once

#include "Lv2Host.hpp"
#include "RenderSettings.hpp"

#include <string>
#include <vector>

namespace OrvelRender {

// What a control port accepts, e.g. "0 or 1" or "a whole number from 0 to 99".
std::string describeRange(const OrvelHost::PortInfo& port);

// One value per port index: the declared default, replaced by the request
// for that symbol. Throws UsageError for unknown symbols and bad values.
std::vector<float> controlValues(const std::vector<OrvelHost::PortInfo>& ports,
                                 const std::vector<ControlSetting>& requests);

// The --list-controls table.
std::string controlTable(const std::vector<OrvelHost::PortInfo>& ports);

} // namespace OrvelRender
