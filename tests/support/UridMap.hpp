// SPDX-License-Identifier: BSL-1.0
// The host side of urid:map for the tests: a real string table, numbered from
// 1 in order of first request.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#include <string>
#include <vector>

namespace TestSupport {

// Records every lookup the plug-in makes through feature(), without
// allocating for URIs it already knows. Not for several threads at once:
// give each thread a map of its own.
class UridMap {
public:
    UridMap();
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;

    LV2_URID map(const char* uri);
    LV2_URID operator()(const char* uri) { return map(uri); }
    // The URIs looked up through feature() since the last clearLog.
    std::vector<std::string> loggedUris() const;
    void clearLog() { fLog.clear(); }
    LV2_URID_Map* feature() { return &fFeature; }

private:
    static LV2_URID mapCallback(LV2_URID_Map_Handle handle, const char* uri);

    std::vector<std::string> fUris;
    std::vector<LV2_URID> fLog;
    LV2_URID_Map fFeature;
};

} // namespace TestSupport
