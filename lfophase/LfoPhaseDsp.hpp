// SPDX-License-Identifier: BSL-1.0
// The LFO phase generator: a ramp from 0 to 1 per cycle, free running at a
// rate in Hz, or locked to the host's song position and tempo.
#pragma once

#include "LfoPhaseMath.hpp"
#include "ParameterRanges.hpp"
#include "TimePosition.hpp"

#include <cstdint>

namespace OrvelLfoPhase {

// The controls' defaults and ranges; the plug-in's parameter table declares
// the same records to hosts. Values outside a range count as its nearest end,
// NaN as the default.
constexpr PlugKit::ParameterRanges kRateRange{0.5f, 0.01f, 20.0f};
constexpr PlugKit::ParameterRanges kBeatsRange{4.0f, 0.25f, 64.0f};
constexpr PlugKit::ParameterRanges kOffsetRange{0.0f, 0.0f, 1.0f};
constexpr PlugKit::ParameterRanges kSyncRange{1.0f, 0.0f, 1.0f}; // on above one half

class LfoPhaseDsp {
public:
    // Non-real-time: instantiation or a new sample rate. Also resets.
    void setup(double sampleRate) noexcept;

    // Activation: the free ramp starts again at frame 0, and nothing is known
    // of the host's transport. Real-time safe.
    void reset() noexcept;

    // Each takes effect from the next frame computed; values outside their
    // range are limited to it. Real-time safe.
    void setRate(float hz) noexcept;
    void setSync(bool on) noexcept;
    void setBeats(float beatsPerCycle) noexcept;
    void setOffset(float cycles) noexcept;

    // A position report of the host, valid at the next frame computed.
    // Non-finite or non-positive tempi and non-finite speeds and positions
    // are ignored. Real-time safe.
    void follow(const PlugKit::TimePosition& position) noexcept;

    // Writes the next frames of the ramp, each in [0, 1). Real-time safe.
    void compute(float* out, uint32_t frames) noexcept;

    // Moves on by frames as compute does, writing nothing: for a ramp that
    // nobody reads for a while. Real-time safe.
    void skip(uint32_t frames) noexcept;

    // Whether the ramp follows the song (sync on and a tempo received).
    bool followsSong() const noexcept;

private:
    // What the generator knows of the host's transport.
    struct Transport {
        bool hasTempo = false; // a tempo arrived: the ramp follows the song
        double beatsPerMinute = 0.0;
        double speed = 1.0; // a host that never says otherwise is taken to play
    };

    void startFollowing(const double* beat) noexcept;
    double songStep() const noexcept; // song beats per frame now

    double fSampleRate = 48000.0;
    float fRate = kRateRange.defaultValue;
    bool fSync = kSyncRange.defaultValue > 0.5f;
    double fBeatsPerCycle = kBeatsRange.defaultValue;
    double fOffset = kOffsetRange.defaultValue;
    Ramp fCycles; // the free oscillator, counted from activation
    Ramp fBeats;  // the song position, while the host has sent a tempo
    Transport fTransport;
};

} // namespace OrvelLfoPhase
