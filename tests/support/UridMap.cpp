// SPDX-License-Identifier: BSL-1.0
#include "UridMap.hpp"

#include <new>

namespace TestSupport {

namespace {

LV2_URID idOf(const std::vector<std::string>& uris, const char* uri) {
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return static_cast<LV2_URID>(i + 1);
    return 0;
}

} // namespace

// Room for every lookup of a test: the log must not allocate while the plug-in
// runs under a failing allocator.
UridMap::UridMap() : fFeature{this, mapCallback} {
    fLog.reserve(256);
}

LV2_URID UridMap::map(const char* uri) {
    if (const LV2_URID known = idOf(fUris, uri))
        return known;
    fUris.emplace_back(uri);
    return static_cast<LV2_URID>(fUris.size());
}

std::vector<std::string> UridMap::loggedUris() const {
    std::vector<std::string> uris;
    for (const LV2_URID id : fLog)
        uris.push_back(fUris[id - 1]);
    return uris;
}

// Like a host whose memory has run out, it answers 0 ("not mapped") when a new
// URI cannot be stored; nothing is thrown at the plug-in.
LV2_URID UridMap::mapCallback(LV2_URID_Map_Handle handle, const char* uri) {
    UridMap& self = *static_cast<UridMap*>(handle);
    try {
        const LV2_URID id = self.map(uri);
        self.fLog.push_back(id);
        return id;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace TestSupport
