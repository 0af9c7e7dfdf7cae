// SPDX-License-Identifier: BSL-1.0
// The parameter smoothers: seven one-pole low-passes that glide every control
// with a 0.1 s time constant, so that moving one while audio runs never
// clicks. Plain state, its setup from the sample rate and the parameters, and
// its step of one frame.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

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
    // π/200: a mix of 0 to 100 % as an angle of 0 to π/2.
    static constexpr float kMixToAngle = 0.015707964f;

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

    // Equal power: dry² + wet² = 1 at any mix.
    void setMix(const SmoothingConstants& k, float mix) {
        float sine = 0.0f;
        float cosine = 0.0f;
        sincosf(mix * kMixToAngle, &sine, &cosine);
        dry = k.gain * cosine;
        wet = k.gain * sine;
    }
};

inline bool d_sameBits(float a, float b) {
    uint32_t x;
    uint32_t y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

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
        cut = pole * cut + target.cut;
        depth = pole * depth + target.depth;
        low = pole * low + target.low;
        high = pole * high + target.high;
        fb = pole * fb + target.fbScale * depth;
        dry = pole * dry + target.dry;
        wet = pole * wet + target.wet;
    }

    // With every smoother at rest, each frame has the same values again. In
    // order of the targets that automation moves most, so that a moving
    // smoother is found at the first test.
    bool atRest() const {
        return d_atRest(pole, cut, target.cut) && d_atRest(pole, depth, target.depth) &&
               d_atRest(pole, fb, target.fbScale * depth) && d_atRest(pole, dry, target.dry) &&
               d_atRest(pole, wet, target.wet) && d_atRest(pole, low, target.low) &&
               d_atRest(pole, high, target.high);
    }

    // The sweep limits alone, which move only when the colour changes.
    bool limitsAtRest() const {
        return d_atRest(pole, low, target.low) && d_atRest(pole, high, target.high);
    }

    bool cutAtRest() const { return d_atRest(pole, cut, target.cut); }
};

} // namespace OrvelPhaserDsp
