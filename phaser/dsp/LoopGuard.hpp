// SPDX-License-Identifier: BSL-1.0
// The guard against a loop pumped by its coefficient. A coefficient that
// moves fast (audio or noise on the LFO input) can make the time-varying loop
// gain exceed 1 although every single coefficient is stable; the non-finite
// rule (the state starts again from silence after a call that left it not
// finite) only catches what has already overflowed. So once per chunk of up
// to 32 frames: a chunk whose chain output exceeds kMaxResonance times the
// input's recent peak, or whose loop overflowed, is pumped: its wet signal is
// dropped and the loop starts again from silence.
#pragma once

#include "AllpassLoop.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OrvelPhaserDsp {

// The loop's resonance at the deepest feedback brings the chain output to at
// most 1 / (1 - 0.99) = 100 times its input; legitimate sweeps stay below 20.
constexpr float kMaxResonance = 99.0f;
// Where the guard's bound saturates.
constexpr float kLargest = std::numeric_limits<float>::max();
// ln 2 / 10 s: the guard's memory of the input peak halves every 10 s, far
// more slowly than the loop rings out (a time constant of about 1.6 s at the
// bottom of the sweep at depth 99).
constexpr float kPeakHalvingRate = 0.06931472f;
// The most frames the guard looks at at once: decayOver squares up to it.
constexpr int kGuardChunk = 32;

// 0 when every field is finite and NaN when one is not: their sum minus
// itself. A sum that overflows gives NaN too, which only a loop near the
// largest float reaches.
inline float d_nonFiniteProbe(const AllpassLoop& s) {
    const float sum = ((s.highPass + s.stage1) + (s.stage2 + s.stage3)) + (s.stage4 + s.chainOut);
    return sum - sum;
}

struct LoopGuard {
    float decay;     // of the peak, per frame
    float inputPeak; // the input's recent peak

    static float decayFor(float fs) { return std::exp(-(kPeakHalvingRate / fs)); }

    // After the loop ran a chunk of frames: inputChunkPeak and chainPeak are
    // the largest magnitudes of its input and of its chain output, dcState
    // the DC blocker's state after it. True when the chunk was pumped: the
    // loop is then reset, and its chain output is to be dropped. Inlined by
    // force: inside the large compute the compiler would call it, and a call
    // of a few frames pays for the call.
    __attribute__((always_inline)) bool pumpedChunk(float inputChunkPeak, float chainPeak,
                                                    AllpassLoop& loop, float dcState, int frames) {
        inputPeak = std::max(inputPeak * decayOver(frames), inputChunkPeak);
        if (!pumped(chainPeak, loop, dcState))
            return false;
        loop = AllpassLoop{};
        return true;
    }

    // kMaxResonance times the peak, but no more than the room the input
    // leaves below the largest float: the product alone is infinite for a
    // peak above FLT_MAX / 99 and would pass every chunk, and a wet signal
    // within it could carry the mix beside such an input past the largest
    // float. Near the top of the range the wet signal is dropped instead (an
    // infinite peak leaves no room at all); below a peak of FLT_MAX / 100 the
    // bound is the product.
    float bound() const { return std::min(kMaxResonance * inputPeak, kLargest - inputPeak); }

    // The chain output's peak beyond the bound; or a loop whose values passed
    // the largest float inside the chunk: its chain output can then turn NaN
    // without ever having been infinite, and the peak passes NaN over. The
    // high-pass state keeps whatever non-finite value the chain output had,
    // so the loop state at the chunk's end tells. A non-finite input sample,
    // which leaves the DC blocker's state non-finite, is the non-finite
    // rule's case instead. One test decides the common case: the probe adds
    // nothing to a finite loop's peak.
    bool pumped(float peak, const AllpassLoop& s, float dcState) const {
        if (peak + d_nonFiniteProbe(s) <= bound())
            return false;
        return peak > bound() || std::isfinite(dcState);
    }

    // decay^frames, for 1 to 32 frames, by squaring. Over the bits of a
    // chunk's frame count, so that for a full chunk or a short call (a
    // constant) it folds to its squarings.
    float decayOver(int frames) const {
        float power = 1.0f;
        float square = decay;
#pragma GCC unroll 6
        for (int bit = 1; bit <= kGuardChunk; bit <<= 1) {
            if (frames & bit)
                power *= square;
            square *= square;
        }
        return power;
    }
};

} // namespace OrvelPhaserDsp
