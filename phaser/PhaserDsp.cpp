// SPDX-License-Identifier: BSL-1.0
#include "PhaserDsp.hpp"
#include "VectorMath.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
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

bool operator==(const DspState& a, const DspState& b) {
    for (const DspStateField& f : kDspStateFields) {
        if (a.*f.field != b.*f.field)
            return false;
    }
    return true;
}

bool operator!=(const DspState& a, const DspState& b) {
    return !(a == b);
}

namespace {

// Frames of the recurrence whose per-frame factors are prepared together.
constexpr int kLoopFrames = 32;

// What each frame of the recurrence needs beside its state, prepared for a
// run of frames in one pass that runs as vector operations.
struct LoopFactors {
    alignas(16) float c2[kLoopFrames];
    alignas(16) float c3[kLoopFrames];
    alignas(16) float c4[kLoopFrames];
    alignas(16) float gain[kLoopFrames];
    alignas(16) float riseGain[kLoopFrames]; // gain times (a - 1)
};

// Inlined by force: inside the large compute the compiler would call it, and
// a call of a few frames pays for the call.
template <typename Pole, typename Gain>
__attribute__((always_inline)) inline void prepareFactors(Pole pole, Gain loopGain,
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
        f.gain[i] = g;
        f.riseGain[i] = g * (a - 1.0f);
    }
}

// The recurrence over values indexed by frame: the pole a, the loop gain
// (feedback gain times the high-pass gain (1 + a) / 2) and the coefficient;
// drive(i), called once per frame in order, gives the input of section 1
// before the feedback is added. beside(i), also called once per frame, is
// independent work that fills the issue slots the recurrence leaves idle
// while each frame waits for the one before.
template <typename Pole, typename Gain, typename Drive, typename Beside>
void feedbackRecurrence(FeedbackState& state, Pole pole, Gain loopGain, const float* coefficient,
                        Drive drive, Beside beside, float* chainOut, int frames) {
    // Regrouped so that the loop-carried chains stay short. With
    // b_k = m_{k-1}[n-1] - c[n] m_k[n-1], known before frame n, section k
    // holds m_k[n] = c[n]^(k-1) m1[n] + (its share of the b_k), and the chain
    // output is o[n] = c[n]^4 m1[n] + q[n]: from one frame's o to the next
    // only the feedback into section 1 and that one product remain, and
    // sections 2 to 4 are worked out beside the next frame.
    FeedbackState s = state;
    LoopFactors f;
    for (int done = 0; done < frames;) {
        const int run = std::min(kLoopFrames, frames - done);
        prepareFactors(pole, loopGain, coefficient, done, run, f);
        for (int i = 0; i < run; ++i) {
            const float c = coefficient[done + i];
            const float b2 = s.stage1 - c * s.stage2;
            const float b3 = s.stage2 - c * s.stage3;
            const float b4 = s.stage3 - c * s.stage4;
            const float p3 = c * b2 + b3;
            const float p4 = c * p3 + b4;
            const float q = (f.c3[i] * b2 + f.c2[i] * b3) + (c * b4 + s.stage4);
            // The high-pass's rise h[n] - h[n-1] is (a - 1) h[n-1] + o[n-1].
            const float held = (drive(done + i) - c * s.stage1) + f.riseGain[i] * s.highPass;
            s.stage1 = held + f.gain[i] * s.chainOut;
            s.highPass = pole[done + i] * s.highPass + s.chainOut;
            s.chainOut = f.c4[i] * s.stage1 + q;
            chainOut[done + i] = s.chainOut;
            s.stage2 = c * s.stage1 + b2;
            s.stage3 = f.c2[i] * s.stage1 + p3;
            s.stage4 = f.c3[i] * s.stage1 + p4;
            beside(done + i);
        }
        done += run;
    }
    state = s;
}

} // namespace

ORVEL_ALSO_FOR_AVX2 void runFeedbackLoop(FeedbackState& state, const FeedbackInputs& inputs,
                                         float* chainOut, int frames) {
    feedbackRecurrence(
        state, inputs.pole, inputs.loopGain, inputs.coefficient,
        [drive = inputs.drive](int i) { return drive[i]; }, [](int) {}, chainOut, frames);
}

} // namespace OrvelPhaserDsp

