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

void runFeedbackLoop(FeedbackState& state, const FeedbackInputs& inputs, float* chainOut,
                     int frames) {
    float h = state.highPass;
    float m1 = state.stage1;
    float m2 = state.stage2;
    float m3 = state.stage3;
    float m4 = state.stage4;
    float o = state.chainOut;
    // Grouped so that the chain from one frame's output to the next is as
    // short as the relations allow: everything that does not wait for o is
    // computed beside it.
    for (int i = 0; i < frames; ++i) {
        const float c = inputs.coefficient[i];
        const float a = inputs.pole[i];
        const float rise = (a - 1.0f) * h + o; // h[n] - h[n-1]
        h = a * h + o;
        const float m1Next = (inputs.drive[i] - c * m1) + inputs.loopGain[i] * rise;
        const float m2Next = c * m1Next + (m1 - c * m2);
        const float m3Next = c * m2Next + (m2 - c * m3);
        const float m4Next = c * m3Next + (m3 - c * m4);
        o = c * m4Next + m4;
        chainOut[i] = o;
        m1 = m1Next;
        m2 = m2Next;
        m3 = m3Next;
        m4 = m4Next;
    }
    state = {h, m1, m2, m3, m4, o};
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

// One signal of a chunk: the value before the chunk in the last history slot,
// then the chunk's frames. The history keeps the frames 16-byte aligned.
struct Signal {
    alignas(16) float values[kScratch];

    float* frames() { return values + kHistory; }
    const float* frames() const { return values + kHistory; }
    float& previous() { return values[kHistory - 1]; }
};

#if defined(ORVEL_VECTOR_EXP)
// In place, four frames at a time. The lanes past the last frame lie inside
// the scratch array; they are computed from 0 and never read.
template <Vector4 (*kFunction)(Vector4)>
void applyVector(Signal& signal, int frames) {
    float* v = signal.frames();
    std::fill(v + frames, v + ((frames + 3) & ~3), 0.0f);
    for (int i = 0; i < frames; i += 4) {
        Vector4 lanes;
        std::memcpy(&lanes, v + i, sizeof lanes);
        lanes = kFunction(lanes);
        std::memcpy(v + i, &lanes, sizeof lanes);
    }
}

void expFrames(Signal& signal, int frames) {
    applyVector<kVectorExp>(signal, frames);
}

void exp2Frames(Signal& signal, int frames) {
    applyVector<kVectorExp2>(signal, frames);
}
#else
void expFrames(Signal& signal, int frames) {
    float* v = signal.frames();
    for (int i = 0; i < frames; ++i)
        v[i] = std::exp(v[i]);
}

void exp2Frames(Signal& signal, int frames) {
    float* v = signal.frames();
    for (int i = 0; i < frames; ++i)
        v[i] = std::exp2(v[i]);
}
#endif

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
void coefficients(const Signal& low, const Signal& high, const Signal& sweep, float omega440,
                  Signal& c, int frames) {
    const float* l = low.frames();
    const float* h = high.frames();
    const float* s = sweep.frames();
    float* v = c.frames();
    for (int i = 0; i < frames; ++i)
        v[i] = ((h[i] - l[i]) * s[i] + (l[i] - 69.0f)) * kOctavePerNote;
    exp2Frames(c, frames);
    for (int i = 0; i < frames; ++i)
        v[i] = std::min(omega440 * v[i] - 1.0f, kMaxCoefficient);
}

void highPassPoles(const Signal& cut, float hpScale, Signal& a, int frames) {
    const float* f = cut.frames();
    float* v = a.frames();
    for (int i = 0; i < frames; ++i)
        v[i] = -(f[i] * hpScale);
    expFrames(a, frames);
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
    Signal u;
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
    void runRecursions(const CallValues& values, const float* input, Recursions& signals,
                       int frames);
    void computeChunk(const CallValues& values, const SweepTable& table, const float* input,
                      const float* lfo, float* output, int frames);
    void feedbackLoop(const Signal& u, const Signal& a, const Signal& fb, const Signal& c,
                      Signal& o, int frames);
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
    for (int start = 0; start < count; start += kChunk) {
        computeChunk(values, table, inputs[0] + start, inputs[1] + start, output + start,
                     std::min(kChunk, count - start));
    }
    // One non-finite sample would otherwise silence the effect for good.
    if (!stateIsFinite())
        clear();
}

// Every smoother and the DC blocker's recursion, in one pass: each is a chain
// of dependent operations, and interleaving them keeps the chains from adding
// up. The smoothers round product and sum separately: where they come to rest
// depends on it.
void mydsp::runRecursions(const CallValues& values, const float* input, Recursions& signals,
                          int frames) {
    const float p = smoothPole;
    float cut = cutoffState;
    float depth = depthState;
    float low = lowNoteState;
    float high = highNoteState;
    float u = inputDcState;
    float fb = feedbackGainState;
    float dry = dryGainState;
    float wet = wetGainState;
    float e = engageState;
    signals.u.previous() = u;
    for (int i = 0; i < frames; ++i) {
        cut = p * cut + values.cutTarget;
        depth = p * depth + values.depthTarget;
        low = p * low + values.lowTarget;
        high = p * high + values.highTarget;
        u = dcPole * u + input[i];
        fb = p * fb + values.fbScale * depth;
        dry = p * dry + values.dryTarget;
        wet = p * wet + values.wetTarget;
        e = p * e + values.engageTarget;
        signals.cut.frames()[i] = cut;
        signals.depth.frames()[i] = depth;
        signals.low.frames()[i] = low;
        signals.high.frames()[i] = high;
        signals.u.frames()[i] = u;
        signals.fb.frames()[i] = fb;
        signals.dry.frames()[i] = dry;
        signals.wet.frames()[i] = wet;
        signals.e.frames()[i] = e;
    }
    cutoffState = cut;
    depthState = depth;
    lowNoteState = low;
    highNoteState = high;
    inputDcState = u;
    feedbackGainState = fb;
    dryGainState = dry;
    wetGainState = wet;
    engageState = e;
}

void mydsp::feedbackLoop(const Signal& u, const Signal& a, const Signal& fb, const Signal& c,
                         Signal& o, int frames) {
    Signal drive;
    Signal loopGain;
    const float* uv = u.values + kHistory - 1;
    for (int i = 0; i < frames; ++i) {
        drive.frames()[i] = dcB0 * uv[i + 1] + dcB1 * uv[i];
        loopGain.frames()[i] = fb.frames()[i] * ((1.0f + a.frames()[i]) * 0.5f);
    }
    OrvelPhaserDsp::FeedbackState state{feedbackHpState, stage1State, stage2State,
                                        stage3State,     stage4State, chainOutState};
    OrvelPhaserDsp::runFeedbackLoop(
        state, {a.frames(), loopGain.frames(), drive.frames(), c.frames()}, o.frames(), frames);
    feedbackHpState = state.highPass;
    stage1State = state.stage1;
    stage2State = state.stage2;
    stage3State = state.stage3;
    stage4State = state.stage4;
    chainOutState = state.chainOut;
}

void mydsp::computeChunk(const CallValues& values, const SweepTable& table, const float* input,
                         const float* lfo, float* output, int frames) {
    Recursions r;
    runRecursions(values, input, r, frames);
    Signal a, sweep, c, o;
    highPassPoles(r.cut, values.hpScale, a, frames);
    sweepLookup(lfo, table, sweep, frames);
    coefficients(r.low, r.high, sweep, omega440, c, frames);
    feedbackLoop(r.u, a, r.fb, c, o, frames);
    for (int i = 0; i < frames; ++i) {
        const float x = input[i];
        const float e = r.e.frames()[i];
        output[i] =
            e * (x * r.dry.frames()[i] + o.frames()[i] * r.wet.frames()[i]) + (1.0f - e) * x;
    }
    bypassMeter = engageState;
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
