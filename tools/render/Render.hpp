// SPDX-License-Identifier: BSL-1.0
// The render itself: source, LFO, one plug-in instance per channel, output.
#pragma once

#include "RenderSettings.hpp"

#include <string>

namespace OrvelRender {

// Throws RenderError or OrvelHost::HostError; writes the output only when
// everything succeeded.
void render(const RenderSettings& settings);

// The plug-in's control ports as the bundle declares them, one per line.
std::string listControls(const RenderSettings& settings);

} // namespace OrvelRender