namespace {

using OrvelPhaserDsp::DspState;
using OrvelPhaserDsp::FeedbackState;
using OrvelPhaserDsp::SweepSegments;

constexpr int kChunk = 32;
// Calls of up to this many frames run through the chunk's steps made for their
// own frame count (see SignalPath::computeShortCall).
constexpr int kShortCall = 8;
// Below this many frames the smoothers step one at a time.
constexpr int kFramesWorthLanes = 4;
constexpr int kHistory = 4;
constexpr int kScratch = kHistory + kChunk;
static_assert(kScratch == 36, "four values of history before each chunk of 32");

// The smoothers' time constant of 0.1 s, as its inverse: the pole is
// exp(-10 / fs).
constexpr float kSmoothingRate = 10.0f;
// 2π·33 Hz: the corner of the input DC blocker as an angular frequency.
constexpr float kDcBlockerOmega = 207.34511f;
// 2π·440 Hz: the angular frequency of the sweep's reference note.
constexpr float kOmega440 = 2764.6016f;
constexpr float kReferenceNote = 69.0f;
// 2π in single precision: the feedback cut-off in Hz to an angular frequency.
constexpr float kTwoPi = 6.2831855f;
// π/200: a mix of 0 to 100 % as an angle of 0 to π/2.
constexpr float kMixToAngle = 0.015707964f;
// 1/12: octaves per note.
constexpr float kOctavePerNote = 0.083333336f;
// The feedback depth in percent to a fraction.
constexpr float kPercent = 0.01f;
// With the colour off the feedback is a tenth as strong.
constexpr float kColorOffFeedback = 0.1f;
// The allpass coefficient stays below 1, so that the sections stay stable at
// low sample rates.
constexpr float kMaxCoefficient = 0.99f;
constexpr float kMaxSampleRate = 192000.0f;
// The loop's resonance at the deepest feedback brings the chain output to at
// most 1 / (1 - 0.99) = 100 times its input; legitimate sweeps stay below 20.
constexpr float kMaxResonance = 99.0f;
// Where the guard's bound saturates.
constexpr float kLargest = std::numeric_limits<float>::max();
// ln 2 / 10 s: the guard's memory of the input peak halves every 10 s, far
// more slowly than the loop rings out (a time constant of about 1.6 s at the
// bottom of the sweep at depth 99).
constexpr float kPeakHalvingRate = 0.06931472f;

// Sweep limits as note numbers, 69 + 12 log2(f / 440).
constexpr float kLowNoteColor = 39.48682f;     // 80 Hz
constexpr float kHighNoteColor = 96.86314f;    // 2200 Hz
constexpr float kLowNoteNoColor = 62.369507f;  // 300 Hz
constexpr float kHighNoteNoColor = 114.23264f; // 6000 Hz

// One signal of a chunk. The four slots before the frames keep them 16-byte
// aligned; the value before the chunk is carried in the working sets.
struct Signal {
    alignas(16) float values[kScratch];

