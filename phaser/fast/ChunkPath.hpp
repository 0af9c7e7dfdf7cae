// SPDX-License-Identifier: BSL-1.0
// One call's signal path, chunk by chunk: the blocks of dsp/ loaded from the
// processor's record, run over each chunk in the order of a frame (the
// smoothers and the engage amount, the sweep, the coefficients and poles, the
// feedback loop with the DC blocker inside it, the loop guard, the mix) and
// stored back. Beside the plain order it keeps what saves time and changes no
// value: chunks whose smoothers are at rest work out what depends on them
// once; a moving chunk's smoothing of the next chunk runs beside its loop,
// and a whole chunk smoothed where it runs starts its loop after a part of
// its smoothing, the rest beside it (SignalPath::computeSmoothedChunk, in
// fast/FastPath.cpp).
// Frames whose sweep limits are at rest take the coefficient in its segment
// form (fast/SweepPowers.hpp), within rounding of the plain one.
// Included by the fast path's unit alone (fast/FastPath.cpp).
#pragma once

#include "ChunkSignals.hpp"
#include "FeedbackRecurrence.hpp"
#include "Processor.hpp"
#include "SmootherLanes.hpp"
#include "VectorMath.hpp"
#include "dsp/AllpassLoop.hpp"
#include "dsp/DcBlocker.hpp"
#include "dsp/Engage.hpp"
#include "dsp/LoopGuard.hpp"
#include "dsp/Mix.hpp"
#include "dsp/Smoothers.hpp"
#include "dsp/SweepTable.hpp"

#include <algorithm>
#include <iterator>

namespace OrvelPhaserDsp {

// Calls of up to this many frames run through the chunk's steps made for their
// own frame count (see fast/FastPath.cpp).
constexpr int kShortCall = 8;
// Below this many frames the smoothers step one at a time.
constexpr int kFramesWorthLanes = 4;
static_assert(kChunk == kGuardChunk && kChunk == kLoopFrames,
              "the guard and the recurrence take a chunk at a time");

// The blocks' state to and from the processor's fields.

inline Smoothers d_loadSmoothers(const mydsp& d) {
    return {d.smoothPole,    d.callValues.smoothers, d.cutoffState,  d.depthState,  d.lowNoteState,
            d.highNoteState, d.feedbackGainState,    d.dryGainState, d.wetGainState};
}

// The sweep limits only when they may have moved.
inline void d_storeSmoothers(const Smoothers& s, bool limitsMoved, mydsp& d) {
    d.cutoffState = s.cut;
    d.depthState = s.depth;
    if (limitsMoved) {
        d.lowNoteState = s.low;
        d.highNoteState = s.high;
    }
    d.feedbackGainState = s.fb;
    d.dryGainState = s.dry;
    d.wetGainState = s.wet;
}

inline Engage d_loadEngage(const mydsp& d) {
    return {d.smoothPole, d.callValues.engage, d.engageState};
}

// The meter follows the engage amount.
inline void d_storeEngage(const Engage& e, mydsp& d) {
    d.engageState = e.amount;
    d.bypassMeter = e.amount;
}

inline DcBlocker d_loadDcBlocker(const mydsp& d) {
    return {d.dcPole, d.dcB0, d.dcB1, d.inputDcState, d.dcB0 * d.inputDcState};
}

// The loop's signals beside the processor's fields that keep them.
struct LoopField {
    float AllpassLoop::*signal;
    float mydsp::*field;
};

constexpr LoopField kLoopFields[] = {{&AllpassLoop::highPass, &mydsp::feedbackHpState},
                                     {&AllpassLoop::stage1, &mydsp::stage1State},
                                     {&AllpassLoop::stage2, &mydsp::stage2State},
                                     {&AllpassLoop::stage3, &mydsp::stage3State},
                                     {&AllpassLoop::stage4, &mydsp::stage4State},
                                     {&AllpassLoop::chainOut, &mydsp::chainOutState}};
static_assert(std::size(kLoopFields) * sizeof(float) == sizeof(AllpassLoop),
              "every signal of the loop has its field");

inline AllpassLoop d_loadLoop(const mydsp& d) {
    AllpassLoop s;
#pragma GCC unroll 6
    for (const LoopField& f : kLoopFields)
        s.*f.signal = d.*f.field;
    return s;
}

inline void d_storeLoop(const AllpassLoop& s, mydsp& d) {
#pragma GCC unroll 6
    for (const LoopField& f : kLoopFields)
        d.*f.field = s.*f.signal;
}

struct LoopGain {
    const float* a;
    const float* fb;
    float operator[](int i) const { return d_loopGainOf(a[i], fb[i]); }
};

// The feedback loop over a chunk, with what it needs worked out for every
// frame first. Its state stays in the processor, which each run reads and
// writes back: a call copies none of it. The DC blocker's recursion runs
// inside the loop's: a chain of its own, it waits there beside the longer one.
struct FeedbackLoop {
    mydsp* processor;
    float hpScale;  // the cut-off in Hz to the angular frequency per frame
    float omega440; // the reference note's angular frequency per frame

