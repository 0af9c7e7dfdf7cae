// SPDX-License-Identifier: BSL-1.0
// The fast path's unit: each call's way into the chunk path (fast/ChunkPath.hpp),
// the only unit with the AVX2 forms and the table of short calls. It defines
// PhaserDsp::process and mydsp::compute here rather than beside the rest of
// PhaserDsp, so that the call of a few frames reaches its short form through
// one jump, with the parameter work inlined before it.
#include "FastPath.hpp"

#include "ChunkPath.hpp"
#include "FeedbackRecurrence.hpp"
#include "PhaserDsp.hpp"
#include "Processor.hpp"

#include <algorithm>
#include <array>
#include <utility>

// The long calls, and the recurrence as its benchmark runs it, are on x86-64
// also made for processors with AVX2, chosen when the library is loaded: the
// same operations in the same order, so the same values, with three-operand
// instructions (fewer register copies in the recurrence) and eight frames per
// vector in the steps around it. No FMA: the build contracts nothing. Not
// under ThreadSanitizer, whose runtime is not yet up when the loader runs the
// clones' resolver.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define ORVEL_ALSO_FOR_AVX2 __attribute__((target_clones("avx2", "default")))
#else
#define ORVEL_ALSO_FOR_AVX2
#endif

namespace OrvelPhaserDsp {

ORVEL_ALSO_FOR_AVX2 void runFeedbackLoop(FeedbackState& state, const FeedbackInputs& inputs,
                                         float* chainOut, int frames) {
    d_feedbackRecurrence(
        state, inputs.pole, inputs.loopGain, inputs.coefficient,
        [drive = inputs.drive](int i) { return drive[i]; }, [](int) {}, chainOut, 0, frames);
}

// The chunk's steps with every callee inlined and the frame count a constant:
// the compiler drops each step's loop bookkeeping and keeps the few values in
// registers, which is most of a short call's cost. The same steps in the same
// order give the same values as a chunk of any call. Made for smoothers known
// at rest too, which then need neither their targets nor the rest test, and
// find their held pole and segment form made (see CallValues::atRest), so
// that they call nothing; and for sweep limits and an engage amount known at
// rest, which then are neither stepped nor tested. Out of line, so that their
// inlining stays out of the general path's code.
template <int kFrames, SignalPath::Known kKnown>
__attribute__((flatten, noinline)) void
SignalPath::computeShortCall(mydsp& d, const float* input, const float* lfo, float* output) {
    static_assert(kFrames >= 1 && kFrames <= kShortCall, "a short call is one chunk");
    SignalPath path;
    path.load(d);
    if (kKnown == Known::Everything) {
        // Nothing but the signal state moves: the smoothers, the engage
        // amount and its meter, and the rest mark stay as the processor has
        // them.
        path.computeSteadyChunk<Known::Everything>(input, lfo, output, kFrames);
        restartIfNotFinite(d);
        return;
    }
    path.computeChunk<kKnown == Known::Limits>(*d.sweep, input, lfo, output, kFrames, 0);
    // One chunk: if it was a steady one, the smoothers did not move; known
    // at rest, the sweep limits and the engage amount did not either.
    path.store(d, !path.fKnownAtRest, kKnown != Known::Limits);
}

namespace {

using ShortCall = void (*)(mydsp&, const float*, const float*, float*);
using ShortCalls = std::array<ShortCall, kShortCall>;

template <SignalPath::Known kKnown, int... kLess>
constexpr ShortCalls d_shortCallsUpTo(std::integer_sequence<int, kLess...>) {
    return {&SignalPath::computeShortCall<kLess + 1, kKnown>...};
}

template <SignalPath::Known kKnown>
constexpr ShortCalls
    kShortCallsKnowing = d_shortCallsUpTo<kKnown>(std::make_integer_sequence<int, kShortCall>{});

// Indexed by what the call knows at rest (SignalPath::Known), then by the
// frame count less one.
constexpr ShortCalls kShortCalls[3] = {kShortCallsKnowing<SignalPath::Known::Nothing>,
                                       kShortCallsKnowing<SignalPath::Known::Limits>,
                                       kShortCallsKnowing<SignalPath::Known::Everything>};

} // namespace

// A whole chunk smoothed where it runs, its sweep limits and engage amount at
// rest. Each smoothing step waits on the one before, so the loop waits here
// only for the frames of its first part: the coefficients, which wait on no
// smoother, run beside their smoothing, the first part of the loop beside
// the smoothing of the rest, and the rest of the loop beside the next
// chunk's. Out of line, and made for AVX2 too as the long call is: inlined,
// its two loops would change how the compiler lays out the long call's other
// paths, the held chunks among them.
ORVEL_ALSO_FOR_AVX2 __attribute__((flatten, noinline)) void
SignalPath::computeSmoothedChunk(const float* input, const float* lfo, float* output, int next) {
    constexpr int frames = kChunk;
    SmoothedSignals& r = fSmoothed[fCurrent];
    SmoothedSignals& nextSignals = fSmoothed[1 - fCurrent];
    Signal a, c, o;
    constexpr int split = kFirstLoopPart;
    SmootherLanes lanes = SmootherLanes::from(smoothers, engage);
    d_stepLanes<true>(lanes, r, 0, split);
    FeedbackLoop::segmentCoefficients(loop.restingPowers(smoothers.low, smoothers.high), lfo,
                                      c.frames(), frames);
    if (fCutHeld)
        loop.holdPoles(smoothers.cut, a, frames);
    else
        loop.highPassPoles(r.cut, a, 0, split);
    const LoopGain gain{a.frames(), r.fb.frames()};
    ChunkLoop chunk(*loop.processor, input);
    chunk.part(a.frames(), gain, c, o, 0, split, TwoStepsBeside{lanes, r, split, frames});
    lanes.to(smoothers, engage);
    if (!fCutHeld)
        loop.highPassPoles(r.cut, a, split, frames);
    const int ahead = next > 0 && !atRest() ? next : 0;
    chunk.part(a.frames(), gain, c, o, split, frames,
               TwoStepsBeside{lanes, nextSignals, -2 * split, ahead});
    d_stepLanes<true>(lanes, nextSignals, 2 * (frames - split), ahead);
    lanes.to(smoothers, engage);
    chunk.finish(o, frames);
    d_mixOutput(input, o, r.dry.frames(), r.wet.frames(), Held{engage.amount}, output, frames);
    fSmoothedAhead = ahead;
    fCurrent = 1 - fCurrent;
}

// Out of line, as every clone is: compute stays small, and a short call pays
// nothing for the long call's working storage.
ORVEL_ALSO_FOR_AVX2 __attribute__((flatten)) void
SignalPath::computeLongCall(mydsp& d, const float* input, const float* lfo, float* output,
                            int count) {
    SignalPath path;
    path.load(d);
    const SweepSegments& table = *d.sweep;
    // Full chunks with their frame count a constant, so that each step's
    // loop has no bookkeeping for a remainder; then the rest. Counted up to
    // count, never past it: a step beyond could overflow.
    int done = 0;
    for (; count - done >= kChunk; done += kChunk) {
        const int next = std::min(kChunk, count - done - kChunk);
        path.computeChunk(table, input + done, lfo + done, output + done, kChunk, next);
    }
    if (done < count)
        path.computeChunk(table, input + done, lfo + done, output + done, count - done, 0);
    path.store(d);
}

namespace {

// A call of count frames, at least one, on the call values as they are.
inline void d_computeOnCallValues(mydsp& d, const float* input, const float* lfo, float* output,
                                  int count) {
    if (count <= kShortCall)
        kShortCalls[d.callValues.atRest + d.callValues.limitsAtRest][count - 1](d, input, lfo,
                                                                                output);
    else
        SignalPath::computeLongCall(d, input, lfo, output, count);
}

// The same after a parameter was set. Out of line: a call with none set then
// jumps to its form without keeping its arguments in saved registers across
// the refresh. The arguments in the order of process's, which then passes
// them on as they are.
__attribute__((noinline)) void d_computeRefreshing(mydsp& d, const float* input, const float* lfo,
                                                   float* output, int count) {
    d.refreshCallValues();
    d_computeOnCallValues(d, input, lfo, output, count);
}

} // namespace

// Inline: process is its one caller, and a call of a few frames pays for a
// call more.
inline void mydsp::compute(int count, const float* const* inputs, float* output) {
    if (count <= 0)
        return;
    if (changedParameters != 0)
        d_computeRefreshing(*this, inputs[0], inputs[1], output, count);
    else
        d_computeOnCallValues(*this, inputs[0], inputs[1], output, count);
}

void PhaserDsp::process(const float* input, const float* lfo, float* output, uint32_t frames) {
    const float* inputs[] = {input, lfo};
    static_cast<mydsp&>(*fDsp).compute(static_cast<int>(frames), inputs, output);
}

} // namespace OrvelPhaserDsp