    float* frames() { return values + kHistory; }
    const float* frames() const { return values + kHistory; }
};

// A signal that holds one value over the whole chunk, read like the array of
// a signal that moves: the same steps compute the same values from either.
struct Held {
    float value;
    float operator[](int) const { return value; }
};

bool sameBits(float a, float b) {
    uint32_t x;
    uint32_t y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// A smoother with a held target is at rest once one more update gives the
// same bits: the update is a function of those bits alone, so every later
// update gives them too.
bool atRest(float pole, float value, float target) {
    return sameBits(pole * value + target, value);
}

float clampSampleRate(float sampleRate) {
    const float whole = std::trunc(sampleRate);
    if (whole > 1.0f && whole < kMaxSampleRate)
        return whole;
    if (whole >= kMaxSampleRate)
        return kMaxSampleRate;
    return 1.0f;
}

constexpr float kNoCutoff = std::numeric_limits<float>::quiet_NaN();

// One bit per input parameter.
constexpr uint32_t kEveryParameter = (1u << OrvelPhaserDsp::NumActives) - 1u;
static_assert(OrvelPhaserDsp::kMix == OrvelPhaserDsp::NumActives - 1, "the mix comes last");

// The targets of the seven smoothers (see Smoothers), each with the factor
// 1 - pole folded in.
struct SmootherTargets {
    float cut;
    float depth;
    float low;
    float high;
    float fbScale;
    float dry;
    float wet;
};

// The values a call works out from the parameters, kept for the next call:
// calls use them again until a parameter is set or init runs, and then work
// out those of the parameters set (one sincosf and the limits saved per call).
struct CallValues {
    SmootherTargets smoothers;
    float engage;
    // The smoothers and the engage amount were found at rest on these
    // targets: an update leaves them as they are, so they stay at rest until
    // the targets or the states change.
    bool atRest;
};

// The signal processor; its fields keep the order of the processor's record.
struct mydsp final : public OrvelPhaserDsp::BasicDsp {
    ~mydsp() override = default;

    void init(float sampleRate);
    void clear();
    void compute(int count, const float* const* inputs, float* output);
    float getParameter(uint32_t index) const;
    void setParameter(uint32_t index, float value);
    DspState getState() const;
    OrvelPhaserDsp::DspConstants getConstants() const;

    float limited(OrvelPhaserDsp::ParameterIndex index) const;
    void refreshCallValues();
    void refreshTargetsOf(uint32_t index);
    bool stateIsFinite() const;

    float smoothPole = 0.0f;
    float smoothGain = 0.0f;
    float mix = 50.0f;
    float dryGainState = 0.0f;
    float dcPole = 0.0f;
    float inputDcState = 0.0f;
    float depthGain = 0.0f;
    float feedbackDepth = 75.0f;
    float depthState = 0.0f;
    float color = 1.0f;
    float feedbackGainState = 0.0f;
    float feedbackHpfCutoff = 500.0f;
    float cutoffState = 0.0f;
    float invSampleRate = 0.0f;
    float feedbackHpState = 0.0f;
    float lowNoteState = 0.0f;
    float highNoteState = 0.0f;
    float dcB0 = 0.0f;
    float dcB1 = 0.0f;
    float omega440 = 0.0f;
    float stage1State = 0.0f;
    float stage2State = 0.0f;
    float stage3State = 0.0f;
    float stage4State = 0.0f;
    float chainOutState = 0.0f;
    float wetGainState = 0.0f;
    float bypass = 0.0f;
    float engageState = 0.0f;
    float bypassMeter = 0.0f;
    // Beyond the processor's record: the loop guard's constant and its memory
    // of the input peak (see LoopGuard); the last call's values (see
    // CallValues); the high-pass pole of the last held cut-off and that
    // cut-off (NaN: none yet), which held parameters keep from call to call;
    // the parameters whose call values are to be worked out again, one bit
    // per index (every one after init, which changes the smoothing gain); the
    // sweep table's segments, made ready before any call.
    float guardDecay = 0.0f;
    float inputPeakState = 0.0f;
    CallValues callValues{{}, 0.0f, false};
    float heldCutoff = kNoCutoff;
    float heldPole = 0.0f;
    uint32_t changedParameters = kEveryParameter;
    const SweepSegments* sweep = &OrvelPhaserDsp::sweepSegments();
};

// Written so that NaN and values beyond any integer count as on, like every
// value whose whole part is not 0.
bool isColorOn(float color) {
    return !(color > -1.0f && color < 1.0f);
}

// The smoothing pole and its complement, the gain of each smoother's target.
struct SmoothingConstants {
    float pole;
    float gain;
    float depthGain; // the gain with the feedback depth's percent folded in

    static SmoothingConstants setup(float fs) {
        const float pole = std::exp(-(kSmoothingRate / fs));
        const float gain = 1.0f - pole;
        return {pole, gain, gain * kPercent};
    }

    static SmoothingConstants load(const mydsp& d) {
        return {d.smoothPole, d.smoothGain, d.depthGain};
    }

    void store(mydsp& d) const {
        d.smoothPole = pole;
        d.smoothGain = gain;
        d.depthGain = depthGain;
    }
};

// The seven parameter smoothers, one-pole low-passes y = p y + (1 - p) target
// with the 0.1 s time constant: each target carries the factor 1 - p. The
// feedback gain smooths the smoothed depth once more, scaled by the colour.
// Every update rounds its product and its sum separately: where a smoother
// comes to rest depends on it.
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

    // Each target follows one parameter: the sweep limits and the feedback
    // scale the colour, the gains the mix.
    static void setColorTargets(SmootherTargets& t, const SmoothingConstants& k, float color) {
        const bool colorOn = isColorOn(color);
        t.low = k.gain * (colorOn ? kLowNoteColor : kLowNoteNoColor);
        t.high = k.gain * (colorOn ? kHighNoteColor : kHighNoteNoColor);
        t.fbScale = colorOn ? k.gain : k.gain * kColorOffFeedback;
    }

    static void setMixTargets(SmootherTargets& t, const SmoothingConstants& k, float mix) {
        float sine = 0.0f;
        float cosine = 0.0f;
        sincosf(mix * kMixToAngle, &sine, &cosine);
        t.dry = k.gain * cosine;
        t.wet = k.gain * sine;
    }

    void load(const mydsp& d) {
        pole = d.smoothPole;
        target = d.callValues.smoothers;
        cut = d.cutoffState;
        depth = d.depthState;
        low = d.lowNoteState;
        high = d.highNoteState;
        fb = d.feedbackGainState;
        dry = d.dryGainState;
        wet = d.wetGainState;
    }

    void store(mydsp& d) const {
        d.cutoffState = cut;
        d.depthState = depth;
        d.lowNoteState = low;
        d.highNoteState = high;
        d.feedbackGainState = fb;
        d.dryGainState = dry;
        d.wetGainState = wet;
    }

    void step() {
        cut = pole * cut + target.cut;
        depth = pole * depth + target.depth;
        low = pole * low + target.low;
        high = pole * high + target.high;
        fb = pole * fb + target.fbScale * depth;
        dry = pole * dry + target.dry;
        wet = pole * wet + target.wet;
    }

    // With every smoother at rest, each frame has the same values again.
    // In order of the targets that automation moves most, so that a moving
    // smoother is found at the first test; the full test runs once per
    // change of the targets (see CallValues::atRest).
    bool atRest() const {
        return ::atRest(pole, cut, target.cut) && ::atRest(pole, depth, target.depth) &&
               ::atRest(pole, fb, target.fbScale * depth) && ::atRest(pole, dry, target.dry) &&
               ::atRest(pole, wet, target.wet) && ::atRest(pole, low, target.low) &&
               ::atRest(pole, high, target.high);
    }

    // The sweep limits alone, which move only when the colour changes.
    bool limitsAtRest() const {
        return ::atRest(pole, low, target.low) && ::atRest(pole, high, target.high);
    }

    bool cutAtRest() const { return ::atRest(pole, cut, target.cut); }
};

// The bypass crossfade: the engage amount moves towards 0 while the bypass is
// on and towards 1 otherwise, with the smoothers' time constant; the meter
// reports it.
struct Engage {
    float pole;
    float target;
    float amount;

