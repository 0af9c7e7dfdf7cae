// SPDX-License-Identifier: BSL-1.0
// A host that adds and removes plug-ins for a long session loads and unloads
// their libraries many times in one process, in any order. Every library the
// project builds must load, instantiate and unload again and again (the
// loader's static thread-local room, which a library may claim, runs out
// after a few dozen such cycles).
#include "BuiltLibraries.hpp"
#include "HostFeatures.hpp"
#include "PluginLibrary.hpp"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/core/lv2.h>
#pragma GCC diagnostic pop

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCycles = 5000;

using Lv2TestHost::builtLibraries;

// The features every plug-in of the project accepts.
using Host = TestSupport::StandardHost;

// One library loaded and each of its plug-ins instantiated, as a host holds
// them while they are on a track.
class LoadedLibrary {
public:
    LoadedLibrary(const std::string& path, const Host& host) : fLibrary(path) {
        if (!fLibrary.isLoaded()) {
            fError = fLibrary.error();
            return;
        }
        const TestSupport::PluginLibrary::Discover discover = fLibrary.discover();
        for (uint32_t i = 0; discover != nullptr && discover(i) != nullptr; ++i) {
            const LV2_Descriptor* descriptor = discover(i);
            const LV2_Handle handle =
                descriptor->instantiate(descriptor, 48000.0, "", host.features.array());
            if (handle == nullptr)
                fError = std::string("instantiate failed: ") + descriptor->URI;
            fInstances.push_back({descriptor, handle});
        }
        if (fInstances.empty())
            fError = "no plug-in";
    }
    // The instances go before the library that holds their code.
    ~LoadedLibrary() {
        for (const Instance& instance : fInstances)
            if (instance.handle != nullptr)
                instance.descriptor->cleanup(instance.handle);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    const std::string& error() const { return fError; }

private:
    struct Instance {
        const LV2_Descriptor* descriptor;
        LV2_Handle handle;
    };

    TestSupport::PluginLibrary fLibrary;
    std::vector<Instance> fInstances;
    std::string fError;
};

// Loads every library in order, then releases them first-loaded first or
// last-loaded first; the first failure, or "".
std::string cycle(const std::vector<std::string>& paths, bool releaseFirstLoadedFirst,
                  const Host& host) {
    std::vector<std::unique_ptr<LoadedLibrary>> loaded;
    for (const std::string& path : paths) {
        loaded.push_back(std::make_unique<LoadedLibrary>(path, host));
        if (!loaded.back()->error().empty())
            return path + ": " + loaded.back()->error();
    }
    if (releaseFirstLoadedFirst) {
        for (std::unique_ptr<LoadedLibrary>& library : loaded)
            library.reset();
    } else {
        while (!loaded.empty())
            loaded.pop_back();
    }
    return "";
}

TEST(LoadCycle, EveryLibraryLoadsAgainAfterThousandsOfAddsAndRemoves) {
    const std::vector<std::string> paths = builtLibraries();
    ASSERT_GE(paths.size(), 2u);
    const Host host;
    for (const bool firstLoadedFirst : {true, false}) {
        for (int i = 0; i < kCycles; ++i) {
            const std::string failure = cycle(paths, firstLoadedFirst, host);
            ASSERT_EQ(failure, "") << "cycle " << i << (firstLoadedFirst ? ", first" : ", last")
                                   << " loaded released first";
        }
    }
}

} // namespace
