// SPDX-License-Identifier: BSL-1.0
#include "PhaserDsp.hpp"
#include "AllocationCounter.hpp"
#include "FloatingPointControl.hpp"
#include "FrameByFramePhaser.hpp"
#include "Noise.hpp"
#include "dsp/MixGains.hpp"
#include "dsp/SweepTable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

using DspTest::FrameByFramePhaser;
using DspTest::Parameters;
using OrvelPhaserDsp::DspState;
using OrvelPhaserDsp::DspStateField;
using OrvelPhaserDsp::kDspStateFields;
using OrvelPhaserDsp::PhaserDsp;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Agreement with the reference, relative to the larger of 1 and the peak of
// the reference output. The two differ by rounding only: the processing's
// own exponentials differ from glibc's expf and exp2f by up to 1 ulp
// (measured on x86-64 over all arguments in [-104, 0] and [-6, 4] with
// normal results), the feedback loop groups its sums differently, and the
// resonance of the feedback amplifies such steps of 1e-7, by up to
// 1 / (1 - 0.99) = 100 at full depth. The largest difference seen over the
// cases below is 6e-6. 3e-5 keeps a margin over that and still catches a
// smoother that rounds differently (a fused multiply-add moves the output by
// 3e-3), let alone a wrong step or a missed frame.
constexpr float kTolerance = 3e-5f;

void setParameters(PhaserDsp& dsp, const Parameters& p) {
    dsp.setParameter(OrvelPhaserDsp::kBypass, p.bypass);
    dsp.setParameter(OrvelPhaserDsp::kColor, p.color);
    dsp.setParameter(OrvelPhaserDsp::kFeedbackDepth, p.feedbackDepth);
    dsp.setParameter(OrvelPhaserDsp::kFeedbackHpfCutoff, p.feedbackHpfCutoff);
    dsp.setParameter(OrvelPhaserDsp::kMix, p.mix);
}

enum class PhaseKind { Ramp, OutOfDomain };

struct Stream {
    std::vector<float> audio;
    std::vector<float> phase;
};

// Noise plus a 440 Hz sine, and an LFO phase ramp of 0.9 Hz; the
// out-of-domain kind replaces every seventh phase by one beyond the table.
Stream makeStream(int frames, float rate, PhaseKind kind) {
    static const float kOddPhases[] = {1.0f,        -0.5f,   1e9f,  kNaN,   kInf,        -kInf,
                                       -0.0078125f, -0.007f, 1.25f, -3.75f, 0.99999994f, 3e38f};
    Stream s{std::vector<float>(frames), std::vector<float>(frames)};
    TestSupport::Noise noiseSource;
    for (int n = 0; n < frames; ++n) {
        const double noise = noiseSource.next();
        const double t = static_cast<double>(n) / rate;
        s.audio[n] = static_cast<float>(0.3 * noise + 0.5 * std::sin(2.0 * M_PI * 440.0 * t));
        s.phase[n] = static_cast<float>(std::fmod(0.9 * t, 1.0));
        if (kind == PhaseKind::OutOfDomain && n % 7 == 3)
            s.phase[n] = kOddPhases[(n / 7) % std::size(kOddPhases)];
    }
    return s;
}

enum class Target { Separate, IntoAudio, IntoPhase };

// Runs any processor with process(input, lfo, output, frames) and
// setParameters over a stream, in calls of the given sizes (repeated), with
// the second parameter set from the first call that starts past the middle.
template <typename Processor, typename SetParameters>
std::vector<float> run(Processor& processor, SetParameters setParameters, const Stream& s,
                       const std::vector<int>& calls, Target target, const Parameters& first,
                       const std::optional<Parameters>& second) {
    const int frames = static_cast<int>(s.audio.size());
    std::vector<float> out(frames, -7.0f);
    setParameters(processor, first);
    for (int start = 0, k = 0; start < frames; ++k) {
        const int n = std::min(calls[k % calls.size()], frames - start);
        if (second && start >= frames / 2)
            setParameters(processor, *second);
        const float* audio = s.audio.data() + start;
        const float* phase = s.phase.data() + start;
        float* o = out.data() + start;
        if (target == Target::IntoAudio) {
            std::copy(audio, audio + n, o);
            audio = o;
        }
        if (target == Target::IntoPhase) {
            std::copy(phase, phase + n, o);
            phase = o;
        }
        processor.process(audio, phase, o, n);
        start += n;
    }
    return out;
}

