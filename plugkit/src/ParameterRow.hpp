// SPDX-License-Identifier: BSL-1.0
// One row of a product's parameter table, in constant data, and the filling
// of the framework's parameter record from it: a product writes its table as
// rows, with the ready bypass row for its bypass switch.
#pragma once

#include "Plugin.hpp"

#include <cstdint>

namespace PlugKit {

struct ParameterScalePointRow {
    float value;
    const char* label;
};

struct ParameterRow {
    const char* name;
    const char* shortName; // "" for none
    const char* symbol;
    const char* unit; // "" for none
    ParameterRanges ranges;
    uint32_t hints;
    uint32_t designation = kParameterDesignationNull;
    // Labelled values hosts may offer; the parameter still takes any value.
    const ParameterScalePointRow* scalePoints = nullptr;
    uint8_t scalePointCount = 0;
};

constexpr uint32_t kParameterIsToggle =
    kParameterIsAutomatable | kParameterIsBoolean | kParameterIsInteger;

// The switch hosts map to their bypass control, shown to them as the
// inverted lv2:enabled port: 1 in the parameter bypasses.
constexpr ParameterRow kBypassParameterRow = {
    "Bypass",           "Bypass",           "plugkit_bypass",           "",
    {0.0f, 0.0f, 1.0f}, kParameterIsToggle, kParameterDesignationBypass};

// Set-up (allocates the texts): what the row gives into the record: its
// texts, range and hints, and its designation and scale points where it has
// them (a record filled again keeps those it had).
void d_initParameter(const ParameterRow& row, Parameter& parameter);

} // namespace PlugKit
