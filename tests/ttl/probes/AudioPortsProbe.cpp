// SPDX-License-Identifier: BSL-1.0
// CV and side-chain audio ports, no parameters, and the sparse metadata: no
// description, no home page, a licence that is not a URI, all three version
// bytes in use.
#include "ProbePlugin.hpp"

namespace PlugKit {

Plugin* createPlugin() {
    TtlProbe::ProbeDescription description = TtlProbe::sparseDescription("Rule Probe");
    description.version = 0x010203;
    description.audioPortHints[0] = kAudioPortIsSidechain;
    description.audioPortHints[1] = kAudioPortIsCV | kAudioPortIsSidechain;
    description.audioPortHints[2] = kAudioPortIsCV;
    return new TtlProbe::ProbePlugin(description);
}

} // namespace PlugKit
