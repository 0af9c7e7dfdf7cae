// SPDX-License-Identifier: BSL-1.0
// What a product tells the framework about its one plug-in before any
// instance exists: the identity that hosts read from the descriptor and the
// description files, and the layout of its ports.
#pragma once

#include <cstdint>

namespace PlugKit {

// A factory preset: a value for each parameter index, in the units of its
// control port; the bypass parameter's is not written, so that loading a
// preset never bypasses the plug-in.
struct PluginPreset {
    const char* label; // what hosts list, unique among the product's presets
    const char* name;  // the end of its URI, <uri>#<name>: letters, digits and '-'
    const float* values;
};

struct PluginPresets {
    const PluginPreset* entries;
    uint32_t count;
};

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
    // True: the host must provide opts:options and urid:map, or instantiation
    // fails. False: both are optional, and so is connecting the atom input;
    // the plug-in then takes any block length, and without the map or the
    // input it reads no transport.
    bool needsHostFeatures = true;
    // With the time position wanted: true gives run the host's blocks whole,
    // with the reports read through Plugin::getTimePositionReports; false
    // splits each block where a report takes effect.
    bool wholeBlocks = false;
    const PluginPresets* presets = nullptr; // null for none
    // Two audio inputs and two outputs that are the left and right of a
    // stereo input and output (LV2 port groups), as hosts that make one
    // stereo stream of a plug-in's ports need to be told.
    bool stereoGroups = false;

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
