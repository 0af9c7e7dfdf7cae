// SPDX-License-Identifier: BSL-1.0
#include "Plugins.hpp"

#include "PhaserLfoSettings.hpp"
#include "PhaserSettings.hpp"
#include "RenderError.hpp"

namespace OrvelRender {

namespace {

// Turns --plugin names into choices and choices into the LV2 plug-ins that render them. The three
// name functions walk one table, so a new row reaches parsing and messages together; its first row
// also comes first in the list of names. editionFor searches what editions returns, so a plug-in
// added to the table needs its URIs and channel counts there too.
struct PluginRow {
    const char* name;
    PluginChoice choice;
};

// The default first.
constexpr PluginRow kPlugins[] = {
    {"orvel-phaser-ext", PluginChoice::kPhaserExt},
    {"orvel-phaser", PluginChoice::kPhaser},
};

} // namespace

std::optional<PluginChoice> pluginNamed(std::string_view name) {
    for (const PluginRow& row : kPlugins) {
        if (name == row.name) {
            return row.choice;
        }
    }
    return std::nullopt;
}

const char* pluginName(PluginChoice plugin) {
    for (const PluginRow& row : kPlugins) {
        if (row.choice == plugin) {
            return row.name;
        }
    }
    return "";
}

std::string pluginNames() {
    std::string names;
    for (const PluginRow& row : kPlugins) {
        names += (names.empty() ? "" : " or ") + std::string(row.name);
    }
    return names;
}

std::vector<Edition> editions(PluginChoice plugin) {
    if (plugin == PluginChoice::kPhaserExt) {
        return {{PhaserSettings::kUri, 1, true}};
    }
    return {{PhaserLfoSettings::kMonoUri, 1, false}, {PhaserLfoSettings::kStereoUri, 2, false}};
}

Edition editionFor(PluginChoice plugin, uint32_t channels, const std::string& sourceName) {
    // An edition with an LFO input matches any channel count, the others only their own: kPhaser
    // gets the mono URI for 1 channel, the stereo one for 2, and 6 channels fall through to the
    // throw.
    for (const Edition& edition : editions(plugin)) {
        if (edition.lfoInput || edition.channels == channels) {
            return edition;
        }
    }
    throw UsageError(std::string("--plugin ") + pluginName(plugin) +
                     " renders mono and stereo audio; " + sourceName + " has " +
                     std::to_string(channels) + " channels (--plugin " +
                     pluginName(PluginChoice::kPhaserExt) +
                     " renders any number, each through its own instance)");
}

} // namespace OrvelRender
