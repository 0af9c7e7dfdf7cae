// SPDX-License-Identifier: BSL-1.0
// The render itself: source, plug-in instances (with the LFO or the
// transport they take), output.
#pragma once

#include "RenderSettings.hpp"

#include <string>

namespace OrvelRender {

// Throws RenderError or OrvelHost::HostError; writes the output only when
// everything succeeded.
void render(const RenderSettings& settings);

// The plug-in's control ports as the bundle declares them, one per line;
// for a plug-in of several editions, each edition's under its URI.
std::string listControls(const RenderSettings& settings);

// The plug-in's factory presets with their values, one per line, listed as
// listControls lists the controls.
std::string listPresets(const RenderSettings& settings);

} // namespace OrvelRender
