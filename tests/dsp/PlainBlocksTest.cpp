// SPDX-License-Identifier: BSL-1.0
// The phaser composed of the one-frame forms of its blocks (dsp/), in the
// order of a frame that PhaserDsp.hpp gives, against the processing itself:
// what keeps those forms the processing's own. Every block claims the
// processing's values to the bit but two, which the processing rounds
// differently: the feedback loop, which it regroups, and the coefficient of a
// frame whose sweep limits are at rest, which it takes in segment form. With
// the plain forms of those two (AllpassLoop::step, d_coefficientAt) the
// output is held within the reference comparison's tolerance; with the
// processing's own (its recurrence run one frame at a time, its segment
// form) the output and every state signal must be the same bits.
#include "FrameByFramePhaser.hpp"
#include "Noise.hpp"
#include "PhaserDsp.hpp"
#include "dsp/AllpassLoop.hpp"
#include "dsp/DcBlocker.hpp"
#include "dsp/Engage.hpp"
#include "dsp/LoopGuard.hpp"
#include "dsp/Mix.hpp"
#include "dsp/Smoothers.hpp"
#include "dsp/SweepTable.hpp"
#include "fast/FastPath.hpp"
#include "fast/SweepPowers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using DspTest::Parameters;
using namespace OrvelPhaserDsp;

// The agreement PhaserDspTest allows with its reference, relative to the
// larger of 1 and the output's peak. The two forms move the output by up to
// 2.7e-5 of it over the cases below, at full depth with the lowest cut-off,
// where the resonance amplifies their rounding most.
constexpr float kTolerance = 3e-5f;

// Indexed by the DSP's parameter index.
constexpr float Parameters::*kParameterOf[NumActives] = {
    &Parameters::bypass, &Parameters::color, &Parameters::feedbackDepth,
    &Parameters::feedbackHpfCutoff, &Parameters::mix};

// The state signals of the feedback loop, which only the processing's forms
// give to the bit.
constexpr float DspState::*kLoopSignals[] = {&DspState::feedbackHpState, &DspState::stage1State,
                                             &DspState::stage2State,     &DspState::stage3State,
                                             &DspState::stage4State,     &DspState::chainOutState};

bool d_isLoopSignal(float DspState::*field) {
    return std::find(std::begin(kLoopSignals), std::end(kLoopSignals), field) !=
           std::end(kLoopSignals);
}

// The forms of the loop's frame and of the coefficient.
enum class Forms { Plain, Processing };

// The processing, its parameters set as a host sets them: each when it
// differs from the call before, so that held ones let the smoothers rest.
class Processing {
public:
    explicit Processing(float fs) { fDsp.init(fs); }

    void process(const float* input, const float* lfo, float* output, int frames,
                 const Parameters& p) {
        for (uint32_t index = 0; index < NumActives; ++index) {
            const float value = p.*kParameterOf[index];
            if (!fLast || (*fLast).*kParameterOf[index] != value)
                fDsp.setParameter(index, value);
        }
        fLast = p;
        fDsp.process(input, lfo, output, static_cast<uint32_t>(frames));
    }

    DspState state() const { return fDsp.getState(); }
    float meter() const { return fDsp.getBypassMeter(); }

private:
    PhaserDsp fDsp;
    std::optional<Parameters> fLast;
};

// One frame's mix inputs, kept until the guard has looked at its chunk.
struct MixInputs {
    float x, o, dry, wet, e;
};

// The blocks set up from the sample rate as init sets up the processing's
// record, then run frame by frame; the guard looks at chunks of 32 from each
// call's start, as the processing counts them.
class PlainPhaser {
public:
    PlainPhaser(float fs, Forms forms)
        : fConstants(SmoothingConstants::setup(fs)), fForms(forms), fOmega440(kOmega440 / fs),
          fHpScale((1.0f / fs) * kTwoPi), fSmoothers{fConstants.pole, {}, 0, 0, 0, 0, 0, 0, 0},
          fEngage{fConstants.pole, 0.0f, 0.0f},
          fBlocker(DcBlocker::setup(fs)), fGuard{LoopGuard::decayFor(fs), 0.0f} {}

