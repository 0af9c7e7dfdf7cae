// SPDX-License-Identifier: BSL-1.0
// The plug-ins the renderer runs: their --plugin names, and for each the
// editions (LV2 plug-ins) that files of each channel count run through.
#pragma once

#include "RenderSettings.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvelRender {

struct Edition {
    const char* uri;
    uint32_t channels; // audio channels of an instance
    // Whether the instance takes the LFO phase on an audio input of its own,
    // after its audio channel. Such a plug-in runs every file channel through
    // an instance of its own, fed the renderer's ramp; one without takes the
    // file's channels together and the host's transport on its event input.
    bool lfoInput;
};

// The plug-in --plugin names; nothing for an unknown name.
std::optional<PluginChoice> pluginNamed(std::string_view name);
// The --plugin name of a plug-in.
const char* pluginName(PluginChoice plugin);
// "orvel-phaser-ext or orvel-phaser": what --plugin expects.
std::string pluginNames();

std::vector<Edition> editions(PluginChoice plugin);

// The edition that renders audio of this many channels; a UsageError naming
// sourceName when the plug-in has none for it.
Edition editionFor(PluginChoice plugin, uint32_t channels, const std::string& sourceName);

} // namespace OrvelRender