    // c[i] = d_coefficientAt(omega440, low[i], high[i], sweep[i]).
    template <typename Notes>
    void coefficients(Notes low, Notes high, const Signal& sweep, Signal& c, int frames) const {
        const float* s = sweep.frames();
        float* v = c.frames();
        for (int i = 0; i < frames; ++i)
            v[i] = d_noteOctaves(low[i], high[i], s[i]);
        d_exp2Frames(v, frames);
        for (int i = 0; i < frames; ++i)
            v[i] = d_coefficientOf(omega440, v[i]);
    }

    // The same for sweep limits at rest, in the segment form (see
    // fast/SweepPowers.hpp): c[i] for the frame's LFO phase lfo[i].
    void restingCoefficients(float low, float high, const float* lfo, float* c, int frames) const {
        segmentCoefficients(restingPowers(low, high), lfo, c, frames);
    }

    // The segment form's table for these limits at rest.
    const SweepPower* restingPowers(float low, float high) const {
        return processor->sweepPowers.forLimits(low, high, omega440);
    }

    // The same from the segment form's table for these limits. A short call
    // keeps the general form: there the test for one segment costs more than
    // it saves.
    static void segmentCoefficients(const SweepPower* powers, const float* lfo, float* c,
                                    int frames) {
        d_sweepIndices(lfo, c, frames);
        const int entry = frames > kShortCall ? d_commonEntry(c, frames) : -1;
        if (entry >= 0)
            d_oneSegmentCoefficients(powers, entry, c, frames);
        else
            d_segmentCoefficients(powers, c, frames);
    }

    // a[i] = d_poleAt(cut[i], hpScale) for the frames from first to end.
    void highPassPoles(const Signal& cut, Signal& a, int first, int end) const {
        const float* f = cut.frames();
        float* v = a.frames();
        for (int i = first; i < end; ++i)
            v[i] = d_poleExponent(f[i], hpScale);
        d_expFrames(v + first, end - first);
    }

    void load(mydsp& d) {
        processor = &d;
        hpScale = d.invSampleRate * kTwoPi;
        omega440 = d.omega440;
    }

    // A cut-off at rest while other smoothers move: its pole for every frame,
    // without an exponential per frame. Out of line, so that it does not
    // weigh on how the compiler lays out the chunk's other paths.
    __attribute__((noinline)) void holdPoles(float cut, Signal& a, int frames) {
        std::fill(a.frames(), a.frames() + frames, poleHeldAt(cut));
    }

    // The pole for a cut-off held over the chunk, worked out again only when
    // the cut-off moved.
    float poleHeldAt(float cut) {
        mydsp& d = *processor;
        if (!d_sameBits(cut, d.heldCutoff)) {
            d.heldCutoff = cut;
            d.heldPole = d_poleAt(cut, hpScale);
        }
        return d.heldPole;
    }

    // The loop, then the guard over the chunk: o receives the chain output,
    // zeroed when the guard found the chunk pumped.
    template <typename Pole, typename Gain, typename Beside>
    void run(const float* input, Pole a, Gain loopGain, const Signal& c, Signal& o, int frames,
             Beside beside) const;
};

// The feedback loop over one chunk: its state loaded from the processor, run
// over the chunk's frames in one part or several (a frame depends only on
// the state the frame before leaves, so parts give the values of one run),
// then the guard over the chunk and the state stored back.
struct ChunkLoop {
    mydsp& d;
    const float* input;
    AllpassLoop s;
    DcBlocker blocker;

    ChunkLoop(mydsp& processor, const float* chunkInput)
        : d(processor), input(chunkInput), s(d_loadLoop(processor)),
          blocker(d_loadDcBlocker(processor)) {}

