// SPDX-License-Identifier: BSL-1.0
// The LFO phase plug-in's parameters: their indices and their descriptions.
#pragma once

#include "LfoPhaseDsp.hpp"
#include "Plugin.hpp"

#include <cstdint>

namespace LfoPhaseParameters {

// In index order; the control ports follow the event input in this order.
enum Index : uint32_t { Rate, Sync, Beats, Offset, Count };

// Fills the description of parameter index (below Count) for hosts.
void initParameter(uint32_t index, PlugKit::Parameter& parameter);

// The range and default of parameter index, below Count.
const PlugKit::ParameterRanges& range(uint32_t index) noexcept;

} // namespace LfoPhaseParameters
