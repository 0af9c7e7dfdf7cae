// SPDX-License-Identifier: BSL-1.0
#include "PluginLibrary.hpp"

#include <dlfcn.h>

namespace TestSupport {

// Opens the library and looks up both entry points once; pointers obtained from it must not be
// used after destruction, which closes the handle.
PluginLibrary::PluginLibrary(const std::string& path)
    : fHandle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (fHandle == nullptr) {
        fError = dlerror();
        return;
    }
    // A missing symbol leaves its pointer null without setting fError.
    fDiscover = reinterpret_cast<Discover>(dlsym(fHandle, "lv2_descriptor"));
    fGenerate = reinterpret_cast<GenerateTtl>(dlsym(fHandle, "lv2_generate_ttl"));
}

PluginLibrary::~PluginLibrary() {
    if (fHandle != nullptr)
        dlclose(fHandle);
}

} // namespace TestSupport
