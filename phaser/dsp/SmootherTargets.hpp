// SPDX-License-Identifier: BSL-1.0
// What the smoothers (Smoothers.hpp) follow: the smoothing pole from the
// sample rate, and each smoother's target from the parameters, with the pole's
// complement folded in.
#pragma once

#include "MixGains.hpp"

#include <cmath>

namespace OrvelPhaserDsp {

// Written so that NaN and values beyond any integer count as on, like every
// value whose whole part is not 0.
inline bool d_isColorOn(float color) {
    return !(color > -1.0f && color < 1.0f);
}

// The smoothing pole and its complement, the gain of each smoother's target.
struct SmoothingConstants {
    // The time constant of 0.1 s as its inverse: the pole is exp(-10 / fs).
    static constexpr float kSmoothingRate = 10.0f;
    // The feedback depth in percent to a fraction.
    static constexpr float kPercent = 0.01f;

    float pole;
    float gain;
    float depthGain; // the gain with the feedback depth's percent folded in

    static SmoothingConstants setup(float fs) {
        const float pole = std::exp(-(kSmoothingRate / fs));
        const float gain = 1.0f - pole;
        return {pole, gain, gain * kPercent};
    }
};

// The smoothers' targets, each with the factor 1 - pole folded in (one
// product less per frame): the depth's is depthGain times the depth in
// percent, the cut-off's gain times the cut-off in Hz.
struct SmootherTargets {
    // Sweep limits as note numbers, 69 + 12 log2(f / 440).
    static constexpr float kLowNoteColor = 39.48682f;     // 80 Hz
    static constexpr float kHighNoteColor = 96.86314f;    // 2200 Hz
    static constexpr float kLowNoteNoColor = 62.369507f;  // 300 Hz
    static constexpr float kHighNoteNoColor = 114.23264f; // 6000 Hz
    // With the colour off the feedback is a tenth as strong.
    static constexpr float kColorOffFeedback = 0.1f;

    float cut;
    float depth;
    float low;
    float high;
    float fbScale; // the feedback gain's target is fbScale times the depth
    float dry;
    float wet;

    // Each target follows one parameter: the sweep limits and the feedback
    // scale the colour, the gains the mix, the others their own.
    void setColor(const SmoothingConstants& k, float color) {
        const bool colorOn = d_isColorOn(color);
        low = k.gain * (colorOn ? kLowNoteColor : kLowNoteNoColor);
        high = k.gain * (colorOn ? kHighNoteColor : kHighNoteNoColor);
        fbScale = colorOn ? k.gain : k.gain * kColorOffFeedback;
    }

    void setMix(const SmoothingConstants& k, MixGains gains) {
        dry = k.gain * gains.dry;
        wet = k.gain * gains.wet;
    }
};

} // namespace OrvelPhaserDsp
