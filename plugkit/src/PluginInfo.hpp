// SPDX-License-Identifier: BSL-1.0
// What a product tells the framework about its one plug-in before any
// instance exists: the identity that hosts read from the descriptor and the
// description files, and the layout of its ports.
#pragma once

#include <cstdint>

namespace PlugKit {

struct PluginInfo {
    const char* uri;      // the LV2 URI: descriptor and subject of both description files
    const char* name;     // the default of Plugin::getName
    const char* modBrand; // the mod:brand text; null or "" writes no line
    const char* modLabel; // the mod:label text; null or "" writes no line
    // The class named before lv2:Plugin, e.g. "lv2:PhaserPlugin"; null or "" names none.
    const char* lv2Class;
    uint32_t audioInputCount;
    uint32_t audioOutputCount;
    bool wantsTimePosition; // one atom input for the host's transport (time:Position)

    // LV2 port order: audio inputs, audio outputs, the event input if wanted,
    // then one control port per parameter.
    constexpr uint32_t audioPortCount() const noexcept {
        return audioInputCount + audioOutputCount;
    }
    constexpr uint32_t eventInputPort() const noexcept { return audioPortCount(); }
    constexpr uint32_t firstParameterPort() const noexcept {
        return audioPortCount() + (wantsTimePosition ? 1 : 0);
    }
};

// Provided by the product beside createPlugin; the same record for the whole
// life of the library. Any thread, real-time safe.
const PluginInfo& getPluginInfo() noexcept;

} // namespace PlugKit
