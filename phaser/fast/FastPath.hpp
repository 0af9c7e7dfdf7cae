// SPDX-License-Identifier: BSL-1.0
// The fast path's entry points beside PhaserDsp::process (which it defines
// too, see fast/FastPath.cpp): the feedback recurrence alone, as the
// processing runs it, so that its cost can be measured on its own.
#pragma once

#include "dsp/AllpassLoop.hpp"

namespace OrvelPhaserDsp {

// The recurrence's state: that of the allpass loop.
using FeedbackState = AllpassLoop;

// Per-frame inputs of the recurrence, each an array of the frame count.
struct FeedbackInputs {
    const float* pole;        // feedback high-pass pole a
    const float* loopGain;    // feedback gain times the high-pass gain (1 + a) / 2
    const float* drive;       // DC-blocked audio entering section 1
    const float* coefficient; // allpass coefficient c
};

// Runs the recurrence over frames frames; chainOut receives the output of section 4.
void runFeedbackLoop(FeedbackState& state, const FeedbackInputs& inputs, float* chainOut,
                     int frames);

} // namespace OrvelPhaserDsp
