// SPDX-License-Identifier: BSL-1.0
#include "LfoPhaseParameters.hpp"

#include "ParameterRow.hpp"

#include <iterator>

namespace LfoPhaseParameters {

namespace {

// One constant table serves both sides: hosts get their parameter descriptions from it and the
// plug-in its defaults, with the ranges the generator limits to.
constexpr uint32_t kAutomatable = PlugKit::kParameterIsAutomatable;
constexpr uint32_t kLogarithmic = kAutomatable | PlugKit::kParameterIsLogarithmic;

// Rows are found by index alone, so their order must match the Index enum; the assert below
// compares only the count.
constexpr PlugKit::ParameterRow kTable[] = {
    {"Rate", "", "rate", "Hz", OrvelLfoPhase::kRateRange, kLogarithmic},
    {"Sync to host", "", "sync", "", OrvelLfoPhase::kSyncRange, PlugKit::kParameterIsToggle},
    {"Beats per cycle", "", "beats", "beats", OrvelLfoPhase::kBeatsRange, kLogarithmic},
    {"Phase offset", "", "offset", "", OrvelLfoPhase::kOffsetRange, kAutomatable},
};
static_assert(std::size(kTable) == Count, "one row per parameter, in index order");

} // namespace

// No bounds check here: callers keep index below Count.
const PlugKit::ParameterRanges& range(uint32_t index) noexcept {
    return kTable[index].ranges;
}

void initParameter(uint32_t index, PlugKit::Parameter& parameter) {
    if (index < Count)
        PlugKit::d_initParameter(kTable[index], parameter);
}

} // namespace LfoPhaseParameters
