// SPDX-License-Identifier: BSL-1.0
// The product's record and factory for one edition: built once per edition,
// with PHASER_LFO_CHANNELS 1 (mono) or 2 (stereo).
#include "PhaserLfoPlugin.hpp"
#include "PhaserLfoPresets.hpp"
#include "PhaserLfoSettings.hpp"
#include "PluginEntry.hpp"

namespace {

struct Edition {
    const char* uri;
    const char* name; // also the label MOD-style hosts show
    uint32_t channels;
    const PlugKit::PluginPresets* presets;
};

constexpr Edition kEditions[] = {
    {PhaserLfoSettings::kMonoUri, "Orvel phaser", 1, &PhaserLfoPresets::kMono},
    {PhaserLfoSettings::kStereoUri, "Orvel phaser stereo", 2, &PhaserLfoPresets::kStereo},
};

static_assert(PHASER_LFO_CHANNELS == 1 || PHASER_LFO_CHANNELS == 2, "a mono or stereo edition");
constexpr const Edition& kEdition = kEditions[PHASER_LFO_CHANNELS - 1];

} // namespace

// The transport through an optional event input; no host feature needed; the
// host's blocks whole, so that the ramp follows each report at its frame while
// the phaser runs each block as one; the stereo edition's ports as the left
// and right of a stereo input and output.
constexpr PlugKit::PluginInfo kInfo = {
    kEdition.uri,      kEdition.name,         "NVZ", kEdition.name, "lv2:PhaserPlugin",
    kEdition.channels, kEdition.channels,     true,  false,         true,
    kEdition.presets,  kEdition.channels == 2};

PLUGKIT_PLUGIN_ENTRY(kInfo, new PhaserLfoPlugin(kEdition.channels))
