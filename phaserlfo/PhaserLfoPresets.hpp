// SPDX-License-Identifier: BSL-1.0
// The factory presets of both editions, named by their sound.
#pragma once

#include "PluginInfo.hpp"

namespace PhaserLfoPresets {

extern const PlugKit::PluginPresets kMono;
extern const PlugKit::PluginPresets kStereo;

} // namespace PhaserLfoPresets
