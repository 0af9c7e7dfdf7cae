// SPDX-License-Identifier: BSL-1.0
#include "PhaserDsp.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

// The two exponentials per frame run four frames at a time through the C
// library's vector maths (libmvec), called directly: compilers only turn expf
// calls into these under -ffast-math, and the smoothers cannot afford that.
#if defined(__GLIBC__)
#if defined(__x86_64__) && __GLIBC_PREREQ(2, 35)
#include <xmmintrin.h>
#define ORVEL_VECTOR_EXP 1
using Vector4 = __m128;
extern "C" Vector4 _ZGVbN4v_expf(Vector4);
extern "C" Vector4 _ZGVbN4v_exp2f(Vector4);
namespace {
constexpr Vector4 (*kVectorExp)(Vector4) = _ZGVbN4v_expf;
constexpr Vector4 (*kVectorExp2)(Vector4) = _ZGVbN4v_exp2f;
} // namespace
#elif defined(__aarch64__) && __GLIBC_PREREQ(2, 39)
#include <arm_neon.h>
#define ORVEL_VECTOR_EXP 1
using Vector4 = float32x4_t;
extern "C" Vector4 _ZGVnN4v_expf(Vector4);
extern "C" Vector4 _ZGVnN4v_exp2f(Vector4);
namespace {
constexpr Vector4 (*kVectorExp)(Vector4) = _ZGVnN4v_expf;
constexpr Vector4 (*kVectorExp2)(Vector4) = _ZGVnN4v_exp2f;
} // namespace
#endif
#endif

namespace OrvelPhaserDsp {

const SweepTable& sweepTable() {
    // A function-local static: the C++ runtime makes the one fill thread-safe,
    // and after it every call is a plain read.
    static const SweepTable table = [] {
        SweepTable entries{};
        for (int i = 0; i < kSweepTableSize; ++i) {
            const float x = static_cast<float>(i) * 0.0078125f;
            const float whole = std::trunc(x);
            const float fold = x - whole < 0.5f ? x : (whole + 1.0f) - x;
            entries[i] = 1.0f - 1.0256411f * std::sin(2.6934421f * fold);
        }
        return entries;
    }();
    return table;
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

template <typename Pole, typename Gain>
void prepareFactors(Pole pole, Gain loopGain, const float* coefficient, int first, int frames,
                    LoopFactors& f) {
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
// before the feedback is added.
template <typename Pole, typename Gain, typename Drive>
void feedbackRecurrence(FeedbackState& state, Pole pole, Gain loopGain, const float* coefficient,
                        Drive drive, float* chainOut, int frames) {
    float h = state.highPass;
    float m1 = state.stage1;
    float m2 = state.stage2;
    float m3 = state.stage3;
    float m4 = state.stage4;
    float o = state.chainOut;
    // Regrouped so that the loop-carried chains stay short. With
    // b_k = m_{k-1}[n-1] - c[n] m_k[n-1], known before frame n, section k
    // holds m_k[n] = c[n]^(k-1) m1[n] + (its share of the b_k), and the chain
    // output is o[n] = c[n]^4 m1[n] + q[n]: from one frame's o to the next
    // only the feedback into section 1 and that one product remain, and
    // sections 2 to 4 are worked out beside the next frame.
    LoopFactors f;
    for (int done = 0; done < frames;) {
        const int run = std::min(kLoopFrames, frames - done);
        prepareFactors(pole, loopGain, coefficient, done, run, f);
        for (int i = 0; i < run; ++i) {
            const float c = coefficient[done + i];
            const float b2 = m1 - c * m2;
            const float b3 = m2 - c * m3;
            const float b4 = m3 - c * m4;
            const float p3 = c * b2 + b3;
            const float p4 = c * p3 + b4;
            const float q = (f.c3[i] * b2 + f.c2[i] * b3) + (c * b4 + m4);
            // The high-pass's rise h[n] - h[n-1] is (a - 1) h[n-1] + o[n-1].
            const float held = (drive(done + i) - c * m1) + f.riseGain[i] * h;
            m1 = held + f.gain[i] * o;
            h = pole[done + i] * h + o;
            o = f.c4[i] * m1 + q;
            chainOut[done + i] = o;
            m2 = c * m1 + b2;
            m3 = f.c2[i] * m1 + p3;
            m4 = f.c3[i] * m1 + p4;
        }
        done += run;
    }
    state = {h, m1, m2, m3, m4, o};
}

} // namespace

void runFeedbackLoop(FeedbackState& state, const FeedbackInputs& inputs, float* chainOut,
                     int frames) {
    feedbackRecurrence(
        state, inputs.pole, inputs.loopGain, inputs.coefficient,
        [drive = inputs.drive](int i) { return drive[i]; }, chainOut, frames);
}

} // namespace OrvelPhaserDsp

namespace {

using OrvelPhaserDsp::SweepTable;

constexpr int kChunk = 32;
constexpr int kHistory = 4;
constexpr int kScratch = kHistory + kChunk;
static_assert(kScratch == 36, "four values of history before each chunk of 32");

constexpr float kTwoPi = 6.2831855f;
constexpr float kMixToAngle = 0.015707964f;
constexpr float kOctavePerNote = 0.083333336f;
constexpr float kMaxCoefficient = 0.99f;
constexpr float kMaxSampleRate = 192000.0f;

// Sweep limits as note numbers, 69 + 12 log2(f / 440).
constexpr float kLowNoteColor = 39.48682f;     // 80 Hz
constexpr float kHighNoteColor = 96.86314f;    // 2200 Hz
constexpr float kLowNoteNoColor = 62.369507f;  // 300 Hz
constexpr float kHighNoteNoColor = 114.23264f; // 6000 Hz

// One signal of a chunk. The four slots before the frames keep them 16-byte
// aligned; the value before the chunk is carried in the object's field.
struct Signal {
    alignas(16) float values[kScratch];

