// SPDX-License-Identifier: BSL-1.0
// What the user asked orvel-phaser-render to do, read from its arguments.
#pragma once

#include "RenderSettings.hpp"

#include <string>

namespace OrvelRender {

enum class Command { Render, ListControls, ListPresets, Help, Version };

struct CommandLine {
    Command command = Command::Render;
    RenderSettings settings;
};

// Throws UsageError with a message for the user.
CommandLine parseCommandLine(int argc, const char* const* argv);
std::string helpText();

} // namespace OrvelRender