    void process(const float* input, const float* lfo, float* output, int frames,
                 const Parameters& p) {
        setTargets(p);
        for (int done = 0; done < frames; done += kGuardChunk)
            chunk(input + done, lfo + done, output + done, std::min(kGuardChunk, frames - done));
        // The meter keeps the call's last engage amount even when the state
        // then starts again from silence (the non-finite rule). The probe is
        // 0 or NaN: the sum is finite only when the loop and the DC blocker
        // both are.
        fMeter = fEngage.amount;
        if (!std::isfinite(d_nonFiniteProbe(fLoop) + fBlocker.u))
            clear();
    }

    DspState state() const {
        const Smoothers& s = fSmoothers;
        const AllpassLoop& l = fLoop;
        return {s.dry,      fBlocker.u, s.depth,    s.fb,     s.cut,
                l.highPass, s.low,      s.high,     l.stage1, l.stage2,
                l.stage3,   l.stage4,   l.chainOut, s.wet,    fEngage.amount};
    }

    float meter() const { return fMeter; }

private:
    float usedValue(const Parameters& p, uint32_t index) const {
        const float value = p.*kParameterOf[index];
        return index == kColor ? value : kParameterLimits[index].limited(value);
    }

    void setTargets(const Parameters& p) {
        SmootherTargets& t = fSmoothers.target;
        t.setColor(fConstants, usedValue(p, kColor));
        t.depth = fConstants.depthGain * usedValue(p, kFeedbackDepth);
        t.cut = fConstants.gain * usedValue(p, kFeedbackHpfCutoff);
        t.setMix(fConstants, d_equalPowerGains(usedValue(p, kMix)));
        fEngage.target = Engage::targetFor(fConstants, usedValue(p, kBypass));
    }

    void chunk(const float* input, const float* lfo, float* output, int frames) {
        std::array<MixInputs, kGuardChunk> mixed;
        float inputPeak = 0.0f;
        float chainPeak = 0.0f;
        for (int i = 0; i < frames; ++i) {
            mixed[i] = frame(input[i], lfo[i]);
            // With the peak first, std::max passes a NaN over, as the guard's
            // peaks do.
            inputPeak = std::max(inputPeak, std::fabs(input[i]));
            chainPeak = std::max(chainPeak, std::fabs(mixed[i].o));
        }
        const bool pumped = fGuard.pumpedChunk(inputPeak, chainPeak, fLoop, fBlocker.u, frames);
        for (int i = 0; i < frames; ++i) {
            const MixInputs& m = mixed[i];
            output[i] = d_mixFrame(m.x, pumped ? 0.0f : m.o, m.dry, m.wet, m.e);
        }
    }

    MixInputs frame(float x, float phase) {
        fSmoothers.step();
        fEngage.step();
        const Smoothers& s = fSmoothers;
        const float sweep = d_sweepAt(d_sweepSegments(), phase);
        const float c = coefficient(phase, sweep);
        const float a = d_poleAt(s.cut, fHpScale);
        const float o = loopFrame(fBlocker.step(x), c, a, s.fb);
        return {x, o, s.dry, s.wet, fEngage.amount};
    }

    float coefficient(float phase, float sweep) {
        const Smoothers& s = fSmoothers;
        const bool limitsAtRest =
            d_atRest(s.pole, s.low, s.target.low) && d_atRest(s.pole, s.high, s.target.high);
        if (fForms == Forms::Plain || !limitsAtRest)
            return d_coefficientAt(fOmega440, s.low, s.high, sweep);
        const SweepPower* powers = fPowers.forLimits(s.low, s.high, fOmega440);
        return d_segmentCoefficientAt(powers, d_sweepIndex(phase));
    }

    float loopFrame(float drive, float c, float a, float fb) {
        if (fForms == Forms::Plain)
            return fLoop.step(drive, c, a, fb);
        const float gain = d_loopGainOf(a, fb);
        float o;
        runFeedbackLoop(fLoop, {&a, &gain, &drive, &c}, &o, 1);
        return o;
    }

