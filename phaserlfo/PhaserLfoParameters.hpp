// SPDX-License-Identifier: BSL-1.0
// The parameters of the phaser with its LFO built in: the phaser's own, then
// the LFO's, then (in the stereo edition) the phase between the sides.
#pragma once

#include "PhaserDsp.hpp"
#include "Plugin.hpp"

#include <cstdint>

namespace PhaserLfoParameters {

// In index order, the control ports' order. The phaser's come first, with
// their DSP indices.
enum Index : uint32_t {
    Bypass = OrvelPhaserDsp::kBypass,
    Color = OrvelPhaserDsp::kColor,
    FeedbackDepth = OrvelPhaserDsp::kFeedbackDepth,
    FeedbackHpfCutoff = OrvelPhaserDsp::kFeedbackHpfCutoff,
    Mix = OrvelPhaserDsp::kMix,
    Rate,
    Sync,
    Beats,
    Offset,
    StereoPhase,
    StereoCount,
    MonoCount = StereoPhase
};
static_assert(static_cast<uint32_t>(Rate) == OrvelPhaserDsp::NumActives,
              "the LFO's parameters follow the phaser's");

// The phase offset and the stereo phase, in degrees.
constexpr PlugKit::ParameterRanges kOffsetRange{0.0f, 0.0f, 360.0f};
constexpr PlugKit::ParameterRanges kStereoPhaseRange{90.0f, 0.0f, 360.0f};

// Fills the description of parameter index (below StereoCount) for hosts.
void initParameter(uint32_t index, PlugKit::Parameter& parameter);

// The range and default of parameter index, below StereoCount.
const PlugKit::ParameterRanges& range(uint32_t index) noexcept;

} // namespace PhaserLfoParameters
