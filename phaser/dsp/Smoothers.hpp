// SPDX-License-Identifier: BSL-1.0
// The parameter smoothers: seven one-pole low-passes that glide every control
// with a 0.1 s time constant, so that moving one while audio runs never
// clicks. Plain state and its step of one frame; what they follow, from the
// sample rate and the parameters, is in SmootherTargets.hpp.
#pragma once

#include "SameBits.hpp"
#include "SmootherTargets.hpp"

namespace OrvelPhaserDsp {

// A smoother with a held target is at rest once one more update gives the
// same bits: the update is a function of those bits alone, so every later
// update gives them too.
inline bool d_atRest(float pole, float value, float target) {
    return d_sameBits(pole * value + target, value);
}

// y = p y + (1 - p) target for each; the feedback gain smooths the smoothed
// depth once more, scaled by the colour. Every update rounds its product and
// its sum separately (the build contracts nothing): where a smoother comes to
// rest depends on it.
struct Smoothers {
    float pole;
    SmootherTargets target;
    float cut;   // feedback cut-off in Hz
    float depth; // feedback depth as a fraction
    float low;   // sweep limits as note numbers
    float high;
    float fb;  // feedback gain
    float dry; // equal-power mix gains
    float wet;

    void step() {
        stepAllButLimits();
        stepLimits();
    }

    // The smoothers that the colour does not move, and the sweep limits,
    // which it moves alone: with those at rest, a step of the others is a
    // step of all.
    void stepAllButLimits() {
        cut = pole * cut + target.cut;
        depth = pole * depth + target.depth;
        fb = pole * fb + target.fbScale * depth;
        dry = pole * dry + target.dry;
        wet = pole * wet + target.wet;
    }

    void stepLimits() {
        low = pole * low + target.low;
        high = pole * high + target.high;
    }

    // With every smoother at rest, each frame has the same values again. In
    // order of the targets that automation moves most, so that a moving
    // smoother is found at the first test.
    bool atRest() const { return allButLimitsAtRest() && limitsAtRest(); }

    // Those that stepAllButLimits steps.
    bool allButLimitsAtRest() const {
        return d_atRest(pole, cut, target.cut) && d_atRest(pole, depth, target.depth) &&
               d_atRest(pole, fb, target.fbScale * depth) && d_atRest(pole, dry, target.dry) &&
               d_atRest(pole, wet, target.wet);
    }

    // The sweep limits alone, which move only when the colour changes.
    bool limitsAtRest() const {
        return d_atRest(pole, low, target.low) && d_atRest(pole, high, target.high);
    }

    bool cutAtRest() const { return d_atRest(pole, cut, target.cut); }
};

} // namespace OrvelPhaserDsp
