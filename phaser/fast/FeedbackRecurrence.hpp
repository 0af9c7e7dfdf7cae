// SPDX-License-Identifier: BSL-1.0
// The feedback loop of dsp/AllpassLoop.hpp over a run of frames, regrouped so
// that the chain of operations from one frame to the next is short: the one
// inherently sequential part of the processing.
//
// What it equals. With the section states w1..w4, the chain output o, the
// high-pass state h, the coefficient c, the pole a and the feedback gain fb
// of frame n, AllpassLoop::step computes
//     h' = a h + o
//     w1' = d + fb (1 + a) / 2 (h' - h) - c w1
//     w(k+1)' = c wk' + wk - c w(k+1)        (k = 1, 2, 3)
//     o' = c w4' + w4
// (primes at frame n, the rest at n - 1). Let b(k+1) = wk - c w(k+1), known
// before frame n. Then
//     w2' = c w1' + b2
//     w3' = c w2' + b3 = c^2 w1' + (c b2 + b3)          = c^2 w1' + p3
//     w4' = c w3' + b4 = c^3 w1' + (c p3 + b4)          = c^3 w1' + p4
//     o'  = c w4' + w4 = c^4 w1' + (c^2 p3 + c b4 + w4) = c^4 w1' + q
// and, with the loop gain g = fb (1 + a) / 2, the feedback is
// g (h' - h) = g ((a - 1) h + o) = g (a - 1) h + g o, so
//     w1' = ((d - c w1) + g (a - 1) h) + g o.
// From one frame's o to the next only w1' (one product and one sum on o) and
// c^4 w1' + q remain. The rest waits beside them, written so that the states
// a frame leaves reach the next frame's p3 and q in few steps:
//     p3 = (c w1 - c w3) + (1 - c^2) w2
//     q  = c^2 p3 + (c w3 + (1 - c^2) w4)
// with 1 - c^2 as (1 - c)(1 + c), which keeps its precision where c nears -1,
// and c w1 and c w3 each worked out once for two uses. A frame's steps are
// written in the order of that chain, w1' and o' first: the processor starts
// the oldest ready operation first, so the chain does not wait behind the
// work beside it. The grouping rounds differently from the step, by a few
// ulp that the loop's resonance amplifies (the tests hold the two together
// within 3e-5 of the peak).
#pragma once

#include "dsp/AllpassLoop.hpp"

#include <algorithm>

namespace OrvelPhaserDsp {

// Frames of the recurrence whose per-frame factors are prepared together.
constexpr int kLoopFrames = 32;

// What each frame needs beside its state, prepared for a run of frames in
// one pass that runs as vector operations.
struct LoopFactors {
    alignas(16) float c2[kLoopFrames];
    alignas(16) float c3[kLoopFrames];
    alignas(16) float c4[kLoopFrames];
    alignas(16) float rest[kLoopFrames]; // (1 - c)(1 + c)
    alignas(16) float gain[kLoopFrames];
    alignas(16) float riseGain[kLoopFrames]; // g (a - 1)
};

// Inlined by force: inside the large compute the compiler would call it, and
// a call of a few frames pays for the call.
template <typename Pole, typename Gain>
__attribute__((always_inline)) inline void d_prepareFactors(Pole pole, Gain loopGain,
                                                            const float* coefficient, int first,
                                                            int frames, LoopFactors& f) {
    for (int i = 0; i < frames; ++i) {
        const float c = coefficient[first + i];
        const float c2 = c * c;
        const float a = pole[first + i];
        const float g = loopGain[first + i];
        f.c2[i] = c2;
        f.c3[i] = c2 * c;
        f.c4[i] = c2 * c2;
        f.rest[i] = (1.0f - c) * (1.0f + c);
        f.gain[i] = g;
        f.riseGain[i] = g * (a - 1.0f);
    }
}

// The recurrence over the frames from first to end of values indexed by
// frame: the pole a, the loop gain g (see dsp/AllpassLoop.hpp,
// d_loopGainOf) and the coefficient; drive(i), called once per frame in
// order, gives the input d of section 1 before the feedback is added.
// beside(i), also called once per frame, is independent work that fills the
// issue slots the recurrence leaves idle while each frame waits for the one
// before.
template <typename Pole, typename Gain, typename Drive, typename Beside>
void d_feedbackRecurrence(AllpassLoop& state, Pole pole, Gain loopGain, const float* coefficient,
                          Drive drive, Beside beside, float* chainOut, int first, int end) {
    AllpassLoop s = state;
    LoopFactors f;
    for (int done = first; done < end;) {
        const int run = std::min(kLoopFrames, end - done);
        d_prepareFactors(pole, loopGain, coefficient, done, run, f);
        for (int i = 0; i < run; ++i) {
            const float c = coefficient[done + i];
            const AllpassLoop last = s;
            const float cw1 = c * last.stage1;
            const float held = (drive(done + i) - cw1) + f.riseGain[i] * last.highPass;
            s.stage1 = held + f.gain[i] * last.chainOut;
            const float cw3 = c * last.stage3;
            const float p3 = (cw1 - cw3) + f.rest[i] * last.stage2;
            const float q = f.c2[i] * p3 + (cw3 + f.rest[i] * last.stage4);
            s.chainOut = f.c4[i] * s.stage1 + q;
            chainOut[done + i] = s.chainOut;
            s.highPass = pole[done + i] * last.highPass + last.chainOut;
            const float b2 = last.stage1 - c * last.stage2;
            s.stage2 = c * s.stage1 + b2;
            s.stage3 = f.c2[i] * s.stage1 + p3;
            const float b4 = last.stage3 - c * last.stage4;
            const float p4 = c * p3 + b4;
            s.stage4 = f.c3[i] * s.stage1 + p4;
            beside(done + i);
        }
        done += run;
    }
    state = s;
}

} // namespace OrvelPhaserDsp