    // The frames from first to end: o receives their chain output.
    template <typename Pole, typename Gain, typename Beside>
    void part(Pole a, Gain loopGain, const Signal& c, Signal& o, int first, int end,
              Beside beside) {
        d_feedbackRecurrence(
            s, a, loopGain, c.frames(), [this](int i) { return blocker.step(input[i]); }, beside,
            o.frames(), first, end);
    }

    // The guard over the chunk's frames, which zeroes o when it finds the
    // chunk pumped, and the state back into the processor.
    void finish(Signal& o, int frames) {
        LoopGuard guard{d.guardDecay, d.inputPeakState};
        if (guard.pumpedChunk(d_peakOf(input, frames), d_peakOf(o.frames(), frames), s, blocker.u,
                              frames))
            std::fill(o.frames(), o.frames() + frames, 0.0f);
        d_storeLoop(s, d);
        d.inputDcState = blocker.u;
        d.inputPeakState = guard.inputPeak;
    }
};

template <typename Pole, typename Gain, typename Beside>
void FeedbackLoop::run(const float* input, Pole a, Gain loopGain, const Signal& c, Signal& o,
                       int frames, Beside beside) const {
    ChunkLoop chunk(*processor, input);
    chunk.part(a, loopGain, c, o, 0, frames, beside);
    chunk.finish(o, frames);
}

// output[i] = d_mixFrame(input[i], o[i], dry[i], wet[i], e[i]).
template <typename Gain, typename Amount>
void d_mixOutput(const float* input, const Signal& o, Gain dry, Gain wet, Amount e, float* output,
                 int frames) {
    const float* w = o.frames();
    for (int i = 0; i < frames; ++i)
        output[i] = d_mixFrame(input[i], w[i], dry[i], wet[i], e[i]);
}

// The values of frame i; with the sweep limits and the engage amount at
// rest, those of the others only, as SmootherLanes::storeAt.
template <bool kRestHeld>
void d_storeAt(const Smoothers& s, const Engage& e, SmoothedSignals& signals, int i) {
    signals.cut.frames()[i] = s.cut;
    signals.fb.frames()[i] = s.fb;
    signals.dry.frames()[i] = s.dry;
    signals.wet.frames()[i] = s.wet;
    if constexpr (!kRestHeld) {
        signals.low.frames()[i] = s.low;
        signals.high.frames()[i] = s.high;
        signals.e.frames()[i] = e.amount;
    }
}

// Steps the lanes over the frames from first to end, storing the values of
// each (SmootherLanes::storeAt).
template <bool kRestHeld>
void d_stepLanes(SmootherLanes& lanes, SmoothedSignals& signals, int first, int end) {
    int i = first;
#if defined(__SSE2__)
    for (; i + 4 <= end; i += 4)
        lanes.stepFourAt<kRestHeld>(signals, i);
#endif
    for (; i < end; ++i) {
        lanes.step();
        lanes.storeAt<kRestHeld>(signals, i);
    }
}

// The next chunk's smoothing beside a chunk's loop, its frame i at the
// loop's frame i: kEveryFrame, it has as many frames as the loop.
template <bool kRestHeld, bool kEveryFrame>
struct SmoothingAhead {
    SmootherLanes& lanes;
    SmoothedSignals& signals;
    int frames;

    void operator()(int i) const {
        if (kEveryFrame || i < frames) {
            lanes.step();
            lanes.storeAt<kRestHeld>(signals, i);
        }
    }
};

// Smoothing beside a part of a chunk's loop, two steps at each of its
// frames: the loop's frame i steps the frames offset + 2 i and the one after,
// those before end. Two steps wait on each other less long than a frame of
// the loop on the frame before.
struct TwoStepsBeside {
    SmootherLanes& lanes;
    SmoothedSignals& signals;
    int offset;
    int end;

    void operator()(int i) const {
        const int frame = offset + 2 * i;
        if (frame < end)
            stepAt(frame);
        if (frame + 1 < end)
            stepAt(frame + 1);
    }

