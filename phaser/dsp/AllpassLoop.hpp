// SPDX-License-Identifier: BSL-1.0
// The feedback loop: four first-order allpass sections sharing one
// coefficient, swept on a pitch scale, and the high-pass (the bass cut) that
// returns the chain output to section 1. Its state, the coefficient and the
// pole of each frame, and the frame itself as the textbook writes it.
#pragma once

#include "Exponential.hpp"

#include <algorithm>

namespace OrvelPhaserDsp {

// The note between the sweep limits low and high (note numbers) at sweep
// (0 to 1), as octaves from the reference note, A at 440 Hz: the power of 2
// that scales its frequency from there.
constexpr float kReferenceNote = 69.0f;
constexpr float kOctavePerNote = 0.083333336f; // 1/12

inline float d_noteOctaves(float low, float high, float sweep) {
    return ((high - low) * sweep + (low - kReferenceNote)) * kOctavePerNote;
}

// The allpass coefficient 2π f / fs - 1 for f = 440 Hz · scale, where
// omega440 is 2π · 440 / fs: the section whose phase passes -90° at f has
// (tan(π f / fs) - 1) / (tan(π f / fs) + 1), which this follows to first
// order in f / fs (above a few kHz a section's -90° lies above f); limited
// below 1, so that the sections stay stable at low sample rates.
constexpr float kOmega440 = 2764.6016f; // 2π · 440 Hz
constexpr float kMaxCoefficient = 0.99f;

inline float d_coefficientOf(float omega440, float scale) {
    return std::min(omega440 * scale - 1.0f, kMaxCoefficient);
}

inline float d_coefficientAt(float omega440, float low, float high, float sweep) {
    return d_coefficientOf(omega440, d_exp2Of(d_noteOctaves(low, high, sweep)));
}

// The feedback high-pass's pole exp(-2π fc / fs) for the cut-off fc in Hz;
// hpScale is kTwoPi / fs.
constexpr float kTwoPi = 6.2831855f;

inline float d_poleExponent(float cut, float hpScale) {
    return -(cut * hpScale);
}

inline float d_poleAt(float cut, float hpScale) {
    return d_expOf(d_poleExponent(cut, hpScale));
}

// The feedback gain times the gain (1 + a) / 2 of the feedback high-pass.
inline float d_loopGainOf(float a, float fb) {
    return fb * ((1.0f + a) * 0.5f);
}

// The loop's state: the value of each signal at the last frame.
struct AllpassLoop {
    float highPass; // the high-pass's recursive part h
    float stage1;   // each section's state w
    float stage2;
    float stage3;
    float stage4;
    float chainOut; // the output o of section 4

    // One frame. drive: the DC-blocked input; c: the coefficient; a: the
    // high-pass pole; fb: the feedback gain. Section k is
    // (c + z^-1) / (1 + c z^-1) in direct form II: w[n] = x[n] - c w[n-1],
    // y[n] = c w[n] + w[n-1]. The high-pass (1 + a) / 2 (1 - z^-1) /
    // (1 - a z^-1) takes the chain output of the frame before. The
    // processing runs this regrouped over runs of frames
    // (fast/FeedbackRecurrence.hpp): the same values but for rounding.
    float step(float drive, float c, float a, float fb) {
        const float h = a * highPass + chainOut;
        const float bassCut = (1.0f + a) * 0.5f * (h - highPass);
        const float w1 = (drive + fb * bassCut) - c * stage1;
        const float w2 = (c * w1 + stage1) - c * stage2;
        const float w3 = (c * w2 + stage2) - c * stage3;
        const float w4 = (c * w3 + stage3) - c * stage4;
        chainOut = c * w4 + stage4;
        highPass = h;
        stage1 = w1;
        stage2 = w2;
        stage3 = w3;
        stage4 = w4;
        return chainOut;
    }
};
static_assert(sizeof(AllpassLoop) == 6 * sizeof(float), "six signals, no padding");

} // namespace OrvelPhaserDsp
