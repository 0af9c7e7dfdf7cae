// SPDX-License-Identifier: BSL-1.0
// The features a usual host gives an instance: its URID map and Options with
// a nominal block length. Each object has its own map, so a thread that owns
// one needs no lock for it.
#pragma once

#include "UridMap.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#pragma GCC diagnostic pop

#include <cstdint>

namespace TestSupport {

class HostFeatures {
public:
    explicit HostFeatures(int32_t blockLength)
        : fBlockLength(blockLength), fOptions{{LV2_OPTIONS_INSTANCE, 0,
                                               fMap(LV2_BUF_SIZE__nominalBlockLength),
                                               sizeof(int32_t), fMap(LV2_ATOM__Int), &fBlockLength},
                                              {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}},
          fMapFeature{LV2_URID__map, fMap.feature()},
          fOptionsFeature{LV2_OPTIONS__options, fOptions}, fFeatures{&fMapFeature, &fOptionsFeature,
                                                                     nullptr} {}
    HostFeatures(const HostFeatures&) = delete;
    HostFeatures& operator=(const HostFeatures&) = delete;

    const LV2_Feature* const* features() const { return fFeatures; }

private:
    UridMap fMap;
    int32_t fBlockLength;
    LV2_Options_Option fOptions[2];
    LV2_Feature fMapFeature;
    LV2_Feature fOptionsFeature;
    const LV2_Feature* fFeatures[3];
};

} // namespace TestSupport