struct CompareCase {
    const char* name;
    float rate;
    Parameters first;
    std::optional<Parameters> second;
    std::vector<int> calls;
    Target target = Target::Separate;
    PhaseKind phase = PhaseKind::Ramp;
    int badSample = -1; // index of a NaN input sample
    int frames = 20000;
};

void PrintTo(const CompareCase& c, std::ostream* os) {
    *os << c.name;
}

float peakOf(const std::vector<float>& v) {
    float peak = 1.0f;
    for (const float x : v) {
        if (std::isfinite(x))
            peak = std::max(peak, std::fabs(x));
    }
    return peak;
}

// Both finite and close, or both not finite.
void expectClose(const std::vector<float>& actual, const std::vector<float>& expected,
                 float tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t n = 0; n < actual.size(); ++n) {
        ASSERT_EQ(std::isfinite(actual[n]), std::isfinite(expected[n])) << "at " << n;
        if (std::isfinite(expected[n])) {
            ASSERT_NEAR(actual[n], expected[n], tolerance) << "at " << n;
        }
    }
}

class CompareWithReference : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareWithReference, OutputStateAndMeterAgree) {
    const CompareCase& c = GetParam();
    Stream s = makeStream(c.frames, c.rate, c.phase);
    if (c.badSample >= 0)
        s.audio[c.badSample] = kNaN;

    PhaserDsp dsp;
    dsp.init(c.rate);
    FrameByFramePhaser reference(c.rate);
    const std::vector<float> actual =
        run(dsp, setParameters, s, c.calls, c.target, c.first, c.second);
    const std::vector<float> expected = run(
        reference, [](FrameByFramePhaser& r, const Parameters& p) { r.setParameters(p); }, s,
        c.calls, Target::Separate, c.first, c.second);

    const float tolerance = kTolerance * peakOf(expected);
    expectClose(actual, expected, tolerance);
    // Each field against its own peak, as the output is: the cut-off runs in
    // hundreds of hertz, the gains and the engage amount below 1, and the
    // sections' values can swing far beyond the output's range.
    const DspState state = dsp.getState();
    const DspState expectedState = reference.state();
    for (const DspStateField& f : kDspStateFields) {
        const float fieldTolerance = kTolerance * std::max(1.0f, reference.statePeaks().*f.field);
        EXPECT_NEAR(state.*f.field, expectedState.*f.field, fieldTolerance) << f.name;
    }
    EXPECT_NEAR(dsp.getBypassMeter(), reference.meter(), kTolerance);
}

Parameters with(float Parameters::*field, float value) {
    Parameters p;
    p.*field = value;
    return p;
}

const Parameters kColorOff = with(&Parameters::color, 0.0f);
const Parameters kMoved{0.0f, 0.0f, 99.0f, 80.0f, 100.0f};
const Parameters kSettledColorOff{0.0f, 0.0f, 99.0f, 80.0f, 30.0f};
const Parameters kSettledBypassed{1.0f, 0.0f, 99.0f, 80.0f, 30.0f};