    static float targetFor(const SmoothingConstants& k, float bypass) {
        return bypass > 0.5f ? 0.0f : k.gain;
    }

    void load(const mydsp& d) {
        pole = d.smoothPole;
        target = d.callValues.engage;
        amount = d.engageState;
    }

    // The meter follows the engage amount.
    void store(mydsp& d) const {
        d.engageState = amount;
        d.bypassMeter = amount;
    }

    void step() { amount = pole * amount + target; }

    bool atRest() const { return ::atRest(pole, amount, target); }
};

// The 33 Hz DC blocker on the path into the allpass chain,
// (1 + pole) / 2 (1 - z^-1) / (1 - pole z^-1), with unity gain at half the
// sample rate.
struct DcBlocker {
    float pole;
    float b0;
    float b1;      // -b0
    float u;       // the recursive part
    float scaledU; // b0 u, which the next frame uses again (see step)

    static DcBlocker setup(float fs) {
        const float pole = std::exp(-(kDcBlockerOmega / fs));
        const float b0 = (pole + 1.0f) * 0.5f;
        return {pole, b0, -b0, 0.0f, 0.0f};
    }

    void storeConstants(mydsp& d) const {
        d.dcPole = pole;
        d.dcB0 = b0;
        d.dcB1 = b1;
    }

    void load(const mydsp& d) {
        *this = {d.dcPole, d.dcB0, d.dcB1, d.inputDcState, d.dcB0 * d.inputDcState};
    }

    void store(mydsp& d) const { d.inputDcState = u; }

    // b0 u[n] + b1 u[n-1], where b1 u[n-1] is exactly -(b0 u[n-1]), the
    // product of the frame before: one product per frame instead of two.
    float step(float x) {
        const float last = scaledU;
        u = pole * u + x;
        scaledU = b0 * u;
        return scaledU - last;
    }
};

// 0 when every field is finite and NaN when one is not: their sum minus
// itself (see mydsp::stateIsFinite). A sum that overflows gives NaN too,
// which only a loop near the largest float reaches.
float nonFiniteProbe(const OrvelPhaserDsp::FeedbackState& s) {
    const float sum = ((s.highPass + s.stage1) + (s.stage2 + s.stage3)) + (s.stage4 + s.chainOut);
    return sum - sum;
}

// The guard against a loop pumped by its coefficient. A coefficient that
// moves fast (audio or noise on the LFO input) can make the time-varying loop
// gain exceed 1 although every single coefficient is stable; the non-finite
// rule only catches what has already overflowed. A chunk whose chain output
// exceeds kMaxResonance times the input's recent peak, or whose loop
// overflowed, is pumped: its wet signal is dropped and the loop starts again
// from silence. The recent peak follows the input's peak and falls slowly
// (kPeakHalvingRate).
struct LoopGuard {
    float decay;     // of the peak, per frame
    float inputPeak; // the input's recent peak

    static float decayFor(float fs) { return std::exp(-(kPeakHalvingRate / fs)); }

    void load(const mydsp& d) {
        decay = d.guardDecay;
        inputPeak = d.inputPeakState;
    }

    void store(mydsp& d) const { d.inputPeakState = inputPeak; }

    // Inlined by force, as prepareFactors. dcState: the DC blocker's state
    // after the chunk.
    __attribute__((always_inline)) void check(OrvelPhaserDsp::FeedbackState& s, float dcState,
                                              const float* input, Signal& o, int frames) {
        inputPeak = std::max(inputPeak * decayOver(frames), OrvelPhaserDsp::peakOf(input, frames));
        if (pumped(OrvelPhaserDsp::peakOf(o.frames(), frames), s, dcState)) {
            s = OrvelPhaserDsp::FeedbackState{};
            std::fill(o.frames(), o.frames() + frames, 0.0f);
        }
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
    bool pumped(float peak, const OrvelPhaserDsp::FeedbackState& s, float dcState) const {
        if (peak + nonFiniteProbe(s) <= bound())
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
        for (int bit = 1; bit <= kChunk; bit <<= 1) {
            if (frames & bit)
                power *= square;
            square *= square;
        }
        return power;
    }
};

// The feedback gain times the gain (1 + a) / 2 of the feedback high-pass.
float loopGainOf(float a, float fb) {
    return fb * ((1.0f + a) * 0.5f);
}

struct LoopGain {
    const float* a;
    const float* fb;
    float operator[](int i) const { return loopGainOf(a[i], fb[i]); }
};

// The feedback loop: four allpass sections sharing one coefficient, swept on
// a pitch scale by the sweep table, and the high-pass (the bass cut) that
// returns the chain output to section 1; the DC blocker's recursion runs
// inside it: it is a chain of its own, and there it waits beside the longer
// one. The recurrence's state stays in the processor, which each run reads
// and writes back: a call copies none of it.
struct FeedbackLoop {
    mydsp* processor;
    float hpScale;  // the cut-off in Hz to the angular frequency per frame
    float omega440; // the reference note's angular frequency per frame

