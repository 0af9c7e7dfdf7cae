// SPDX-License-Identifier: BSL-1.0
// The seven smoothers and the engage amount side by side, in two groups of
// four lanes: {cut, depth, low, high} and {fb, dry, wet, engage}. Each lane
// rounds its product and its sum separately, exactly as Smoothers::step and
// Engage::step do (the build contracts nothing), so the lanes give the same
// values; the feedback gain's target, fbScale times the depth of the same
// frame, enters its lane by itself.
#pragma once

#include "ChunkSignals.hpp"
#include "dsp/Engage.hpp"
#include "dsp/Smoothers.hpp"

namespace OrvelPhaserDsp {

struct SmootherLanes {
    using Lanes = float __attribute__((vector_size(16)));

    Lanes first;
    Lanes second;
    Lanes firstTarget;
    Lanes secondTarget; // lane 0 is replaced by fbScale times the depth
    Lanes pole;
    float fbScale;

    static SmootherLanes from(const Smoothers& s, const Engage& e) {
        const SmootherTargets& t = s.target;
        return {Lanes{s.cut, s.depth, s.low, s.high},  Lanes{s.fb, s.dry, s.wet, e.amount},
                Lanes{t.cut, t.depth, t.low, t.high},  Lanes{0.0f, t.dry, t.wet, e.target},
                Lanes{s.pole, s.pole, s.pole, s.pole}, t.fbScale};
    }

    void to(Smoothers& s, Engage& e) const {
        s.cut = first[0];
        s.depth = first[1];
        s.low = first[2];
        s.high = first[3];
        s.fb = second[0];
        s.dry = second[1];
        s.wet = second[2];
        e.amount = second[3];
    }

    void step() {
        first = pole * first + firstTarget;
        Lanes target = secondTarget;
        target[0] = fbScale * first[1];
        second = pole * second + target;
    }

    // The values of frame i; with the sweep limits and the engage amount at
    // rest, those of the others only (the later steps read the held ones).
    template <bool kRestHeld>
    void storeAt(SmoothedSignals& signals, int i) const {
        signals.cut.frames()[i] = first[0];
        signals.fb.frames()[i] = second[0];
        signals.dry.frames()[i] = second[1];
        signals.wet.frames()[i] = second[2];
        if constexpr (!kRestHeld) {
            signals.low.frames()[i] = first[2];
            signals.high.frames()[i] = first[3];
            signals.e.frames()[i] = second[3];
        }
    }
};

} // namespace OrvelPhaserDsp