    void stepAt(int frame) const {
        lanes.step();
        lanes.storeAt<true>(signals, frame);
    }
};

// A whole chunk smoothed where it runs smooths these frames before its loop:
// beside the loop's first part over them the rest of the chunk, beside the
// second part the next chunk.
constexpr int kFirstLoopPart = 12;
static_assert(2 * kFirstLoopPart >= kChunk - kFirstLoopPart &&
                  2 * (kChunk - kFirstLoopPart) >= kChunk,
              "two steps beside each frame of the loop smooth the rest of the chunk and the next");

// Every block of the signal path for one call: the smoothers and the engage
// amount loaded from the processor, the loop reading and writing its state
// there.
struct SignalPath {
    Smoothers smoothers;
    Engage engage;
    FeedbackLoop loop;

    void load(mydsp& d) {
        smoothers = d_loadSmoothers(d);
        engage = d_loadEngage(d);
        loop.load(d);
        fKnownAtRest = d.callValues.atRest;
    }

    // Stores the path into the processor after a call; smoothersMoved false
    // when they are known to be as loaded, limitsMoved false when the sweep
    // limits and the engage amount are.
    void store(mydsp& d, bool smoothersMoved = true, bool limitsMoved = true) const {
        if (smoothersMoved)
            d_storeSmoothers(smoothers, limitsMoved, d);
        if (limitsMoved)
            d_storeEngage(engage, d);
        d.callValues.atRest = fKnownAtRest;
        if (limitsMoved)
            d.callValues.limitsAtRest = fKnownAtRest || fRestHeld || limitsAtRest();
        restartIfNotFinite(d);
    }

    // The end of every call. One non-finite sample would otherwise silence
    // the effect for good: the state starts again from silence.
    static void restartIfNotFinite(mydsp& d) {
        if (!d.stateIsFinite())
            d.clear();
    }

    // What a call knows at rest from the calls before (see CallValues):
    // nothing, the sweep limits and the engage amount, or every smoother and
    // the engage amount. Every smoother at rest, so are the limits: the sum
    // of the two marks is the kind.
    enum class Known { Nothing, Limits, Everything };

    // A call of kFrames frames, at most kShortCall: one chunk.
    template <int kFrames, Known kKnown>
    static void computeShortCall(mydsp& d, const float* input, const float* lfo, float* output);

    // A call of more than kShortCall frames, chunk by chunk.
    static void computeLongCall(mydsp& d, const float* input, const float* lfo, float* output,
                                int count);

    // next: the frames of the call's following chunk, 0 after the last.
    // kLimitsKnown: the sweep limits and the engage amount are known at rest.
    template <bool kLimitsKnown = false>
    void computeChunk(const SweepSegments& table, const float* input, const float* lfo,
                      float* output, int frames, int next);

private:
    // kLimitsKnown: the sweep limits and the engage amount are known at rest,
    // and only the others are tested.
    template <bool kLimitsKnown = false>
    bool atRest() const {
        return kLimitsKnown ? smoothers.allButLimitsAtRest()
                            : smoothers.atRest() && engage.atRest();
    }
    bool limitsAtRest() const { return smoothers.limitsAtRest() && engage.atRest(); }
    // The first of the frames whose smoothed sweep limits are both at rest
    // (then so are those of every later frame), frames if none is.
    int limitsRestFrom(const float* low, const float* high, int frames) const {
        const auto resting = [this, low, high](int i) {
            return d_atRest(smoothers.pole, low[i], smoothers.target.low) &&
                   d_atRest(smoothers.pole, high[i], smoothers.target.high);
        };
        if (!resting(frames - 1))
            return frames;
        int i = 0;
        while (!resting(i))
            ++i;
        return i;
    }
    template <bool kRestHeld>
    void smooth(SmoothedSignals& signals, int frames);
    void smoothBesideCoefficients(SmoothedSignals& signals, const float* lfo, float* c, int frames);
    void computeSmoothedChunk(const float* input, const float* lfo, float* output, int next);
    template <bool kLimitsKnown>
    void computeMovingChunk(const SweepSegments& table, const float* input, const float* lfo,
                            float* output, int frames, int next);
    // kRestHeld: the sweep limits and the engage amount are at rest;
    // kLimitsKnown: known so from the calls before.
    template <bool kRestHeld, bool kLimitsKnown = false>
    void computeMovingChunkAs(const SweepSegments& table, const float* input, const float* lfo,
                              float* output, int frames, int next);
    // kKnown: what an earlier call made for the smoothers' values (see
    // CallValues): with every smoother at rest, the held pole and the segment
    // form; with the sweep limits at rest, the segment form.
    template <Known kKnown>
    void computeSteadyChunk(const float* input, const float* lfo, float* output, int frames);
    // The coefficients for the sweep limits at rest; kMade: their segment
    // form was made by an earlier call (see CallValues), and is read without
    // a test or a call for its making.
    template <bool kMade>
    void restingCoefficients(const float* lfo, float* c, int frames) {
        if (kMade)
            FeedbackLoop::segmentCoefficients(loop.processor->sweepPowers.segments.data(), lfo, c,
                                              frames);
        else
            loop.restingCoefficients(smoothers.low, smoothers.high, lfo, c, frames);
    }