    float* frames() { return values + kHistory; }
    const float* frames() const { return values + kHistory; }
};

#if defined(ORVEL_VECTOR_EXP)
// In place, four frames at a time. The lanes past the last frame lie inside
// the scratch array; they are computed from 0 and never read.
template <Vector4 (*kFunction)(Vector4)>
void applyVector(float* v, int frames) {
    std::fill(v + frames, v + ((frames + 3) & ~3), 0.0f);
    for (int i = 0; i < frames; i += 4) {
        Vector4 lanes;
        std::memcpy(&lanes, v + i, sizeof lanes);
        lanes = kFunction(lanes);
        std::memcpy(v + i, &lanes, sizeof lanes);
    }
}

void expFrames(float* v, int frames) {
    applyVector<kVectorExp>(v, frames);
}

void exp2Frames(float* v, int frames) {
    applyVector<kVectorExp2>(v, frames);
}
#else
void expFrames(float* v, int frames) {
    for (int i = 0; i < frames; ++i)
        v[i] = std::exp(v[i]);
}

void exp2Frames(float* v, int frames) {
    for (int i = 0; i < frames; ++i)
        v[i] = std::exp2(v[i]);
}
#endif

// The exponential of one value, through the same routine as a chunk of
// frames: the vector and the scalar routines may differ in the last bits.
float expOf(float x) {
    float lanes[4] = {x, x, x, x};
    expFrames(lanes, 4);
    return lanes[0];
}

// A signal that holds one value over the whole chunk, read like the array of
// a signal that moves: the same steps compute the same values from either.
struct Held {
    float value;
    float operator[](int) const { return value; }
};

// 128 times the phase, inside the lookup's domain (-1, 128). Other phases are
// wrapped into one period; a phase that is not finite reads as 0.
float wrappedIndex(float phase) {
    if (!std::isfinite(phase))
        return 0.0f;
    return (phase - std::floor(phase)) * 128.0f;
}

// Without short-circuit, so that the test runs as a vector operation.
bool insideTable(float index) {
    return (index > -1.0f) & (index < 128.0f);
}

void sweepLookup(const float* lfo, const SweepTable& table, Signal& sweep, int frames) {
    float* s = sweep.frames();
    int inside = 0;
    for (int i = 0; i < frames; ++i) {
        s[i] = lfo[i] * 128.0f;
        inside += insideTable(s[i]);
    }
    if (inside != frames) {
        for (int i = 0; i < frames; ++i) {
            if (!insideTable(s[i]))
                s[i] = wrappedIndex(lfo[i]);
        }
    }
    for (int i = 0; i < frames; ++i) {
        const float index = s[i];
        const int i0 = static_cast<int>(index);
        const float whole = static_cast<float>(i0);
        const int i1 = (i0 + 1) % OrvelPhaserDsp::kSweepTableSize;
        s[i] = table[i0] * ((whole + 1.0f) - index) + (index - whole) * table[i1];
    }
}

// Allpass coefficient 2 pi f / fs - 1 for the note low + (high - low) sweep,
// limited below 1 so that the sections stay stable at low sample rates.
template <typename Notes>
void coefficients(Notes low, Notes high, const Signal& sweep, float omega440, Signal& c,
                  int frames) {
    const float* s = sweep.frames();
    float* v = c.frames();
    for (int i = 0; i < frames; ++i)
        v[i] = ((high[i] - low[i]) * s[i] + (low[i] - 69.0f)) * kOctavePerNote;
    exp2Frames(v, frames);
    for (int i = 0; i < frames; ++i)
        v[i] = std::min(omega440 * v[i] - 1.0f, kMaxCoefficient);
}

void highPassPoles(const Signal& cut, float hpScale, Signal& a, int frames) {
    const float* f = cut.frames();
    float* v = a.frames();
    for (int i = 0; i < frames; ++i)
        v[i] = -(f[i] * hpScale);
    expFrames(v, frames);
}

// The feedback gain times the gain (1 + a) / 2 of the feedback high-pass.
float loopGainOf(float a, float fb) {
    return fb * ((1.0f + a) * 0.5f);
}

struct LoopGain {
    const float* a;
    const float* fb;
    float operator[](int i) const { return loopGainOf(a[i], fb[i]); }
};

// Equal-power mix of input and chain output, crossfaded with the input by the
// engage amount.
template <typename Gain>
void mixOutput(const float* input, const Signal& o, Gain dry, Gain wet, Gain e, float* output,
               int frames) {
    const float* w = o.frames();
    for (int i = 0; i < frames; ++i) {
        const float x = input[i];
        output[i] = e[i] * (x * dry[i] + w[i] * wet[i]) + (1.0f - e[i]) * x;
    }
}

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

// Parameters as read once per call.
struct CallValues {
    float dryTarget;
    float wetTarget;
    float cutTarget;
    float depthTarget;
    float lowTarget;
    float highTarget;
    float fbScale;
    float engageTarget;
    float hpScale;
};

// The recursive signals of a chunk, apart from the feedback loop.
struct Recursions {
    Signal cut;
    Signal depth;
    Signal low;
    Signal high;
    Signal fb;
    Signal dry;
    Signal wet;
    Signal e;
};

// The signal processor; its fields keep the order of the processor's record.
struct mydsp final : public OrvelPhaserDsp::BasicDsp {
    ~mydsp() override = default;

