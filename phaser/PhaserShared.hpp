// SPDX-License-Identifier: BSL-1.0
// The static description of the phaser DSP's parameters, by DSP parameter
// index (the bypass meter last), and the filling of the plug-in's parameter
// records from it.
#pragma once

#include "PhaserDsp.hpp"
#include "Plugin.hpp"

#include <cstdint>

namespace PhaserShared {

// DSP and plug-in index of the bypass switch.
constexpr uint32_t kBypassIndex = 0;

// Texts of the table; null for an index past the table.
const char* parameterName(uint32_t index) noexcept;
const char* parameterShortName(uint32_t index) noexcept;
const char* parameterSymbol(uint32_t index) noexcept;
const char* parameterUnit(uint32_t index) noexcept;

// Default, minimum and maximum; null for an index past the table.
const PlugKit::ParameterRanges* parameterRange(uint32_t index) noexcept;

// Hint columns of the table; false for an index past the table.
bool parameterIsTrigger(uint32_t index) noexcept;
bool parameterIsBoolean(uint32_t index) noexcept;
bool parameterIsInteger(uint32_t index) noexcept;
bool parameterIsLogarithmic(uint32_t index) noexcept;

// The check of isActiveIndex, out of line and called only when it fails:
// prints the failed check.
[[gnu::cold]] void reportInactiveIndex(uint32_t index) noexcept;

// True for the plug-in's own parameters, the DSP's active ones; any other
// index prints the failed check. The meter is the DSP's, not the plug-in's.
// Inline: the plug-in's parameter access on the audio thread passes here.
inline bool isActiveIndex(uint32_t index) noexcept {
    if (__builtin_expect(index < OrvelPhaserDsp::NumActives, 1))
        return true;
    reportInactiveIndex(index);
    return false;
}

// Fills the plug-in's record for an active parameter; the bypass switch gets
// the framework's bypass record instead of its table row. Leaves the record
// untouched for any other index.
void initPhaserParameter(uint32_t index, PlugKit::Parameter& parameter) noexcept;

} // namespace PhaserShared
