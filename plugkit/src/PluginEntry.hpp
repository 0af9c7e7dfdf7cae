// SPDX-License-Identifier: BSL-1.0
// The two functions a product gives the framework, written in one line at
// namespace scope of the product's source:
//
//   PLUGKIT_PLUGIN_ENTRY(kInfo, new PhaserPlugin())
//
// defines PlugKit::getPluginInfo, which returns the product's constant record
// kInfo, and PlugKit::createPlugin, which returns the plug-in the expression
// makes, or null where making it throws: no exception may reach the host, and
// an exhausted heap yields no plug-in.
#pragma once

#include "Plugin.hpp"
#include "PluginInfo.hpp"

#define PLUGKIT_PLUGIN_ENTRY(info, creation)                                                       \
    const PlugKit::PluginInfo& PlugKit::getPluginInfo() noexcept {                                 \
        return info;                                                                               \
    }                                                                                              \
    PlugKit::Plugin* PlugKit::createPlugin() {                                                     \
        try {                                                                                      \
            return creation;                                                                       \
        } catch (...) {                                                                            \
            return nullptr;                                                                        \
        }                                                                                          \
    }
