// SPDX-License-Identifier: BSL-1.0
// The feature records a host hands a plug-in library it opened itself: option
// lists as a host states them, null-terminated feature arrays, and the usual
// host's features (its URID map and Options with a nominal block length).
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
#include <initializer_list>
#include <vector>

namespace TestSupport {

// One option as a host states it; value is stored with the type's width.
struct HostOption {
    const char* key;
    const char* type; // LV2_ATOM__Int, LV2_ATOM__Float, LV2_ATOM__Double or another URI
    double value;
};

// A list of option records ended by a record with key 0.
class OptionList {
public:
    OptionList(UridMap& map, const std::vector<HostOption>& given);
    OptionList(const OptionList&) = delete;
    OptionList& operator=(const OptionList&) = delete;

    const LV2_Options_Option* records() const { return fRecords.data(); }

private:
    union Value {
        int32_t asInt;
        float asFloat;
        double asDouble;
    };
    std::vector<Value> fValues;
    std::vector<LV2_Options_Option> fRecords;
};

// A null-terminated feature array.
class FeatureList {
public:
    FeatureList(std::initializer_list<LV2_Feature> features);
    FeatureList(const FeatureList&) = delete;
    FeatureList& operator=(const FeatureList&) = delete;

    const LV2_Feature* const* array() const { return fPointers.data(); }

private:
    std::vector<LV2_Feature> fFeatures;
    std::vector<const LV2_Feature*> fPointers;
};

LV2_Feature optionsFeature(const OptionList& options);
LV2_Feature mapFeature(UridMap& map);

// The usual host: both required features, a nominal block length of 256
// unless other options are given. Each host has its own map, so a thread that
// owns one needs no lock for it.
struct StandardHost {
    explicit StandardHost(const std::vector<HostOption>& options = {
                              {LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, 256}});

    UridMap map;
    OptionList options;
    FeatureList features;
};

} // namespace TestSupport
