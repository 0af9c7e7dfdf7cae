// SPDX-License-Identifier: BSL-1.0
// A plug-in whose creation fails: the generator still writes both files.
#include "Plugin.hpp"

namespace PlugKit {

Plugin* createPlugin() {
    return nullptr;
}

} // namespace PlugKit