    // The allpass coefficient 2 pi f / fs - 1 for the note low + (high - low)
    // sweep, limited below 1.
    template <typename Notes>
    void coefficients(Notes low, Notes high, const Signal& sweep, Signal& c, int frames) const {
        const float* s = sweep.frames();
        float* v = c.frames();
        for (int i = 0; i < frames; ++i)
            v[i] = ((high[i] - low[i]) * s[i] + (low[i] - kReferenceNote)) * kOctavePerNote;
        OrvelPhaserDsp::exp2Frames(v, frames);
        for (int i = 0; i < frames; ++i)
            v[i] = std::min(omega440 * v[i] - 1.0f, kMaxCoefficient);
    }

    void highPassPoles(const Signal& cut, Signal& a, int frames) const {
        const float* f = cut.frames();
        float* v = a.frames();
        for (int i = 0; i < frames; ++i)
            v[i] = -(f[i] * hpScale);
        OrvelPhaserDsp::expFrames(v, frames);
    }

    void load(mydsp& d) {
        processor = &d;
        hpScale = d.invSampleRate * kTwoPi;
        omega440 = d.omega440;
    }

    static FeedbackState stateOf(const mydsp& d) {
        return {d.feedbackHpState, d.stage1State, d.stage2State,
                d.stage3State,     d.stage4State, d.chainOutState};
    }

    static void store(const FeedbackState& s, mydsp& d) {
        d.feedbackHpState = s.highPass;
        d.stage1State = s.stage1;
        d.stage2State = s.stage2;
        d.stage3State = s.stage3;
        d.stage4State = s.stage4;
        d.chainOutState = s.chainOut;
    }

    // A cut-off at rest while other smoothers move: its pole for every frame,
    // without an exponential per frame. Out of line: inlined, it changed how
    // the compiler laid out the chunk's other paths (1-2 % more instructions
    // under full automation).
    __attribute__((noinline)) void holdPoles(float cut, Signal& a, int frames) {
        std::fill(a.frames(), a.frames() + frames, poleHeldAt(cut));
    }

    // The pole for a cut-off held over the chunk, worked out again only when
    // the cut-off moved.
    float poleHeldAt(float cut) {
        mydsp& d = *processor;
        if (!sameBits(cut, d.heldCutoff)) {
            d.heldCutoff = cut;
            d.heldPole = OrvelPhaserDsp::expOf(-(cut * hpScale));
        }
        return d.heldPole;
    }

    template <typename Pole, typename Gain, typename Beside>
    void run(const float* input, Pole a, Gain loopGain, const Signal& c, Signal& o, int frames,
             Beside beside) {
        mydsp& d = *processor;
        FeedbackState s = stateOf(d);
        DcBlocker blocker;
        blocker.load(d);
        LoopGuard guard;
        guard.load(d);
        OrvelPhaserDsp::feedbackRecurrence(
            s, a, loopGain, c.frames(), [&blocker, input](int i) { return blocker.step(input[i]); },
            beside, o.frames(), frames);
        guard.check(s, blocker.u, input, o, frames);
        store(s, d);
        blocker.store(d);
        guard.store(d);
    }
};

// Equal-power mix of input and chain output, crossfaded with the input by the
// engage amount.
template <typename Gain, typename Amount>
void mixOutput(const float* input, const Signal& o, Gain dry, Gain wet, Amount e, float* output,
               int frames) {
    const float* w = o.frames();
    for (int i = 0; i < frames; ++i) {
        const float x = input[i];
        output[i] = e[i] * (x * dry[i] + w[i] * wet[i]) + (1.0f - e[i]) * x;
    }
}

// The smoothed signals of a chunk that the later steps read.
struct SmoothedSignals {
    Signal cut;
    Signal low;
    Signal high;
    Signal fb;
    Signal dry;
    Signal wet;
    Signal e;
};

// Every block of the signal path for one call: the smoothers and the engage
// amount loaded from the processor, the loop reading and writing its state there.
struct SignalPath {
    Smoothers smoothers;
    Engage engage;
    FeedbackLoop loop;

    void load(mydsp& d) {
        smoothers.load(d);
        engage.load(d);
        loop.load(d);
        fKnownAtRest = d.callValues.atRest;
    }

    // Stores the path into the processor after a call; smoothersMoved false
    // when they are known to be as loaded. One non-finite sample would
    // otherwise silence the effect for good: the state starts again from
    // silence.
    void store(mydsp& d, bool smoothersMoved = true) const {
        if (smoothersMoved)
            smoothers.store(d);
        engage.store(d);
        d.callValues.atRest = fKnownAtRest;
        if (!d.stateIsFinite())
            d.clear();
    }

    // A call of kFrames frames, at most kShortCall: one chunk. kAtRest: the
    // smoothers and the engage amount are known to be at rest.
    template <int kFrames, bool kAtRest>
    static void computeShortCall(mydsp& d, const float* input, const float* lfo, float* output);

