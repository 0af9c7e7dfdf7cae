// SPDX-License-Identifier: BSL-1.0
#include "HostFeatures.hpp"

#include <cstring>

namespace TestSupport {

// Turns options and features into the LV2 records a plug-in reads. The records point into storage
// held by the OptionList or FeatureList, so either must outlive every use of its records.
OptionList::OptionList(UridMap& map, const std::vector<HostOption>& given) {
    // Each record keeps the address of its element in fValues, so the vector must not reallocate
    // while the loop fills it.
    fValues.reserve(given.size());
    for (const HostOption& option : given) {
        Value value{};
        uint32_t size = sizeof(int32_t);
        if (std::strcmp(option.type, LV2_ATOM__Float) == 0) {
            value.asFloat = static_cast<float>(option.value);
            size = sizeof(float);
        } else if (std::strcmp(option.type, LV2_ATOM__Double) == 0) {
            value.asDouble = option.value;
            size = sizeof(double);
        } else {
            // Types other than Float and Double end up here as 32-bit integers: 256.7 would be
            // stored as 256.
            value.asInt = static_cast<int32_t>(option.value);
        }
        fValues.push_back(value);
        fRecords.push_back({LV2_OPTIONS_INSTANCE, 0, map.map(option.key), size,
                            map.map(option.type), &fValues.back()});
    }
    fRecords.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
}

FeatureList::FeatureList(std::initializer_list<LV2_Feature> features) : fFeatures(features) {
    for (const LV2_Feature& feature : fFeatures)
        fPointers.push_back(&feature);
    fPointers.push_back(nullptr);
}

LV2_Feature optionsFeature(const OptionList& options) {
    return {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options.records())};
}

LV2_Feature mapFeature(UridMap& map) {
    return {LV2_URID__map, map.feature()};
}

// Members initialise in declaration order: the options need the map for their URIDs, and the
// features point at both.
StandardHost::StandardHost(const std::vector<HostOption>& givenOptions)
    : options(map, givenOptions), features{optionsFeature(options), mapFeature(map)} {}

} // namespace TestSupport
