// SPDX-License-Identifier: BSL-1.0
// Three inputs and two outputs, CV and side-chain among them, no parameters,
// and the sparse metadata: no description, no home page, a licence that is
// not a URI, all three version bytes in use; no class, brand or label.
#include "PluginEntry.hpp"
#include "ProbePlugin.hpp"

namespace {

using namespace PlugKit;

constexpr PluginInfo kInfo = {
    "https://probe.example/lv2/audio-ports", "Rule Probe", "", "", "", 3, 2, false,
};

TtlProbe::ProbeDescription describe() {
    TtlProbe::ProbeDescription description = TtlProbe::sparseDescription("Rule Probe");
    description.version = 0x010203;
    description.audioPortHints = {kAudioPortIsSidechain, kAudioPortIsCV | kAudioPortIsSidechain, 0,
                                  kAudioPortIsCV, 0};
    return description;
}

} // namespace

PLUGKIT_PLUGIN_ENTRY(kInfo, new TtlProbe::ProbePlugin(describe()))