    void clear() {
        fSmoothers = {fConstants.pole, fSmoothers.target, 0, 0, 0, 0, 0, 0, 0};
        fEngage.amount = 0.0f;
        fBlocker.u = 0.0f;
        fBlocker.scaledU = 0.0f;
        fLoop = AllpassLoop{};
        fGuard.inputPeak = 0.0f;
    }

    SmoothingConstants fConstants;
    Forms fForms;
    float fOmega440;
    float fHpScale;
    Smoothers fSmoothers;
    Engage fEngage;
    DcBlocker fBlocker;
    AllpassLoop fLoop{};
    LoopGuard fGuard;
    SweepPowers fPowers;
    float fMeter = 0.0f;
};

enum class Lfo { Ramp, Unwrapped, Noise };

struct Stream {
    std::vector<float> audio;
    std::vector<float> lfo;
};

// The parameters of the call that starts at time t in seconds.
using Schedule = Parameters (*)(double t);

struct BlocksCase {
    const char* name;
    float rate;
    std::vector<int> calls; // repeated
    Schedule schedule;
    double seconds;
    Lfo lfo = Lfo::Ramp;
    int nanAt = -1; // a NaN input sample there
};

void PrintTo(const BlocksCase& c, std::ostream* os) {
    *os << c.name;
}

// Noise plus a 440 Hz sine, with a NaN sample where the case puts one; the LFO a 0.9 Hz ramp, a
// ramp never wrapped into one period, or noise, which moves the coefficient at audio rate.
Stream d_stream(const BlocksCase& c) {
    const int frames = static_cast<int>(c.seconds * c.rate);
    Stream s{std::vector<float>(frames), std::vector<float>(frames)};
    TestSupport::Noise audioNoise;
    TestSupport::Noise lfoNoise(7);
    for (int n = 0; n < frames; ++n) {
        const double t = n / static_cast<double>(c.rate);
        s.audio[n] = static_cast<float>(0.3 * audioNoise.next() + 0.5 * std::sin(2764.6 * t));
        const double lfo[] = {std::fmod(0.9 * t, 1.0), 2.3 * t - 1.7, lfoNoise.next() + 0.5};
        s.lfo[n] = static_cast<float>(lfo[static_cast<int>(c.lfo)]);
    }
    if (c.nanAt >= 0)
        s.audio[c.nanAt] = std::nanf("");
    return s;
}

struct Recording {
    std::vector<float> output;
    std::vector<DspState> states; // after each call
    std::vector<float> meters;
};

template <typename Phaser>
Recording d_record(Phaser& phaser, const BlocksCase& c, const Stream& s) {
    const int frames = static_cast<int>(s.audio.size());
    Recording r{std::vector<float>(frames), {}, {}};
    for (int start = 0, k = 0; start < frames; ++k) {
        const int n = std::min(c.calls[k % c.calls.size()], frames - start);
        phaser.process(s.audio.data() + start, s.lfo.data() + start, r.output.data() + start, n,
                       c.schedule(start / static_cast<double>(c.rate)));
        r.states.push_back(phaser.state());
        r.meters.push_back(phaser.meter());
        start += n;
    }
    return r;
}

