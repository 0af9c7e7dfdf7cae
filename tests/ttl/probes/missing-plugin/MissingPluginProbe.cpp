// SPDX-License-Identifier: BSL-1.0
// A plug-in whose creation fails: the generator still writes both files,
// with the product's identity and layout and neutral values for the rest.
#include "PluginEntry.hpp"

namespace {

using namespace PlugKit;

constexpr PluginInfo kInfo = {
    "https://probe.example/lv2/missing-plugin",
    "Missing Probe",
    "Probe Brand",
    "Missing",
    "",
    2,
    1,
    false,
};

} // namespace

PLUGKIT_PLUGIN_ENTRY(kInfo, nullptr)