// Six seconds: long enough for the smoothers to come to rest (see below)
// before the change at the middle, and again after it.
CompareCase settled(const char* name, float rate, const Parameters& first,
                    const std::optional<Parameters>& second, std::vector<int> calls, Target target,
                    int badSample = -1) {
    return {name,
            rate,
            first,
            second,
            std::move(calls),
            target,
            PhaseKind::Ramp,
            badSample,
            static_cast<int>(6.0f * rate)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareWithReference,
    testing::Values(
        CompareCase{"Defaults48k", 48000.0f, {}, {}, {512}},
        CompareCase{"ColorOff", 48000.0f, kColorOff, {}, {512}},
        CompareCase{"Mix0", 48000.0f, with(&Parameters::mix, 0.0f), {}, {512}},
        CompareCase{"Mix100", 48000.0f, with(&Parameters::mix, 100.0f), {}, {512}},
        CompareCase{"Depth0", 48000.0f, with(&Parameters::feedbackDepth, 0.0f), {}, {512}},
        CompareCase{"Depth99", 48000.0f, with(&Parameters::feedbackDepth, 99.0f), {}, {512}},
        CompareCase{"Depth99ColorOff", 48000.0f, {0.0f, 0.0f, 99.0f, 500.0f, 50.0f}, {}, {512}},
        CompareCase{"ParametersChange", 48000.0f, {}, kMoved, {256}},
        CompareCase{"BypassFadesOut", 48000.0f, {}, with(&Parameters::bypass, 1.0f), {256}},
        CompareCase{"Calls1", 48000.0f, {}, kMoved, {1}},
        CompareCase{"Calls31", 48000.0f, {}, kMoved, {31}},
        CompareCase{"Calls32", 48000.0f, {}, kMoved, {32}},
        CompareCase{"Calls33", 48000.0f, {}, kMoved, {33}},
        CompareCase{"Calls100", 48000.0f, {}, kMoved, {100}},
        CompareCase{"CallsMixed", 48000.0f, {}, kMoved, {1, 31, 32, 33, 100}},
        CompareCase{"IntoAudio", 48000.0f, {}, {}, {100}, Target::IntoAudio},
        CompareCase{"IntoPhase", 48000.0f, {}, {}, {100}, Target::IntoPhase},
        CompareCase{"Rate1", 1.0f, {}, {}, {512}},
        CompareCase{"Rate22050", 22050.0f, kColorOff, {}, {512}},
        CompareCase{"Rate44100", 44100.0f, {}, {}, {512}},
        CompareCase{"Rate192000", 192000.0f, with(&Parameters::feedbackDepth, 99.0f), {}, {512}},
        CompareCase{"Rate250000", 250000.0f, {}, {}, {512}},
        CompareCase{
            "PhasesOutOfDomain", 48000.0f, {}, {}, {100}, Target::Separate, PhaseKind::OutOfDomain},
        CompareCase{"Rate16000ColorOff", 16000.0f, kColorOff, {}, {512}},
        CompareCase{"NaNInput", 48000.0f, {}, {}, {100}, Target::Separate, PhaseKind::Ramp, 5050},
        settled("SettledThenChanged", 48000.0f, {}, kMoved, {512}, Target::Separate),
        settled("SettledThenBypassed", 44100.0f, kSettledColorOff, kSettledBypassed,
                {1, 31, 32, 33, 100}, Target::IntoAudio),
        settled("Settled192k", 192000.0f, {}, kColorOff, {4096}, Target::IntoPhase),
        settled("SettledNaNInput", 48000.0f, {}, {}, {256}, Target::Separate, 5 * 48000)),
    [](const testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

// Held parameters bring every smoother, in single precision, to a value that
// one more update leaves unchanged; the settled cases above rely on it.
TEST(PhaserDsp, SmoothersComeToRestWhileParametersAreHeld) {
    constexpr float DspState::*kSmootherFields[] = {
        &DspState::dryGainState, &DspState::depthState,   &DspState::feedbackGainState,
        &DspState::cutoffState,  &DspState::lowNoteState, &DspState::highNoteState,
        &DspState::wetGainState, &DspState::engageState};
    for (const float rate : {48000.0f, 192000.0f}) {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        const Stream s = makeStream(static_cast<int>(3.0f * rate) + 512, rate, PhaseKind::Ramp);
        PhaserDsp dsp;
        dsp.init(rate);
        setParameters(dsp, kSettledColorOff);
        std::vector<float> out(s.audio.size());
        const uint32_t settle = static_cast<uint32_t>(s.audio.size()) - 512;
        dsp.process(s.audio.data(), s.phase.data(), out.data(), settle);
        const DspState before = dsp.getState();
        dsp.process(s.audio.data() + settle, s.phase.data() + settle, out.data() + settle, 512);
        const DspState after = dsp.getState();
        for (const auto field : kSmootherFields)
            EXPECT_EQ(after.*field, before.*field);
        EXPECT_NE(after.stage1State, before.stage1State); // the sections themselves go on moving
    }
}

// Output of a fresh processor at 48 kHz over the stream, in calls of 256.
std::vector<float> render(const Parameters& parameters, const Stream& s) {
    PhaserDsp dsp;
    dsp.init(48000.0f);
    return run(dsp, setParameters, s, {256}, Target::Separate, parameters, {});
}

struct Equivalence {
    const char* name;
    float value;
    float sameAs;
};

void PrintTo(const Equivalence& e, std::ostream* os) {
    *os << e.name;
}

std::string nameOf(const testing::TestParamInfo<Equivalence>& info) {
    return info.param.name;
}

// Phases beyond the table wrap by whole periods; those that are not finite read as 0.
class PhaseReadsAs : public testing::TestWithParam<Equivalence> {};

TEST_P(PhaseReadsAs, SameOutputAsThePhaseInsideTheTable) {
    Stream odd = makeStream(4096, 48000.0f, PhaseKind::Ramp);
    Stream plain = odd;
    std::fill(odd.phase.begin(), odd.phase.end(), GetParam().value);
    std::fill(plain.phase.begin(), plain.phase.end(), GetParam().sameAs);
    EXPECT_EQ(render({}, odd), render({}, plain));
}

INSTANTIATE_TEST_SUITE_P(
    Phases, PhaseReadsAs,
    testing::Values(Equivalence{"One", 1.0f, 0.0f}, Equivalence{"MinusHalf", -0.5f, 0.5f},
                    Equivalence{"MinusOneOver128", -0.0078125f, 0.9921875f},
                    Equivalence{"OneAndAQuarter", 1.25f, 0.25f},
                    Equivalence{"MinusThreeAndThreeQuarters", -3.75f, 0.25f},
                    Equivalence{"Billion", 1e9f, 0.0f}, Equivalence{"Huge", 3e38f, 0.0f},
                    Equivalence{"NaN", kNaN, 0.0f}, Equivalence{"Inf", kInf, 0.0f},
                    Equivalence{"MinusInf", -kInf, 0.0f}),
    nameOf);

// Colour is on unless strictly between -1 and 1; NaN and infinities count as on.
class ColorReadsAs : public testing::TestWithParam<Equivalence> {};

TEST_P(ColorReadsAs, SameOutputAsOnOrOff) {
    const Stream s = makeStream(4096, 48000.0f, PhaseKind::Ramp);
    EXPECT_EQ(render(with(&Parameters::color, GetParam().value), s),
              render(with(&Parameters::color, GetParam().sameAs), s));
}

INSTANTIATE_TEST_SUITE_P(
    Colors, ColorReadsAs,
    testing::Values(Equivalence{"NaN", kNaN, 1.0f}, Equivalence{"Inf", kInf, 1.0f},
                    Equivalence{"MinusInf", -kInf, 1.0f}, Equivalence{"Huge", 1e30f, 1.0f},
                    Equivalence{"MinusHuge", -1e30f, 1.0f}, Equivalence{"BeyondInt", 3e9f, 1.0f},
                    Equivalence{"MinusOne", -1.0f, 1.0f}, Equivalence{"Half", 0.5f, 0.0f},
                    Equivalence{"MinusHalf", -0.5f, 0.0f},
                    Equivalence{"JustBelowOne", 0.99999994f, 0.0f}),
    nameOf);

// The processing uses each parameter inside its range and NaN as its
// default, whatever was stored; a NaN never reaches the DSP through the LV2
// ports, but does through the plug-in's own parameter interface.
struct LimitCase {
    const char* name;
    float Parameters::*field;
    float value;
    float sameAs;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class ParameterUsedWithinRange : public testing::TestWithParam<LimitCase> {};

TEST_P(ParameterUsedWithinRange, SameOutputAsTheNearestValueInRange) {
    const LimitCase& c = GetParam();
    const Stream s = makeStream(8192, 48000.0f, PhaseKind::Ramp);
    Parameters strong{0.0f, 1.0f, 99.0f, 500.0f, 50.0f};
    Parameters sent = strong;
    sent.*c.field = c.value;
    Parameters nearest = strong;
    nearest.*c.field = c.sameAs;
    EXPECT_EQ(render(sent, s), render(nearest, s));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ParameterUsedWithinRange,
    testing::Values(LimitCase{"BypassNaN", &Parameters::bypass, kNaN, 0.0f},
                    LimitCase{"DepthNaN", &Parameters::feedbackDepth, kNaN, 75.0f},
                    LimitCase{"Depth150", &Parameters::feedbackDepth, 150.0f, 99.0f},
                    LimitCase{"DepthMinusInf", &Parameters::feedbackDepth, -kInf, 0.0f},
                    LimitCase{"BassCutNaN", &Parameters::feedbackHpfCutoff, kNaN, 500.0f},
                    LimitCase{"BassCutMinus5", &Parameters::feedbackHpfCutoff, -5.0f, 10.0f},
                    LimitCase{"BassCutInf", &Parameters::feedbackHpfCutoff, kInf, 5000.0f},
                    LimitCase{"MixNaN", &Parameters::mix, kNaN, 50.0f},
                    LimitCase{"MixMinus1000", &Parameters::mix, -1000.0f, 0.0f},
                    LimitCase{"MixInf", &Parameters::mix, kInf, 100.0f}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// Below pi times 6000 Hz the top of the colour-off sweep would make the
// allpass sections unstable.
TEST(PhaserDsp, StaysBoundedAt16kHzColorOff) {
    const Stream s = makeStream(16000 * 5, 16000.0f, PhaseKind::Ramp);
    PhaserDsp dsp;
    dsp.init(16000.0f);
    const std::vector<float> out = run(dsp, setParameters, s, {512}, Target::Separate,
                                       {0.0f, 0.0f, 99.0f, 500.0f, 100.0f}, {});
    for (const float x : out)
        ASSERT_LT(std::fabs(x), 4.0f);
}

// One bad input sample clears the state at the end of its call; from the next
// call on the effect fades in again exactly as after clear.
class NonFiniteSample : public testing::TestWithParam<float> {};

TEST_P(NonFiniteSample, LaterCallsFadeInAsAfterClear) {
    constexpr int kFirstCall = 2048;
    const Stream clean = makeStream(8192, 48000.0f, PhaseKind::Ramp);
    Stream bad = clean;
    bad.audio[1000] = GetParam();
    PhaserDsp hit;
    PhaserDsp unhurt;
    PhaserDsp cleared;
    for (PhaserDsp* dsp : {&hit, &unhurt, &cleared})
        dsp->init(48000.0f);
    std::vector<float> out(kFirstCall);
    hit.process(bad.audio.data(), bad.phase.data(), out.data(), kFirstCall);
    unhurt.process(clean.audio.data(), clean.phase.data(), out.data(), kFirstCall);
    cleared.process(clean.audio.data(), clean.phase.data(), out.data(), kFirstCall);
    cleared.clear();

    EXPECT_EQ(hit.getState(), DspState{});
    EXPECT_EQ(hit.getBypassMeter(), unhurt.getBypassMeter());

    const Stream rest{std::vector<float>(clean.audio.begin() + kFirstCall, clean.audio.end()),
                      std::vector<float>(clean.phase.begin() + kFirstCall, clean.phase.end())};
    const std::vector<float> after = run(hit, setParameters, rest, {256}, Target::Separate, {}, {});
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float x) { return std::isfinite(x); }));
    EXPECT_EQ(after, run(cleared, setParameters, rest, {256}, Target::Separate, {}, {}));
}

// The same for calls of one frame with every parameter held at rest, which
// run their own short form: the call with the bad sample clears the state,
// and the calls after it give what an instance cleared there gives.
TEST_P(NonFiniteSample, ClearsAHeldOneFrameCall) {
    constexpr int kSettle = 2 * 48000;
    constexpr int kBad = kSettle + 5;
    constexpr int kFrames = kSettle + 64;
    const Stream clean = makeStream(kFrames, 48000.0f, PhaseKind::Ramp);
    Stream bad = clean;
    bad.audio[kBad] = GetParam();
    PhaserDsp hit;
    PhaserDsp cleared;
    for (PhaserDsp* dsp : {&hit, &cleared})
        dsp->init(48000.0f);
    std::vector<float> hitOut(kFrames);
    std::vector<float> clearedOut(kFrames);
    for (int at = 0; at < kSettle; at += 256) {
        hit.process(&bad.audio[at], &bad.phase[at], &hitOut[at], 256);
        cleared.process(&clean.audio[at], &clean.phase[at], &clearedOut[at], 256);
    }
    for (int at = kSettle; at < kFrames; ++at) {
        hit.process(&bad.audio[at], &bad.phase[at], &hitOut[at], 1);
        cleared.process(&clean.audio[at], &clean.phase[at], &clearedOut[at], 1);
        if (at == kBad) {
            EXPECT_EQ(hit.getState(), DspState{});
            cleared.clear();
        }
    }
    EXPECT_EQ(std::vector<float>(hitOut.begin() + kBad + 1, hitOut.end()),
              std::vector<float>(clearedOut.begin() + kBad + 1, clearedOut.end()));
}

INSTANTIATE_TEST_SUITE_P(Samples, NonFiniteSample, testing::Values(kNaN, kInf, -kInf));

struct ConstantsCase {
    const char* name;
    float rate;
    OrvelPhaserDsp::DspConstants expected;
};

void PrintTo(const ConstantsCase& c, std::ostream* os) {
    *os << c.name;
}

// The clamp ends of the sample rate: 1 Hz and 192 kHz.
constexpr OrvelPhaserDsp::DspConstants kAtRate1{
    4.5399931e-5f, 0.99995458f, 0.009999545f, 0.0f, 0.5f, -0.5f, 1.0f, 2764.6016f};
constexpr OrvelPhaserDsp::DspConstants kAtRate192k{0.99994791f,   5.2094460e-5f, 5.209446e-7f,
                                                   0.99892068f,   0.99946034f,   -0.99946034f,
                                                   5.2083333e-6f, 0.014398967f};

class InitConstants : public testing::TestWithParam<ConstantsCase> {};

TEST_P(InitConstants, MatchTheClampedRate) {
    PhaserDsp dsp;
    dsp.init(GetParam().rate);
    const OrvelPhaserDsp::DspConstants actual = dsp.getConstants();
    const OrvelPhaserDsp::DspConstants& expected = GetParam().expected;
    EXPECT_FLOAT_EQ(actual.smoothPole, expected.smoothPole);
    EXPECT_FLOAT_EQ(actual.smoothGain, expected.smoothGain);
    EXPECT_FLOAT_EQ(actual.depthGain, expected.depthGain);
    EXPECT_FLOAT_EQ(actual.dcPole, expected.dcPole);
    EXPECT_FLOAT_EQ(actual.dcB0, expected.dcB0);
    EXPECT_FLOAT_EQ(actual.dcB1, expected.dcB1);
    EXPECT_FLOAT_EQ(actual.invSampleRate, expected.invSampleRate);
    EXPECT_FLOAT_EQ(actual.omega440, expected.omega440);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, InitConstants,
    testing::Values(
        ConstantsCase{"One", 1.0f, kAtRate1}, ConstantsCase{"Zero", 0.0f, kAtRate1},
        ConstantsCase{"MinusOne", -1.0f, kAtRate1}, ConstantsCase{"Half", 0.5f, kAtRate1},
        ConstantsCase{"OneAndNineTenths", 1.9f, kAtRate1}, ConstantsCase{"NaN", kNaN, kAtRate1},
        ConstantsCase{"MinusInf", -kInf, kAtRate1}, ConstantsCase{"Max", 192000.0f, kAtRate192k},
        ConstantsCase{"AboveMax", 250000.0f, kAtRate192k}, ConstantsCase{"Inf", kInf, kAtRate192k}),
    [](const testing::TestParamInfo<ConstantsCase>& info) { return std::string(info.param.name); });

bool sameConstants(const OrvelPhaserDsp::DspConstants& a, const OrvelPhaserDsp::DspConstants& b) {
    return a.smoothPole == b.smoothPole && a.smoothGain == b.smoothGain &&
           a.depthGain == b.depthGain && a.dcPole == b.dcPole && a.dcB0 == b.dcB0 &&
           a.dcB1 == b.dcB1 && a.invSampleRate == b.invSampleRate && a.omega440 == b.omega440;
}

TEST(PhaserDsp, RateWithAFractionActsAsItsWholePart) {
    PhaserDsp whole;
    PhaserDsp fraction;
    whole.init(44100.0f);
    fraction.init(44100.75f);
    EXPECT_TRUE(sameConstants(whole.getConstants(), fraction.getConstants()));
}

TEST(PhaserDsp, FirstFrameEngagesBySmoothGain) {
    PhaserDsp dsp;
    EXPECT_EQ(dsp.getBypassMeter(), 0.0f);
    dsp.init(48000.0f);
    const float in[1] = {0.25f};
    const float lfo[1] = {0.0f};
    float out[1];
    dsp.process(in, lfo, out, 1);
    EXPECT_EQ(dsp.getBypassMeter(), dsp.getConstants().smoothGain);
}

TEST(PhaserDsp, InitAgainZeroesStateAndKeepsParameters) {
    PhaserDsp dsp;
    dsp.init(48000.0f);
    setParameters(dsp, kMoved);
    const Stream s = makeStream(1000, 48000.0f, PhaseKind::Ramp);
    std::vector<float> out(1000);
    dsp.process(s.audio.data(), s.phase.data(), out.data(), 1000);
    const float meter = dsp.getBypassMeter();
    dsp.init(48000.0f);
    EXPECT_EQ(dsp.getState(), DspState{});
    EXPECT_EQ(dsp.getBypassMeter(), meter);
    EXPECT_EQ(dsp.getParameter(OrvelPhaserDsp::kColor), kMoved.color);
    EXPECT_EQ(dsp.getParameter(OrvelPhaserDsp::kFeedbackDepth), kMoved.feedbackDepth);
    EXPECT_EQ(dsp.getParameter(OrvelPhaserDsp::kFeedbackHpfCutoff), kMoved.feedbackHpfCutoff);
    EXPECT_EQ(dsp.getParameter(OrvelPhaserDsp::kMix), kMoved.mix);
}

// After init at another rate the processor behaves as a fresh one at that
// rate: nothing worked out for the old rate (the smoothers' targets, the
// held high-pass pole, the loop guard's memory) survives it.
TEST(PhaserDsp, InitAtAnotherRateActsAsAFreshProcessor) {
    const Stream s = makeStream(9000, 96000.0f, PhaseKind::Ramp);
    PhaserDsp reused;
    reused.init(48000.0f);
    run(reused, setParameters, s, {256}, Target::Separate, kMoved, {});
    reused.init(96000.0f);
    PhaserDsp fresh;
    fresh.init(96000.0f);
    EXPECT_EQ(run(reused, setParameters, s, {256}, Target::Separate, kMoved, {}),
              run(fresh, setParameters, s, {256}, Target::Separate, kMoved, {}));
}

// Held parameters bring the smoothers to rest within about two seconds at
// 48 kHz; clear must start them moving again from 0, as in a fresh processor.
TEST(PhaserDsp, ClearAfterTheSmoothersCameToRestActsAsAFreshProcessor) {
    const Stream settle = makeStream(48000 * 3, 48000.0f, PhaseKind::Ramp);
    const Stream s = makeStream(9000, 48000.0f, PhaseKind::Ramp);
    PhaserDsp reused;
    reused.init(48000.0f);
    run(reused, setParameters, settle, {1, 64}, Target::Separate, {}, {});
    reused.clear();
    PhaserDsp fresh;
    fresh.init(48000.0f);
    EXPECT_EQ(run(reused, setParameters, s, {1, 7, 256}, Target::Separate, {}, {}),
              run(fresh, setParameters, s, {1, 7, 256}, Target::Separate, {}, {}));
    EXPECT_EQ(reused.getState(), fresh.getState());
}

TEST(SweepTable, FallsFromOneToZeroAndBackSymmetrically) {
    PhaserDsp dsp;
    dsp.init(48000.0f);
    const OrvelPhaserDsp::SweepTable& table = OrvelPhaserDsp::d_sweepTable();
    EXPECT_EQ(table[0], 1.0f);
    EXPECT_EQ(table[64], -0x1p-23f); // 0 up to single-precision rounding
    for (int i = 1; i < 64; ++i)
        EXPECT_EQ(table[i], table[128 - i]) << i;
    for (int i = 0; i <= 64; ++i) {
        const float u = static_cast<float>(i) / 128.0f;
        EXPECT_EQ(table[i], 1.0f - 1.0256411f * std::sin(2.6934421f * u)) << i;
    }
}

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// sincosf's cosine and sine of the mix as an angle, as the bits of each.
std::pair<uint32_t, uint32_t> referenceGainBits(float mix) {
    float sine = 0.0f;
    float cosine = 0.0f;
    sincosf(mix * 0.015707964f, &sine, &cosine);
    return {bitsOf(cosine), bitsOf(sine)};
}

std::pair<uint32_t, uint32_t> gainBits(OrvelPhaserDsp::MixGains gains) {
    return {bitsOf(gains.dry), bitsOf(gains.wet)};
}

// The mix gains are sincosf's own for every mix, whole percents from the
// table included: with the flush bits off and with them set, as the
// processing runs.
TEST(MixGains, AreSincosfsOwnForEveryMix) {
    using namespace OrvelPhaserDsp;
    const MixGainTable& table = d_mixGainTable();
    const TestSupport::FpControl saved = TestSupport::readControl();
    std::vector<float> mixes = {-0.0f, 0x1p-140f,  1e-30f, 0.25f,
                                37.5f, 49.999996f, 99.99f, std::nextafter(100.0f, 0.0f)};
    for (int whole = 0; whole <= 100; ++whole)
        mixes.push_back(static_cast<float>(whole));
    for (const TestSupport::FpControl flush : {TestSupport::FpControl{0}, TestSupport::kAnyFlush}) {
        TestSupport::writeControl((saved & ~TestSupport::kAnyFlush) | flush);
        for (const float mix : mixes)
            EXPECT_EQ(gainBits(d_mixGainsAt(table, mix)), referenceGainBits(mix))
                << "mix " << mix << ", flush bits " << flush;
    }
    TestSupport::writeControl(saved);
}

TEST(PhaserDsp, ParametersHaveDefaultsAndFixedIndices) {
    using namespace OrvelPhaserDsp;
    static_assert(kBypass == 0 && kColor == 1 && kFeedbackDepth == 2 && kFeedbackHpfCutoff == 3 &&
                      kMix == 4 && NumActives == 5 && kBypassMeter == 5,
                  "the indices the plug-in's parameter table and its hosts rely on");
    PhaserDsp dsp;
    const float defaults[] = {0.0f, 1.0f, 75.0f, 500.0f, 50.0f, 0.0f}; // by index, meter last
    for (uint32_t i = kBypass; i <= kBypassMeter; ++i)
        EXPECT_EQ(dsp.getParameter(i), defaults[i]) << i;
    EXPECT_EQ(dsp.getParameter(kBypassMeter + 1), 0.0f);
    EXPECT_EQ(dsp.getParameter(UINT32_MAX), 0.0f);

    dsp.setParameter(kBypassMeter, 0.3f);
    dsp.setParameter(kBypassMeter + 2, 0.3f);
    for (uint32_t i = kBypass; i <= kBypassMeter; ++i)
        EXPECT_EQ(dsp.getParameter(i), defaults[i]) << i;

    dsp.setParameter(kFeedbackDepth, 150.0f); // stored as it is; used as 99
    dsp.setParameter(kBypass, 0.75f);
    dsp.setParameter(kFeedbackHpfCutoff, kNaN);
    EXPECT_EQ(dsp.getParameter(kFeedbackDepth), 150.0f);
    EXPECT_EQ(dsp.getBypass(), 0.75f);
    EXPECT_TRUE(std::isnan(dsp.getParameter(kFeedbackHpfCutoff)));
}

TEST(PhaserDsp, CountZeroTouchesNothing) {
    PhaserDsp dsp;
    dsp.init(48000.0f);
    const Stream s = makeStream(300, 48000.0f, PhaseKind::Ramp);
    std::vector<float> out(300);
    dsp.process(s.audio.data(), s.phase.data(), out.data(), 300);
    const DspState state = dsp.getState();
    const float meter = dsp.getBypassMeter();
    float sentinel[1] = {-3.0f};
    dsp.process(s.audio.data(), s.phase.data(), sentinel, 0);
    EXPECT_EQ(sentinel[0], -3.0f);
    EXPECT_EQ(dsp.getState(), state);
    EXPECT_EQ(dsp.getBypassMeter(), meter);
}

TEST(PhaserDsp, SilenceGivesExactZero) {
    const Parameters cases[] = {{}, kColorOff, kMoved, {1.0f, -1.0f, 0.0f, 20.0f, 0.0f}};
    for (const PhaseKind kind : {PhaseKind::Ramp, PhaseKind::OutOfDomain}) {
        for (const Parameters& p : cases) {
            SCOPED_TRACE(testing::Message() << "colour " << p.color << " depth " << p.feedbackDepth
                                            << " odd phases " << (kind == PhaseKind::OutOfDomain));
            Stream s = makeStream(5000, 48000.0f, kind);
            std::fill(s.audio.begin(), s.audio.end(), 0.0f);
            for (const float x : render(p, s))
                ASSERT_EQ(x, 0.0f);
        }
    }
}

TEST(PhaserDsp, ProcessingAllocatesNothing) {
    PhaserDsp dsp;
    dsp.init(48000.0f);
    const Stream s = makeStream(4096, 48000.0f, PhaseKind::OutOfDomain);
    std::vector<float> out(4096);
    TestSupport::AllocationCounter counter;
    for (const uint32_t frames : {1u, 31u, 32u, 33u, 4096u})
        dsp.process(s.audio.data(), s.phase.data(), out.data(), frames);
    EXPECT_EQ(counter.allocations(), 0u);
}

// Engaged for long, then bypassed: the engage amount falls by the smoothing
// pole per frame and drops below 1e-4 after about 0.92 s at any rate.
class BypassFade : public testing::TestWithParam<float> {};

TEST_P(BypassFade, TakesAbout092Seconds) {
    const float rate = GetParam();
    PhaserDsp dsp;
    dsp.init(rate);
    const auto framesOf = [rate](double seconds) { return static_cast<int>(seconds * rate); };
    const Stream s = makeStream(framesOf(3.0), rate, PhaseKind::Ramp);
    run(dsp, setParameters, s, {4096}, Target::Separate, {}, {});
    EXPECT_GT(dsp.getBypassMeter(), 0.999f);
    const Parameters bypassed = with(&Parameters::bypass, 1.0f);
    const Stream before = makeStream(framesOf(0.91), rate, PhaseKind::Ramp);
    run(dsp, setParameters, before, {4096}, Target::Separate, bypassed, {});
    EXPECT_GT(dsp.getBypassMeter(), 1e-4f);
    const Stream after = makeStream(framesOf(0.02), rate, PhaseKind::Ramp);
    run(dsp, setParameters, after, {4096}, Target::Separate, bypassed, {});
    EXPECT_LT(dsp.getBypassMeter(), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Rates, BypassFade, testing::Values(44100.0f, 192000.0f));

} // namespace
