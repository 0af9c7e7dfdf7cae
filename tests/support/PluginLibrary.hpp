// SPDX-License-Identifier: BSL-1.0
// A plug-in library loaded as a host loads one: by path with dlopen, symbols
// resolved at once and kept to the library, closed again on destruction;
// with its two entry points, the LV2 discovery function and the description
// generator. The tests' one way of opening a library themselves.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/core/lv2.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <string>

namespace TestSupport {

class PluginLibrary {
public:
    using Discover = const LV2_Descriptor* (*)(uint32_t);
    using GenerateTtl = void (*)(const char*);

    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool isLoaded() const noexcept { return fHandle != nullptr; }
    // Why the library did not load, or "".
    const std::string& error() const noexcept { return fError; }
    // The entry points; null where the library lacks them or is not loaded.
    Discover discover() const noexcept { return fDiscover; }
    GenerateTtl generator() const noexcept { return fGenerate; }

private:
    void* fHandle;
    std::string fError;
    Discover fDiscover = nullptr;
    GenerateTtl fGenerate = nullptr;
};

} // namespace TestSupport