float d_peakOf(const std::vector<float>& v) {
    float peak = 1.0f;
    for (const float x : v)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

class PlainBlocks : public testing::TestWithParam<BlocksCase> {};

TEST_P(PlainBlocks, GiveTheProcessingsValues) {
    const BlocksCase& c = GetParam();
    const Stream s = d_stream(c);
    Processing processing(c.rate);
    const Recording expected = d_record(processing, c, s);
    const float tolerance = kTolerance * d_peakOf(expected.output);
    for (const Forms forms : {Forms::Processing, Forms::Plain}) {
        const bool exact = forms == Forms::Processing;
        SCOPED_TRACE(exact ? "the processing's loop and coefficient" : "the plain ones");
        PlainPhaser plain(c.rate, forms);
        const Recording actual = d_record(plain, c, s);
        for (size_t k = 0; k < expected.states.size(); ++k) {
            ASSERT_EQ(actual.meters[k], expected.meters[k]) << "after call " << k;
            for (const DspStateField& f : kDspStateFields) {
                if (exact || !d_isLoopSignal(f.field)) {
                    ASSERT_EQ(actual.states[k].*f.field, expected.states[k].*f.field)
                        << f.name << " after call " << k;
                }
            }
        }
        for (size_t n = 0; n < expected.output.size(); ++n) {
            const float e = expected.output[n];
            if (std::isnan(e)) {
                ASSERT_TRUE(std::isnan(actual.output[n])) << "at " << n;
            } else if (exact) {
                ASSERT_EQ(actual.output[n], e) << "at " << n;
            } else {
                ASSERT_NEAR(actual.output[n], e, tolerance) << "at " << n;
            }
        }
    }
}

const Parameters kDefaults{};
const Parameters kBypassed{1.0f};
const Parameters kMix0{0.0f, 1.0f, 75.0f, 500.0f, 0.0f};
const Parameters kDeep{0.0f, 1.0f, 99.0f, 80.0f, 70.0f};
const Parameters kColorOffDeep{0.0f, 0.0f, 99.0f, 10.0f, 100.0f};
// Beyond every range, which the processing limits: the colour alone counts
// as on.
const Parameters kBeyond{-2.0f, -3.0f, 150.0f, 20000.0f, 130.0f};
const Parameters kNegativeDepth{0.0f, 1.0f, -40.0f, 5000.0f, 60.0f};

template <const Parameters& kParameters>
Parameters d_held(double) {
    return kParameters;
}

// Held long enough for the smoothers to come to rest, then changed.
template <const Parameters& kFirst, const Parameters& kThen>
Parameters d_heldThenChanged(double t) {
    return t < 2.5 ? kFirst : kThen;
}

// Bypassed from 0.3 s to 1.2 s: the effect fades out, then in again.
Parameters d_bypassToggled(double t) {
    return t > 0.3 && t < 1.2 ? kBypassed : kDefaults;
}

// Every parameter moving from call to call, the colour switching each 0.25 s.
Parameters d_automated(double t) {
    const float s = static_cast<float>(std::sin(7.0 * t));
    const bool colorOn = static_cast<int>(t * 4.0) % 2 == 0;
    return {0.0f, colorOn ? 1.0f : 0.0f, 45.0f + 55.0f * s,
            static_cast<float>(10.0 * std::pow(500.0, 0.5 + 0.5 * s)), 50.0f - 50.0f * s};
}

const std::vector<int> kMixedCalls{1, 7, 32, 33, 512};

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainBlocks,
    testing::Values(
        BlocksCase{"Defaults48k", 48000.0f, {512}, d_held<kDefaults>, 0.5},
        BlocksCase{"DeepCalls1", 48000.0f, {1}, d_held<kDeep>, 0.3},
        BlocksCase{"ColorOffCalls7_44k", 44100.0f, {7}, d_held<kColorOffDeep>, 0.5},
        BlocksCase{"BeyondRangesCalls32_96k", 96000.0f, {32}, d_held<kBeyond>, 0.3},
        BlocksCase{"NegativeDepthCalls33", 48000.0f, {33}, d_held<kNegativeDepth>, 0.5},
        BlocksCase{"Mix0", 48000.0f, {512}, d_held<kMix0>, 0.3},
        BlocksCase{"Automated44k", 44100.0f, kMixedCalls, d_automated, 1.0},
        BlocksCase{"Automated96kUnwrapped", 96000.0f, {33, 512}, d_automated, 0.5, Lfo::Unwrapped},
        BlocksCase{"BypassToggled", 48000.0f, kMixedCalls, d_bypassToggled, 1.6},
        BlocksCase{
            "HeldThenChanged", 48000.0f, {7, 512}, d_heldThenChanged<kDeep, kColorOffDeep>, 5.0},
        BlocksCase{"HeldThenBypassed44k", 44100.0f, kMixedCalls,
                   d_heldThenChanged<kDefaults, kBypassed>, 5.0},
        BlocksCase{"NoiseLfoDeep", 48000.0f, {33}, d_held<kDeep>, 0.5, Lfo::Noise},
        BlocksCase{"NaNInput", 48000.0f, {512, 33}, d_held<kDefaults>, 0.5, Lfo::Ramp, 5000}),
    [](const testing::TestParamInfo<BlocksCase>& info) { return std::string(info.param.name); });

} // namespace