    void init(float sampleRate);
    void clear();
    void compute(int count, const float* const* inputs, float* output);
    float getParameter(uint32_t index) const;
    void setParameter(uint32_t index, float value);
    std::array<float, 15> getState() const;
    OrvelPhaserDsp::DspConstants getConstants() const;

    CallValues callValues() const;
    bool smoothersAtRest(const CallValues& values) const;
    void runRecursions(const CallValues& values, Recursions& signals, int frames);
    void computeChunk(const CallValues& values, const SweepTable& table, const float* input,
                      const float* lfo, float* output, int frames);
    void computeMovingChunk(const CallValues& values, const SweepTable& table, const float* input,
                            const float* lfo, float* output, int frames);
    void computeSteadyChunk(const CallValues& values, const SweepTable& table, const float* input,
                            const float* lfo, float* output, int frames);
    template <typename Pole, typename Gain>
    void feedbackLoop(const float* input, Pole a, Gain loopGain, const Signal& c, Signal& o,
                      int frames);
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
};

using Field = float mydsp::*;

constexpr Field kStateFields[] = {
    &mydsp::dryGainState,  &mydsp::inputDcState,    &mydsp::depthState,   &mydsp::feedbackGainState,
    &mydsp::cutoffState,   &mydsp::feedbackHpState, &mydsp::lowNoteState, &mydsp::highNoteState,
    &mydsp::stage1State,   &mydsp::stage2State,     &mydsp::stage3State,  &mydsp::stage4State,
    &mydsp::chainOutState, &mydsp::wetGainState,    &mydsp::engageState};
static_assert(std::size(kStateFields) ==
                  std::tuple_size<
                      decltype(std::declval<const OrvelPhaserDsp::PhaserDsp&>().getState())>::value,
              "getState lists every state field");

// Indexed by parameter: the inputs 0 to 4, then the meter.
constexpr Field kParameterFields[] = {&mydsp::bypass,        &mydsp::color,
                                      &mydsp::feedbackDepth, &mydsp::feedbackHpfCutoff,
                                      &mydsp::mix,           &mydsp::bypassMeter};
static_assert(std::size(kParameterFields) == OrvelPhaserDsp::NumActives + 1,
              "one output parameter after the inputs");

void mydsp::init(float sampleRate) {
    static_cast<void>(OrvelPhaserDsp::sweepTable());
    const float fs = clampSampleRate(sampleRate);
    smoothPole = std::exp(-(10.0f / fs));
    smoothGain = 1.0f - smoothPole;
    depthGain = smoothGain * 0.01f;
    dcPole = std::exp(-(207.34511f / fs));
    dcB0 = (dcPole + 1.0f) * 0.5f;
    dcB1 = -dcB0;
    invSampleRate = 1.0f / fs;
    omega440 = 2764.6016f / fs;
    clear();
}

void mydsp::clear() {
    for (const Field field : kStateFields)
        this->*field = 0.0f;
}

float mydsp::getParameter(uint32_t index) const {
    return index < std::size(kParameterFields) ? this->*kParameterFields[index] : 0.0f;
}

void mydsp::setParameter(uint32_t index, float value) {
    if (index < OrvelPhaserDsp::NumActives)
        this->*kParameterFields[index] = value;
}

std::array<float, 15> mydsp::getState() const {
    std::array<float, 15> state{};
    std::transform(std::begin(kStateFields), std::end(kStateFields), state.begin(),
                   [this](Field field) { return this->*field; });
    return state;
}

OrvelPhaserDsp::DspConstants mydsp::getConstants() const {
    return {smoothPole, smoothGain, depthGain, dcPole, dcB0, dcB1, invSampleRate, omega440};
}

bool mydsp::stateIsFinite() const {
    return std::all_of(std::begin(kStateFields), std::end(kStateFields),
                       [this](Field field) { return std::isfinite(this->*field); });
}

CallValues mydsp::callValues() const {
    float sine = 0.0f;
    float cosine = 0.0f;
    sincosf(mix * kMixToAngle, &sine, &cosine);
    // Written so that NaN and values beyond any integer count as on, like
    // every value whose whole part is not 0.
    const bool colorOn = !(color > -1.0f && color < 1.0f);
    return {smoothGain * cosine,
            smoothGain * sine,
            smoothGain * feedbackHpfCutoff,
            depthGain * feedbackDepth,
            smoothGain * (colorOn ? kLowNoteColor : kLowNoteNoColor),
            smoothGain * (colorOn ? kHighNoteColor : kHighNoteNoColor),
            colorOn ? smoothGain : smoothGain * 0.1f,
            bypass > 0.5f ? 0.0f : smoothGain,
            invSampleRate * kTwoPi};
}

void mydsp::compute(int count, const float* const* inputs, float* output) {
    if (count <= 0)
        return;
    const CallValues values = callValues();
    const SweepTable& table = OrvelPhaserDsp::sweepTable();
    // Counted up to count, never past it: a step beyond could overflow.
    for (int done = 0; done < count;) {
        const int frames = std::min(kChunk, count - done);
        computeChunk(values, table, inputs[0] + done, inputs[1] + done, output + done, frames);
        done += frames;
    }
    // One non-finite sample would otherwise silence the effect for good.
    if (!stateIsFinite())
        clear();
}

// Every smoother, in one pass: each is a chain of dependent operations, and
// interleaving them keeps the chains from adding up. The smoothers round product and sum
// separately: where they come to rest depends on it.
void mydsp::runRecursions(const CallValues& values, Recursions& signals, int frames) {
    const float p = smoothPole;
    float cut = cutoffState;
    float depth = depthState;
    float low = lowNoteState;
    float high = highNoteState;
    float fb = feedbackGainState;
    float dry = dryGainState;
    float wet = wetGainState;
    float e = engageState;
    for (int i = 0; i < frames; ++i) {
        cut = p * cut + values.cutTarget;
        depth = p * depth + values.depthTarget;
        low = p * low + values.lowTarget;
        high = p * high + values.highTarget;
        fb = p * fb + values.fbScale * depth;
        dry = p * dry + values.dryTarget;
        wet = p * wet + values.wetTarget;
        e = p * e + values.engageTarget;
        signals.cut.frames()[i] = cut;
        signals.depth.frames()[i] = depth;
        signals.low.frames()[i] = low;
        signals.high.frames()[i] = high;
        signals.fb.frames()[i] = fb;
        signals.dry.frames()[i] = dry;
        signals.wet.frames()[i] = wet;
        signals.e.frames()[i] = e;
    }
    cutoffState = cut;
    depthState = depth;
    lowNoteState = low;
    highNoteState = high;
    feedbackGainState = fb;
    dryGainState = dry;
    wetGainState = wet;
    engageState = e;
}

// The DC blocker's recursion runs inside the feedback recurrence: it is a
// chain of its own, and there it waits beside the longer one.
template <typename Pole, typename Gain>
void mydsp::feedbackLoop(const float* input, Pole a, Gain loopGain, const Signal& c, Signal& o,
                         int frames) {
    OrvelPhaserDsp::FeedbackState state{feedbackHpState, stage1State, stage2State,
                                        stage3State,     stage4State, chainOutState};
    float u = inputDcState;
    const auto drive = [this, input, &u](int i) {
        const float last = u;
        u = dcPole * u + input[i];
        return dcB0 * u + dcB1 * last;
    };
    OrvelPhaserDsp::feedbackRecurrence(state, a, loopGain, c.frames(), drive, o.frames(), frames);
    inputDcState = u;
    feedbackHpState = state.highPass;
    stage1State = state.stage1;
    stage2State = state.stage2;
    stage3State = state.stage3;
    stage4State = state.stage4;
    chainOutState = state.chainOut;
}

// The smoothers' states are the values of the frame before the chunk; with
// every one at rest, each of the chunk's frames has that value again.
bool mydsp::smoothersAtRest(const CallValues& values) const {
    const float p = smoothPole;
    return atRest(p, cutoffState, values.cutTarget) & atRest(p, depthState, values.depthTarget) &
           atRest(p, feedbackGainState, values.fbScale * depthState) &
           atRest(p, lowNoteState, values.lowTarget) & atRest(p, highNoteState, values.highTarget) &
           atRest(p, dryGainState, values.dryTarget) & atRest(p, wetGainState, values.wetTarget) &
           atRest(p, engageState, values.engageTarget);
}

void mydsp::computeChunk(const CallValues& values, const SweepTable& table, const float* input,
                         const float* lfo, float* output, int frames) {
    if (smoothersAtRest(values))
        computeSteadyChunk(values, table, input, lfo, output, frames);
    else
        computeMovingChunk(values, table, input, lfo, output, frames);
    bypassMeter = engageState;
}

void mydsp::computeMovingChunk(const CallValues& values, const SweepTable& table,
                               const float* input, const float* lfo, float* output, int frames) {
    Recursions r;
    runRecursions(values, r, frames);
    Signal a, sweep, c, o;
    highPassPoles(r.cut, values.hpScale, a, frames);
    sweepLookup(lfo, table, sweep, frames);
    coefficients(r.low.frames(), r.high.frames(), sweep, omega440, c, frames);
    feedbackLoop(input, a.frames(), LoopGain{a.frames(), r.fb.frames()}, c, o, frames);
    mixOutput(input, o, r.dry.frames(), r.wet.frames(), r.e.frames(), output, frames);
}

// What depends on the smoothers alone is worked out once for the chunk.
void mydsp::computeSteadyChunk(const CallValues& values, const SweepTable& table,
                               const float* input, const float* lfo, float* output, int frames) {
    Signal sweep, c, o;
    const Held a{expOf(-(cutoffState * values.hpScale))};
    sweepLookup(lfo, table, sweep, frames);
    coefficients(Held{lowNoteState}, Held{highNoteState}, sweep, omega440, c, frames);
    feedbackLoop(input, a, Held{loopGainOf(a.value, feedbackGainState)}, c, o, frames);
    mixOutput(input, o, Held{dryGainState}, Held{wetGainState}, Held{engageState}, output, frames);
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
    return dspOf(fDsp).getParameter(0);
}

float PhaserDsp::getBypassMeter() const {
    return dspOf(fDsp).getParameter(NumActives);
}

std::array<float, 15> PhaserDsp::getState() const {
    return dspOf(fDsp).getState();
}

DspConstants PhaserDsp::getConstants() const {
    return dspOf(fDsp).getConstants();
}

} // namespace OrvelPhaserDsp