    // The smoothed signals of this chunk and of the next; the next chunk's
    // are worked out beside this chunk's feedback loop when the smoothers
    // move on (smoothedAhead frames of them).
    SmoothedSignals fSmoothed[2];
    int fCurrent = 0;
    int fSmoothedAhead = 0;
    // Found at rest by an earlier chunk, of this call or of an earlier one.
    bool fKnownAtRest = false;
    // The sweep limits and the engage amount, and the feedback cut-off, were
    // at rest where the smoothing of the current chunk started.
    bool fRestHeld = false;
    bool fCutHeld = false;
};

// Every smoother and the engage amount in one pass; for a few frames one at
// a time, which costs less than filling the lanes (the same operations give
// the same values either way).
template <bool kRestHeld>
void SignalPath::smooth(SmoothedSignals& signals, int frames) {
    if (frames < kFramesWorthLanes) {
        Smoothers s = smoothers;
        Engage e = engage;
        for (int i = 0; i < frames; ++i) {
            s.stepAllButLimits();
            if constexpr (!kRestHeld) {
                s.stepLimits();
                e.step();
            }
            d_storeAt<kRestHeld>(s, e, signals, i);
        }
        smoothers = s;
        engage = e;
        return;
    }
    SmootherLanes lanes = SmootherLanes::from(smoothers, engage);
    d_stepLanes<kRestHeld>(lanes, signals, 0, frames);
    lanes.to(smoothers, engage);
}

// The smoothing of a chunk whose sweep limits and engage amount are at rest,
// with the coefficients of each short call's worth of frames after their
// steps: they do not wait on the smoothers, so they run while the chain of
// steps does (each step waits on the one before), which the loop waits on.
inline void SignalPath::smoothBesideCoefficients(SmoothedSignals& signals, const float* lfo,
                                                 float* c, int frames) {
    const SweepPower* powers = loop.restingPowers(smoothers.low, smoothers.high);
    SmootherLanes lanes = SmootherLanes::from(smoothers, engage);
    for (int first = 0; first < frames; first += kShortCall) {
        const int end = std::min(frames, first + kShortCall);
        d_stepLanes<true>(lanes, signals, first, end);
        FeedbackLoop::segmentCoefficients(powers, lfo + first, c + first, end - first);
    }
    lanes.to(smoothers, engage);
}

template <bool kLimitsKnown>
inline void SignalPath::computeChunk(const SweepSegments& table, const float* input,
                                     const float* lfo, float* output, int frames, int next) {
    // Smoothed ahead, the smoothers were moving at the start of this chunk.
    fKnownAtRest = fSmoothedAhead == 0 && (fKnownAtRest || atRest<kLimitsKnown>());
    if (fKnownAtRest)
        computeSteadyChunk<kLimitsKnown ? Known::Limits : Known::Nothing>(input, lfo, output,
                                                                          frames);
    else
        computeMovingChunk<kLimitsKnown>(table, input, lfo, output, frames, next);
}

template <bool kLimitsKnown>
inline void SignalPath::computeMovingChunk(const SweepSegments& table, const float* input,
                                           const float* lfo, float* output, int frames, int next) {
    // Chosen where the chunk's smoothing starts: here, or beside the loop of
    // the chunk before, which kept its choice. What is at rest stays at rest
    // for the rest of the call.
    if (fSmoothedAhead != frames) {
        fRestHeld = kLimitsKnown || (frames > kShortCall && limitsAtRest());
        fCutHeld = frames > kShortCall && smoothers.cutAtRest();
    }
    if (fRestHeld)
        computeMovingChunkAs<true, kLimitsKnown>(table, input, lfo, output, frames, next);
    else
        computeMovingChunkAs<false>(table, input, lfo, output, frames, next);
}

template <bool kRestHeld, bool kLimitsKnown>
void SignalPath::computeMovingChunkAs(const SweepSegments& table, const float* input,
                                      const float* lfo, float* output, int frames, int next) {
    // Smoothed here with the limits at rest, a whole chunk runs its loop
    // beside the smoothing; a shorter one of more frames than a short call,
    // whose frame count is not a constant and for which a loop in two parts
    // costs more than it saves, has its coefficients worked out beside its
    // smoothing.
    const bool smoothedHere = fSmoothedAhead != frames;
    if (kRestHeld && smoothedHere && frames == kChunk) {
        computeSmoothedChunk(input, lfo, output, next);
        return;
    }
    SmoothedSignals& r = fSmoothed[fCurrent];
    Signal a, sweep, c, o;
    const bool besideSmoothing = kRestHeld && smoothedHere && frames > kShortCall;
    if (besideSmoothing)
        smoothBesideCoefficients(r, lfo, c.frames(), frames);
    else if (smoothedHere)
        smooth<kRestHeld>(r, frames);
    if (fCutHeld)
        loop.holdPoles(smoothers.cut, a, frames);
    else
        loop.highPassPoles(r.cut, a, 0, frames);
    if constexpr (kRestHeld) {
        if (!besideSmoothing)
            restingCoefficients<kLimitsKnown>(lfo, c.frames(), frames);
    } else {
        // Each frame whose limits are at rest in the segment form, the others
        // in the plain one: the form of a frame depends on its own values
        // alone, so the output does not depend on how calls split the frames
        // (the editions with the LFO built in split the host's calls).
        const float* low = r.low.frames();
        const float* high = r.high.frames();
        const int rest = limitsRestFrom(low, high, frames);
        if (rest > 0) {
            d_lookUpSweep(table, lfo, sweep.frames(), rest);
            loop.coefficients(low, high, sweep, c, rest);
        }
        if (rest < frames)
            loop.restingCoefficients(low[rest], high[rest], lfo + rest, c.frames() + rest,
                                     frames - rest);
    }
    // The smoothers' chains wait beside the loop's longer one: the next
    // chunk's values are worked out frame by frame inside the loop, while the
    // smoothers go on moving.
    const int ahead = next > 0 && !atRest() ? next : 0;
    const LoopGain gain{a.frames(), r.fb.frames()};
    if (ahead > 0) {
        SmoothedSignals& nextSignals = fSmoothed[1 - fCurrent];
        SmootherLanes lanes = SmootherLanes::from(smoothers, engage);
        const auto runWith = [&](auto beside) {
            loop.run(input, a.frames(), gain, c, o, frames, beside);
        };
        // A next chunk as long as this one, the usual case, takes a step at
        // every frame, without a test per frame.
        if (ahead == frames)
            runWith(SmoothingAhead<kRestHeld, true>{lanes, nextSignals, ahead});
        else
            runWith(SmoothingAhead<kRestHeld, false>{lanes, nextSignals, ahead});
        lanes.to(smoothers, engage);
    } else {
        loop.run(input, a.frames(), gain, c, o, frames, [](int) {});
    }
    if constexpr (kRestHeld)
        d_mixOutput(input, o, r.dry.frames(), r.wet.frames(), Held{engage.amount}, output, frames);
    else
        d_mixOutput(input, o, r.dry.frames(), r.wet.frames(), r.e.frames(), output, frames);
    fSmoothedAhead = ahead;
    fCurrent = 1 - fCurrent;
}

// What depends on the smoothers alone is worked out once for the chunk.
// Made already, the held values are read without a test or a call for their
// making, so that a short call keeps its values in registers.
template <SignalPath::Known kKnown>
inline void SignalPath::computeSteadyChunk(const float* input, const float* lfo, float* output,
                                           int frames) {
    const Smoothers& s = smoothers;
    const mydsp& d = *loop.processor;
    Signal c, o;
    const Held a{kKnown == Known::Everything ? d.heldPole : loop.poleHeldAt(s.cut)};
    restingCoefficients<kKnown != Known::Nothing>(lfo, c.frames(), frames);
    loop.run(input, a, Held{d_loopGainOf(a.value, s.fb)}, c, o, frames, [](int) {});
    d_mixOutput(input, o, Held{s.dry}, Held{s.wet}, Held{engage.amount}, output, frames);
}

} // namespace OrvelPhaserDsp
