// SPDX-License-Identifier: BSL-1.0
#include "LfoPhaseParameters.hpp"

#include <iterator>

namespace LfoPhaseParameters {

namespace {

// Describes the plug-in's controls in one constant table that serves two readers: hosts get names,
// units, hints and ranges through initParameter, and the plug-in takes its starting values from
// range. The ranges are the DSP's own records, so the limits hosts see are those the DSP applies.
struct TableRow {
    const char* name;
    const char* symbol;
    const char* unit;
    PlugKit::ParameterRanges range;
    uint32_t hints;
};

constexpr uint32_t kAutomatable = PlugKit::kParameterIsAutomatable;
constexpr uint32_t kToggle =
    kAutomatable | PlugKit::kParameterIsBoolean | PlugKit::kParameterIsInteger;
constexpr uint32_t kLogarithmic = kAutomatable | PlugKit::kParameterIsLogarithmic;

constexpr TableRow kTable[] = {
    {"Rate", "rate", "Hz", OrvelLfoPhase::kRateRange, kLogarithmic},
    {"Sync to host", "sync", "", OrvelLfoPhase::kSyncRange, kToggle},
    {"Beats per cycle", "beats", "beats", OrvelLfoPhase::kBeatsRange, kLogarithmic},
    {"Phase offset", "offset", "", OrvelLfoPhase::kOffsetRange, kAutomatable},
};
// Checks the count only: two swapped rows would still compile.
static_assert(std::size(kTable) == Count, "one row per parameter, in index order");

} // namespace

const PlugKit::ParameterRanges& range(uint32_t index) noexcept {
    // Unchecked, so index must be below Count; initParameter leaves parameter untouched instead.
    return kTable[index].range;
}

void initParameter(uint32_t index, PlugKit::Parameter& parameter) {
    if (index >= Count)
        return;
    const TableRow& row = kTable[index];
    parameter.hints = row.hints;
    parameter.name = row.name;
    parameter.symbol = row.symbol;
    parameter.unit = row.unit;
    parameter.ranges = row.range;
}

} // namespace LfoPhaseParameters
