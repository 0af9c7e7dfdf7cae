// SPDX-License-Identifier: BSL-1.0
// The seven smoothers and the engage amount side by side, in two groups of
// four lanes: {depth, cut, low, high} and {fb, dry, wet, engage}. Each lane
// rounds its product and its sum separately, exactly as Smoothers::step and
// Engage::step do (the build contracts nothing), so the lanes give the same
// values; the feedback gain's target, fbScale times the depth of the same
// frame, enters its lane by itself: both in lane 0, it takes one scalar
// product that keeps the other lanes' targets.
#pragma once

#include "ChunkSignals.hpp"
#include "dsp/Engage.hpp"
#include "dsp/Smoothers.hpp"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace OrvelPhaserDsp {

struct SmootherLanes {
    using Lanes = float __attribute__((vector_size(16)));

    Lanes first;
    Lanes second;
    Lanes firstTarget;
    Lanes secondTarget; // lane 0 holds fbScale, the factor of the depth
    Lanes pole;

    static SmootherLanes from(const Smoothers& s, const Engage& e) {
        const SmootherTargets& t = s.target;
        return {Lanes{s.depth, s.cut, s.low, s.high}, Lanes{s.fb, s.dry, s.wet, e.amount},
                Lanes{t.depth, t.cut, t.low, t.high}, Lanes{t.fbScale, t.dry, t.wet, e.target},
                Lanes{s.pole, s.pole, s.pole, s.pole}};
    }

    void to(Smoothers& s, Engage& e) const {
        s.depth = first[0];
        s.cut = first[1];
        s.low = first[2];
        s.high = first[3];
        s.fb = second[0];
        s.dry = second[1];
        s.wet = second[2];
        e.amount = second[3];
    }

    void step() {
        first = pole * first + firstTarget;
        second = pole * second + targetOfSecond();
    }

    // The values of frame i; with the sweep limits and the engage amount at
    // rest, those of the others only (the later steps read the held ones).
    template <bool kRestHeld>
    void storeAt(SmoothedSignals& signals, int i) const {
        signals.cut.frames()[i] = first[1];
        signals.fb.frames()[i] = second[0];
        signals.dry.frames()[i] = second[1];
        signals.wet.frames()[i] = second[2];
        if constexpr (!kRestHeld) {
            signals.low.frames()[i] = first[2];
            signals.high.frames()[i] = first[3];
            signals.e.frames()[i] = second[3];
        }
    }

    // The second group's targets, the depth of this step times fbScale in
    // lane 0.
    Lanes targetOfSecond() const {
#if defined(__SSE2__)
        return _mm_mul_ss(secondTarget, first);
#else
        Lanes target = secondTarget;
        target[0] = secondTarget[0] * first[0];
        return target;
#endif
    }

#if defined(__SSE2__)
    // Four steps, the values of frames i to i + 3 as storeAt gives them. The
    // steps' lanes are turned into four frames of each signal (a 4 by 4
    // transpose), so that each signal takes one store instead of a lane
    // taken out and stored per frame.
    template <bool kRestHeld>
    void stepFourAt(SmoothedSignals& signals, int i) {
        __m128 f0, f1, f2, f3, s0, s1, s2, s3;
        stepInto(f0, s0);
        stepInto(f1, s1);
        stepInto(f2, s2);
        stepInto(f3, s3);
        _MM_TRANSPOSE4_PS(f0, f1, f2, f3); // depth, cut, low, high
        _MM_TRANSPOSE4_PS(s0, s1, s2, s3); // fb, dry, wet, engage
        _mm_storeu_ps(signals.cut.frames() + i, f1);
        _mm_storeu_ps(signals.fb.frames() + i, s0);
        _mm_storeu_ps(signals.dry.frames() + i, s1);
        _mm_storeu_ps(signals.wet.frames() + i, s2);
        if constexpr (!kRestHeld) {
            _mm_storeu_ps(signals.low.frames() + i, f2);
            _mm_storeu_ps(signals.high.frames() + i, f3);
            _mm_storeu_ps(signals.e.frames() + i, s3);
        }
    }

private:
    void stepInto(__m128& firstValues, __m128& secondValues) {
        step();
        firstValues = first;
        secondValues = second;
    }
#endif
};

} // namespace OrvelPhaserDsp
