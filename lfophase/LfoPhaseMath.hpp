// SPDX-License-Identifier: BSL-1.0
// The arithmetic of the LFO phase ramp, shared by the plug-in and by anything
// else that has to produce the same ramp (the renderer's tempo-locked LFO).
#pragma once

#include <cmath>
#include <cstdint>

namespace OrvelLfoPhase {

// A quantity that grows linearly with the frame count: cycles of the free
// oscillator, or beats of the song. The value at a frame is computed from the
// frame count since the anchor, never summed frame by frame: the only
// rounding is that of one product and one sum, so the error does not grow
// with the run time (after 24 h at 48 kHz and 20 Hz the product is below
// 2e6, one rounding of which is under 3e-10).
struct Ramp {
    double anchor = 0.0;   // the value at the anchor frame
    double perFrame = 0.0; // the increase per frame
    uint64_t elapsed = 0;  // frames from the anchor to the next frame to compute

    // The value at the next frame + offset.
    double valueAt(uint32_t offset) const noexcept {
        return anchor + perFrame * static_cast<double>(elapsed + offset);
    }

    void advance(uint32_t frames) noexcept { elapsed += frames; }

    // Continues from value at the next frame, growing by perFrame from there.
    void restart(double value, double newPerFrame) noexcept {
        anchor = value;
        perFrame = newPerFrame;
        elapsed = 0;
    }

    // A new speed from the next frame on, without a jump in the value.
    void changeSpeed(double newPerFrame) noexcept { restart(valueAt(0), newPerFrame); }
};

// The fractional part of x as a sample in [0, 1). A value that rounds up to
// 1.0f is the wrap itself and becomes 0; a non-finite x gives 0.
inline float wrapPhase(double x) noexcept {
    const float phase = static_cast<float>(x - std::floor(x));
    return phase < 1.0f ? phase : 0.0f;
}

// Song beats per frame at a tempo and transport speed.
inline double beatsPerFrame(double beatsPerMinute, double speed, double sampleRate) noexcept {
    return beatsPerMinute * speed / 60.0 / sampleRate;
}

// The phase at a song position: one cycle per beatsPerCycle beats, shifted by
// offset cycles.
inline float syncedPhase(double beat, double beatsPerCycle, double offset) noexcept {
    return wrapPhase(offset + beat / beatsPerCycle);
}

// The phase of the free oscillator after cycles cycles, shifted by offset.
inline float freePhase(double cycles, double offset) noexcept {
    return wrapPhase(offset + cycles);
}

} // namespace OrvelLfoPhase