    // A call of more than kShortCall frames, chunk by chunk.
    static void computeLongCall(mydsp& d, const float* input, const float* lfo, float* output,
                                int count);

    // next: the frames of the call's following chunk, 0 after the last.
    void computeChunk(const SweepSegments& table, const float* input, const float* lfo,
                      float* output, int frames, int next);

private:
    bool atRest() const { return smoothers.atRest() && engage.atRest(); }
    template <bool kRestHeld>
    void smooth(SmoothedSignals& signals, int frames);
    void computeMovingChunk(const SweepSegments& table, const float* input, const float* lfo,
                            float* output, int frames, int next);
    // kRestHeld: the sweep limits and the engage amount are at rest.
    template <bool kRestHeld>
    void computeMovingChunkAs(const SweepSegments& table, const float* input, const float* lfo,
                              float* output, int frames, int next);
    void computeSteadyChunk(const SweepSegments& table, const float* input, const float* lfo,
                            float* output, int frames);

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

void storeAt(const Smoothers& s, const Engage& e, SmoothedSignals& signals, int i) {
    signals.cut.frames()[i] = s.cut;
    signals.low.frames()[i] = s.low;
    signals.high.frames()[i] = s.high;
    signals.fb.frames()[i] = s.fb;
    signals.dry.frames()[i] = s.dry;
    signals.wet.frames()[i] = s.wet;
    signals.e.frames()[i] = e.amount;
}

// The seven smoothers and the engage amount side by side, in two groups of
// four lanes: {cut, depth, low, high} and {fb, dry, wet, engage}. Each lane
// rounds its product and its sum separately, exactly as the scalar updates
// do (the build contracts nothing); the feedback gain's target, fbScale times
// the depth of the same frame, enters its lane by itself.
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

// Every smoother and the engage amount in one pass; for a few frames one at
// a time, which costs less than filling the lanes (the same operations give
// the same values either way).
template <bool kRestHeld>
void SignalPath::smooth(SmoothedSignals& signals, int frames) {
    if (frames < kFramesWorthLanes) {
        Smoothers s = smoothers;
        Engage e = engage;
        for (int i = 0; i < frames; ++i) {
            s.step();
            e.step();
            storeAt(s, e, signals, i);
        }
        smoothers = s;
        engage = e;
        return;
    }
    SmootherLanes lanes = SmootherLanes::from(smoothers, engage);
    for (int i = 0; i < frames; ++i) {
        lanes.step();
        lanes.storeAt<kRestHeld>(signals, i);
    }
    lanes.to(smoothers, engage);
}

// The chunk's steps with every callee inlined and the frame count a constant:
// the compiler drops each step's loop bookkeeping and keeps the few values in
// registers, which is most of a short call's cost. The same steps in the same
// order give the same values as a chunk of any call. Made for smoothers known
// at rest too, which then need neither their targets nor the rest test. Out of
// line, so that the general path is compiled as before.
template <int kFrames, bool kAtRest>
__attribute__((flatten, noinline)) void
SignalPath::computeShortCall(mydsp& d, const float* input, const float* lfo, float* output) {
    static_assert(kFrames >= 1 && kFrames <= kShortCall, "a short call is one chunk");
    SignalPath path;
    path.load(d);
    if (kAtRest)
        path.computeSteadyChunk(*d.sweep, input, lfo, output, kFrames);
    else
        path.computeChunk(*d.sweep, input, lfo, output, kFrames, 0);
    // One chunk: if it was a steady one, the smoothers did not move.
    path.store(d, !kAtRest && !path.fKnownAtRest);
}

using ShortCall = void (*)(mydsp&, const float*, const float*, float*);
using ShortCalls = std::array<ShortCall, kShortCall>;

template <bool kAtRest, int... kLess>
constexpr ShortCalls shortCallsUpTo(std::integer_sequence<int, kLess...>) {
    return {&SignalPath::computeShortCall<kLess + 1, kAtRest>...};
}

// Indexed by whether the smoothers are known at rest, then by the frame
// count less one.
constexpr ShortCalls kShortCalls[2] = {
    shortCallsUpTo<false>(std::make_integer_sequence<int, kShortCall>{}),
    shortCallsUpTo<true>(std::make_integer_sequence<int, kShortCall>{})};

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

void SignalPath::computeChunk(const SweepSegments& table, const float* input, const float* lfo,
                              float* output, int frames, int next) {
    // Smoothed ahead, the smoothers were moving at the start of this chunk.
    fKnownAtRest = fSmoothedAhead == 0 && (fKnownAtRest || atRest());
    if (fKnownAtRest)
        computeSteadyChunk(table, input, lfo, output, frames);
    else
        computeMovingChunk(table, input, lfo, output, frames, next);
}

void SignalPath::computeMovingChunk(const SweepSegments& table, const float* input,
                                    const float* lfo, float* output, int frames, int next) {
    // Chosen where the chunk's smoothing starts: here, or beside the loop of
    // the chunk before, which kept its choice. What is at rest stays at rest
    // for the rest of the call.
    if (fSmoothedAhead != frames) {
        fRestHeld = frames > kShortCall && smoothers.limitsAtRest() && engage.atRest();
        fCutHeld = frames > kShortCall && smoothers.cutAtRest();
    }
    if (fRestHeld)
        computeMovingChunkAs<true>(table, input, lfo, output, frames, next);
    else
        computeMovingChunkAs<false>(table, input, lfo, output, frames, next);
}

template <bool kRestHeld>
void SignalPath::computeMovingChunkAs(const SweepSegments& table, const float* input,
                                      const float* lfo, float* output, int frames, int next) {
    SmoothedSignals& r = fSmoothed[fCurrent];
    if (fSmoothedAhead != frames)
        smooth<kRestHeld>(r, frames);
    Signal a, sweep, c, o;
    if (fCutHeld)
        loop.holdPoles(smoothers.cut, a, frames);
    else
        loop.highPassPoles(r.cut, a, frames);
    OrvelPhaserDsp::lookUpSweep(table, lfo, sweep.frames(), frames);
    if constexpr (kRestHeld)
        loop.coefficients(Held{smoothers.low}, Held{smoothers.high}, sweep, c, frames);
    else
        loop.coefficients(r.low.frames(), r.high.frames(), sweep, c, frames);
    // The smoothers' chains wait beside the loop's longer one: the next
    // chunk's values are worked out frame by frame inside the loop, while the
    // smoothers go on moving.
    const int ahead = next > 0 && !atRest() ? next : 0;
    const LoopGain gain{a.frames(), r.fb.frames()};
    if (ahead > 0) {
        SmoothedSignals& nextSignals = fSmoothed[1 - fCurrent];
        SmootherLanes lanes = SmootherLanes::from(smoothers, engage);
        loop.run(input, a.frames(), gain, c, o, frames, [&lanes, &nextSignals, ahead](int i) {
            if (i < ahead) {
                lanes.step();
                lanes.storeAt<kRestHeld>(nextSignals, i);
            }
        });
        lanes.to(smoothers, engage);
    } else {
        loop.run(input, a.frames(), gain, c, o, frames, [](int) {});
    }
    if constexpr (kRestHeld)
        mixOutput(input, o, r.dry.frames(), r.wet.frames(), Held{engage.amount}, output, frames);
    else
        mixOutput(input, o, r.dry.frames(), r.wet.frames(), r.e.frames(), output, frames);
    fSmoothedAhead = ahead;
    fCurrent = 1 - fCurrent;
}

// What depends on the smoothers alone is worked out once for the chunk.
void SignalPath::computeSteadyChunk(const SweepSegments& table, const float* input,
                                    const float* lfo, float* output, int frames) {
    const Smoothers& s = smoothers;
    Signal sweep, c, o;
    const Held a{loop.poleHeldAt(s.cut)};
    OrvelPhaserDsp::lookUpSweep(table, lfo, sweep.frames(), frames);
    loop.coefficients(Held{s.low}, Held{s.high}, sweep, c, frames);
    loop.run(input, a, Held{loopGainOf(a.value, s.fb)}, c, o, frames, [](int) {});
    mixOutput(input, o, Held{s.dry}, Held{s.wet}, Held{engage.amount}, output, frames);
}

using Field = float mydsp::*;

constexpr Field kStateFields[] = {
    &mydsp::dryGainState,  &mydsp::inputDcState,    &mydsp::depthState,   &mydsp::feedbackGainState,
    &mydsp::cutoffState,   &mydsp::feedbackHpState, &mydsp::lowNoteState, &mydsp::highNoteState,
    &mydsp::stage1State,   &mydsp::stage2State,     &mydsp::stage3State,  &mydsp::stage4State,
    &mydsp::chainOutState, &mydsp::wetGainState,    &mydsp::engageState};
static_assert(std::size(kStateFields) == std::size(OrvelPhaserDsp::kDspStateFields),
              "the state record lists every state field");

// The state fields that the input reaches: a non-finite sample can only
// enter these. The smoothers and the engage amount follow targets from
// limited parameters with a pole below 1, so they stay finite.
constexpr Field kSignalFields[] = {
    &mydsp::inputDcState, &mydsp::feedbackHpState, &mydsp::stage1State,  &mydsp::stage2State,
    &mydsp::stage3State,  &mydsp::stage4State,     &mydsp::chainOutState};

// Indexed by parameter: the inputs, then the meter.
constexpr Field kParameterFields[] = {&mydsp::bypass,        &mydsp::color,
                                      &mydsp::feedbackDepth, &mydsp::feedbackHpfCutoff,
                                      &mydsp::mix,           &mydsp::bypassMeter};
static_assert(std::size(kParameterFields) == OrvelPhaserDsp::kBypassMeter + 1,
              "one output parameter after the inputs");

void mydsp::init(float sampleRate) {
    const float fs = clampSampleRate(sampleRate);
    SmoothingConstants::setup(fs).store(*this);
    DcBlocker::setup(fs).storeConstants(*this);
    invSampleRate = 1.0f / fs;
    omega440 = kOmega440 / fs;
    guardDecay = LoopGuard::decayFor(fs);
    heldCutoff = kNoCutoff;
    changedParameters = kEveryParameter;
    clear();
}

void mydsp::clear() {
    for (const Field field : kStateFields)
        this->*field = 0.0f;
    inputPeakState = 0.0f;
    callValues.atRest = false;
}

float mydsp::getParameter(uint32_t index) const {
    return index < std::size(kParameterFields) ? this->*kParameterFields[index] : 0.0f;
}

void mydsp::setParameter(uint32_t index, float value) {
    if (index < OrvelPhaserDsp::NumActives) {
        this->*kParameterFields[index] = value;
        changedParameters |= 1u << index;
    }
}

DspState mydsp::getState() const {
    return {dryGainState,    inputDcState, depthState,    feedbackGainState, cutoffState,
            feedbackHpState, lowNoteState, highNoteState, stage1State,       stage2State,
            stage3State,     stage4State,  chainOutState, wetGainState,      engageState};
}

OrvelPhaserDsp::DspConstants mydsp::getConstants() const {
    return {smoothPole, smoothGain, depthGain, dcPole, dcB0, dcB1, invSampleRate, omega440};
}

// A value minus itself is 0 when it is finite and NaN when it is not: one sum
// of those tells for every field at once, without a test per field.
bool mydsp::stateIsFinite() const {
    float probe = 0.0f;
#pragma GCC unroll 8
    for (const Field field : kSignalFields)
        probe += this->*field - this->*field;
    return probe == probe;
}

// The parameter as the processing uses it (the colour is used as it is).
float mydsp::limited(OrvelPhaserDsp::ParameterIndex index) const {
    return OrvelPhaserDsp::kParameterLimits[index].limited(this->*kParameterFields[index]);
}

void mydsp::refreshTargetsOf(uint32_t index) {
    using OrvelPhaserDsp::kBypass;
    using OrvelPhaserDsp::kColor;
    using OrvelPhaserDsp::kFeedbackDepth;
    using OrvelPhaserDsp::kFeedbackHpfCutoff;
    using OrvelPhaserDsp::kMix;
    const SmoothingConstants k = SmoothingConstants::load(*this);
    SmootherTargets& t = callValues.smoothers;
    switch (index) {
    case kBypass:
        callValues.engage = Engage::targetFor(k, limited(kBypass));
        break;
    case kColor:
        Smoothers::setColorTargets(t, k, color);
        break;
    case kFeedbackDepth:
        t.depth = k.depthGain * limited(kFeedbackDepth);
        break;
    case kFeedbackHpfCutoff:
        t.cut = k.gain * limited(kFeedbackHpfCutoff);
        break;
    case kMix:
        Smoothers::setMixTargets(t, k, limited(kMix));
        break;
    }
}

void mydsp::refreshCallValues() {
    if (changedParameters == 0)
        return;
    const uint32_t changed = std::exchange(changedParameters, 0u);
    // The mix last: its sincosf call then keeps nothing else waiting.
#pragma GCC unroll 5
    for (uint32_t index = 0; index < OrvelPhaserDsp::NumActives; ++index) {
        if (changed & (1u << index))
            refreshTargetsOf(index);
    }
    callValues.atRest = false;
}

void mydsp::compute(int count, const float* const* inputs, float* output) {
    if (count <= 0)
        return;
    refreshCallValues();
    if (count <= kShortCall)
        kShortCalls[callValues.atRest][count - 1](*this, inputs[0], inputs[1], output);
    else
        SignalPath::computeLongCall(*this, inputs[0], inputs[1], output, count);
}

mydsp& dspOf(const std::unique_ptr<OrvelPhaserDsp::BasicDsp>& dsp) {
    return static_cast<mydsp&>(*dsp);
}

} // namespace

namespace OrvelPhaserDsp {

PhaserDsp::PhaserDsp() : fDsp(std::make_unique<mydsp>()) {}

PhaserDsp::~PhaserDsp() = default;

void PhaserDsp::init(float sampleRate) {
    dspOf(fDsp).init(sampleRate);
}

void PhaserDsp::clear() {
    dspOf(fDsp).clear();
}

void PhaserDsp::process(const float* input, const float* lfo, float* output, uint32_t frames) {
    const float* inputs[] = {input, lfo};
    dspOf(fDsp).compute(static_cast<int>(frames), inputs, output);
}

float PhaserDsp::getParameter(uint32_t index) const {
    return dspOf(fDsp).getParameter(index);
}

void PhaserDsp::setParameter(uint32_t index, float value) {
    dspOf(fDsp).setParameter(index, value);
}

float PhaserDsp::getBypass() const {
    return dspOf(fDsp).getParameter(kBypass);
}

float PhaserDsp::getBypassMeter() const {
    return dspOf(fDsp).getParameter(kBypassMeter);
}

DspState PhaserDsp::getState() const {
    return dspOf(fDsp).getState();
}

DspConstants PhaserDsp::getConstants() const {
    return dspOf(fDsp).getConstants();
}

} // namespace OrvelPhaserDsp
