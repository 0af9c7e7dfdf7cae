// SPDX-License-Identifier: BSL-1.0
#include "PhaserLfoParameters.hpp"

#include "LfoPhaseDsp.hpp"
#include "ParameterRow.hpp"
#include "PhaserShared.hpp"

#include <iterator>

namespace PhaserLfoParameters {

namespace {

// Only the rows that name this flag pass it on; the Sync row carries the toggle flag alone.
constexpr uint32_t kAutomatable = PlugKit::kParameterIsAutomatable;
constexpr uint32_t kLogarithmic = kAutomatable | PlugKit::kParameterIsLogarithmic;

// The note lengths musicians pick, in beats of a 4/4 bar.
constexpr PlugKit::ParameterScalePointRow kNoteLengths[] = {
    {0.25f, "1/16"},   {1.0f / 3.0f, "1/8 triplet"},
    {0.5f, "1/8"},     {0.75f, "dotted 1/8"},
    {1.0f, "1/4"},     {1.5f, "dotted 1/4"},
    {2.0f, "1/2"},     {4.0f, "1 bar"},
    {8.0f, "2 bars"},  {16.0f, "4 bars"},
    {32.0f, "8 bars"}, {64.0f, "16 bars"},
};

// The LFO's rows, from Rate on; the phaser's come from its own table.
constexpr PlugKit::ParameterRow kLfoTable[] = {
    {"Rate", "", "rate", "Hz", OrvelLfoPhase::kRateRange, kLogarithmic},
    {"Sync to host tempo", "Sync", "sync", "", OrvelLfoPhase::kSyncRange,
     PlugKit::kParameterIsToggle},
    {"Beats per cycle", "Beats", "beats", "beats", OrvelLfoPhase::kBeatsRange, kLogarithmic,
     PlugKit::kParameterDesignationNull, kNoteLengths,
     static_cast<uint8_t>(std::size(kNoteLengths))},
    {"Phase offset", "Offset", "offset", "°", kOffsetRange, kAutomatable},
    {"Stereo phase", "", "stereo_phase", "°", kStereoPhaseRange, kAutomatable},
};
// Checks the number of rows, not their order. The rows must also stand in the order of the enum,
// because both functions below find a row by index - Rate: Beats comes two after Rate, so it is
// row 2.
static_assert(std::size(kLfoTable) == StereoCount - Rate, "one row per LFO parameter");

} // namespace

const PlugKit::ParameterRanges& range(uint32_t index) noexcept {
    if (index < Rate)
        return OrvelPhaserDsp::kParameterLimits[index];
    // The index must be below StereoCount, as nothing here checks it and a larger one would read
    // past the table.
    return kLfoTable[index - Rate].ranges;
}

// An index of StereoCount or more leaves parameter untouched. StereoPhase is filled in for either
// edition; the mono one leaves it out through the parameter count it gives the plugin base.
void initParameter(uint32_t index, PlugKit::Parameter& parameter) {
    if (index < Rate)
        PhaserShared::initPhaserParameter(index, parameter);
    else if (index < StereoCount)
        PlugKit::d_initParameter(kLfoTable[index - Rate], parameter);
}

} // namespace PhaserLfoParameters
