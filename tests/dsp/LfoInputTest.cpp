// SPDX-License-Identifier: BSL-1.0
// Whatever arrives on the LFO input (a DAW feeds it the track's audio, users
// patch anything there) the output stays finite and within the loop's own
// resonance of the input, even after a sample near the largest float, and
// once a proper phase ramp returns the output converges on that of an
// instance that only ever saw the ramp.
#include "FrameByFramePhaser.hpp"
#include "Noise.hpp"
#include "PhaserDsp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using OrvelPhaserDsp::PhaserDsp;

constexpr float kInputPeak = 0.9f;

using TestSupport::Noise;

// White noise at the input peak.
std::vector<float> audio(int frames) {
    Noise noise(17);
    std::vector<float> v(frames);
    for (float& x : v)
        x = kInputPeak * static_cast<float>(noise.nextBipolar());
    return v;
}

std::vector<float> ramp(int frames, double rate, double hertz) {
    std::vector<float> v(frames);
    double phase = 0.0;
    for (float& x : v) {
        x = static_cast<float>(phase);
        phase += hertz / rate;
        phase -= std::floor(phase);
    }
    return v;
}

// An LFO-input signal of the given length at the given rate.
using LfoSignal = std::function<std::vector<float>(int frames, double rate)>;

struct Hostile {
    const char* name;
    LfoSignal signal;
};

const Hostile kHostile[] = {
    {"WhiteNoise",
     [](int frames, double) {
         Noise noise(5);
         std::vector<float> v(frames);
         for (float& x : v)
             x = static_cast<float>(noise.nextBipolar());
         return v;
     }},
    {"UniformPhases",
     [](int frames, double) {
         Noise noise(9);
         std::vector<float> v(frames);
         for (float& x : v)
             x = static_cast<float>(noise.next() + 0.5);
         return v;
     }},
    {"TheInputAudio", [](int frames, double) { return audio(frames); }},
    {"FullScaleSine1kHz",
     [](int frames, double rate) {
         std::vector<float> v(frames);
         for (int n = 0; n < frames; ++n)
             v[n] = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * n / rate));
         return v;
     }},
    {"SquareEveryFrame",
     [](int frames, double) {
         std::vector<float> v(frames);
         for (int n = 0; n < frames; ++n)
             v[n] = n % 2 == 0 ? 0.0f : 0.5f;
         return v;
     }},
    {"Ramp1Hz", [](int frames, double rate) { return ramp(frames, rate, 1.0); }},
    {"Ramp100Hz", [](int frames, double rate) { return ramp(frames, rate, 100.0); }},
    {"Ramp1kHz", [](int frames, double rate) { return ramp(frames, rate, 1000.0); }},
    {"Ramp10kHz", [](int frames, double rate) { return ramp(frames, rate, 10000.0); }},
    {"Ramp20kHz", [](int frames, double rate) { return ramp(frames, rate, 20000.0); }},
};

struct Setting {
    float rate;
    float color;
    float cut;
};

std::string nameOf(const Setting& s) {
    return "Rate" + std::to_string(static_cast<int>(s.rate)) + (s.color != 0.0f ? "On" : "Off") +
           "Cut" + std::to_string(static_cast<int>(s.cut));
}

void PrintTo(const Setting& s, std::ostream* os) {
    *os << nameOf(s);
}

// Feedback depth and mix.
struct Blend {
    float depth;
    float mix;
};

// The feedback at its strongest, the wet signal alone.
constexpr Blend kStrongest{99.0f, 100.0f};

void configure(PhaserDsp& dsp, const Setting& s, const Blend& b) {
    dsp.init(s.rate);
    dsp.setParameter(OrvelPhaserDsp::kColor, s.color);
    dsp.setParameter(OrvelPhaserDsp::kFeedbackDepth, b.depth);
    dsp.setParameter(OrvelPhaserDsp::kFeedbackHpfCutoff, s.cut);
    dsp.setParameter(OrvelPhaserDsp::kMix, b.mix);
}

// frames of the streams through dsp into out, in calls of the given sizes in turn.
void runInCalls(PhaserDsp& dsp, const float* input, const float* lfo, float* out, size_t frames,
                std::initializer_list<size_t> calls) {
    for (size_t at = 0, k = 0; at < frames; ++k) {
        const size_t call = std::min(calls.begin()[k % calls.size()], frames - at);
        dsp.process(input + at, lfo + at, out + at, static_cast<uint32_t>(call));
        at += call;
    }
}

std::vector<float> render(const Setting& s, const std::vector<float>& input,
                          const std::vector<float>& lfo) {
    PhaserDsp dsp;
    configure(dsp, s, kStrongest);
    std::vector<float> out(input.size());
    runInCalls(dsp, input.data(), lfo.data(), out.data(), input.size(), {256});
    return out;
}

float peakOf(const std::vector<float>& v, size_t from = 0) {
    float peak = 0.0f;
    for (size_t n = from; n < v.size(); ++n)
        peak = std::max(peak, std::fabs(v[n]));
    return peak;
}

bool allFinite(const std::vector<float>& v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

class LfoInput : public testing::TestWithParam<Setting> {};

// Within 100 times the input's peak (+40 dB, the loop's own resonance at
// depth 99) or the peak of the same input with a 0.5 Hz ramp, whichever is
// larger.
TEST_P(LfoInput, AnySignalGivesAFiniteOutputWithinTheLoopsResonance) {
    const Setting& s = GetParam();
    const int frames = static_cast<int>(s.rate / 2.0f);
    const std::vector<float> input = audio(frames);
    const float slowPeak = peakOf(render(s, input, ramp(frames, s.rate, 0.5)));
    const float bound = std::max(100.0f * kInputPeak, slowPeak);
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        const std::vector<float> out = render(s, input, h.signal(frames, s.rate));
        ASSERT_TRUE(allFinite(out));
        EXPECT_LE(peakOf(out), bound);
    }
}

// One second of the signal, then a 2 Hz ramp: one second after the ramp
// returns, the output is no further from that of an instance that saw only
// the ramp than 10 times (or 1e-4) the distance left by a first second of a
// 7 Hz ramp.
TEST_P(LfoInput, OutputConvergesOnceAProperRampReturns) {
    const Setting& s = GetParam();
    const int second = static_cast<int>(s.rate);
    const std::vector<float> input = audio(3 * second);
    const std::vector<float> steady = ramp(3 * second, s.rate, 2.0);
    const std::vector<float> onlyRamp = render(s, input, steady);
    const auto distanceAfter = [&](const std::vector<float>& first) {
        std::vector<float> lfo = steady;
        std::copy(first.begin(), first.end(), lfo.begin());
        const std::vector<float> out = render(s, input, lfo);
        float distance = 0.0f;
        for (int n = 2 * second; n < 3 * second; ++n)
            distance = std::max(distance, std::fabs(out[n] - onlyRamp[n]));
        return distance;
    };
    const float legitimate = distanceAfter(ramp(second, s.rate, 7.0));
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        EXPECT_LE(distanceAfter(h.signal(second, s.rate)), std::max(10.0f * legitimate, 1e-4f));
    }
}

// The plain frame-by-frame formulation over the same calls; dropped, if
// given, receives for each frame whether its guard dropped the wet signal.
std::vector<float> renderReference(const Setting& s, const Blend& b,
                                   const std::vector<float>& input, const std::vector<float>& lfo,
                                   const std::vector<int>& calls,
                                   std::vector<bool>* dropped = nullptr) {
    DspTest::FrameByFramePhaser reference(s.rate);
    reference.setParameters({0.0f, s.color, b.depth, s.cut, b.mix});
    const int frames = static_cast<int>(input.size());
    std::vector<float> out(input.size());
    for (int at = 0, k = 0; at < frames; ++k) {
        const int call = std::min(calls[k % calls.size()], frames - at);
        reference.process(input.data() + at, lfo.data() + at, out.data() + at, call);
        at += call;
    }
    if (dropped)
        *dropped = reference.droppedFrames();
    return out;
}

// The tolerance of the reference comparisons: 3e-5 of the output's peak.
float referenceTolerance(const std::vector<float>& expected) {
    return 3e-5f * std::max(1.0f, peakOf(expected));
}

// The guard leaves a proper sweep alone even where the loop rings longest:
// a loud burst, then seconds of silence at depth 99, against the plain
// frame-by-frame formulation, whose own guard never trips here.
TEST_P(LfoInput, RingingOutAfterTheInputStopsIsLeftAlone) {
    const Setting& s = GetParam();
    const int frames = static_cast<int>(6.0f * s.rate);
    std::vector<float> input = audio(frames);
    std::fill(input.begin() + static_cast<int>(s.rate / 4.0f), input.end(), 0.0f);
    const std::vector<float> lfo = ramp(frames, s.rate, 0.3);
    std::vector<bool> dropped;
    const std::vector<float> expected = renderReference(s, kStrongest, input, lfo, {256}, &dropped);
    EXPECT_EQ(std::count(dropped.begin(), dropped.end(), true), 0);
    const std::vector<float> actual = render(s, input, lfo);
    const float tolerance = referenceTolerance(expected);
    for (int n = 0; n < frames; ++n)
        ASSERT_NEAR(actual[n], expected[n], tolerance) << "at " << n;
}

// Fast noise on the LFO input at depth 99 pumps the loop, and the guard drops
// chunk after chunk: the processing drops the chunks that the plain
// formulation's guard drops, in long calls and in short ones, with the wet
// signal alone and mixed. Where the formulation drops the wet signal, the
// output is the dry one alone in both, within the reference tolerance. Where
// it keeps it, the two may drift apart more than elsewhere: a pumped loop
// grows, and with it the rounding differences between the two (their
// exponentials differ by an ulp); up to kPumpedDrift of the output's peak
// nearby (within a chunk) before the guard steps in (1 % seen). A chunk dropped by one
// and kept by the other differs by its whole wet signal.
TEST_P(LfoInput, PumpedChunksAreThoseOfTheFormulation) {
    constexpr float kPumpedDrift = 5e-2f;
    const Setting& s = GetParam();
    const int frames = static_cast<int>(2.0f * s.rate);
    const std::vector<float> input = audio(frames);
    Noise noise(23);
    std::vector<float> lfo(frames);
    for (float& x : lfo)
        x = static_cast<float>(noise.nextBipolar());
    const std::vector<std::vector<int>> callPatterns = {{256}, {1, 7, 33, 256, 4096, 5}};
    for (const Blend& b : {kStrongest, Blend{99.0f, 50.0f}}) {
        for (const std::vector<int>& calls : callPatterns) {
            SCOPED_TRACE(testing::Message() << "mix " << b.mix << ", first call " << calls[0]);
            std::vector<bool> dropped;
            const std::vector<float> expected = renderReference(s, b, input, lfo, calls, &dropped);
            // The colour off cuts the feedback to a tenth, and a bass cut at
            // 5 kHz most of what remains: nothing to pump.
            if (s.color != 0.0f && s.cut < 5000.0f) {
                EXPECT_GT(std::count(dropped.begin(), dropped.end(), true), frames / 100);
            }
            PhaserDsp dsp;
            configure(dsp, s, b);
            std::vector<float> actual(input.size());
            for (int at = 0, k = 0; at < frames; ++k) {
                const int call = std::min(calls[k % calls.size()], frames - at);
                dsp.process(input.data() + at, lfo.data() + at, actual.data() + at,
                            static_cast<uint32_t>(call));
                at += call;
            }
            const float tolerance = referenceTolerance(expected);
            for (int n = 0; n < frames; ++n) {
                float nearby = 0.0f;
                for (int m = std::max(0, n - 32); m < std::min(frames, n + 32); ++m)
                    nearby = std::max(nearby, std::fabs(expected[m]));
                const float allowed = dropped[n] ? tolerance : tolerance + kPumpedDrift * nearby;
                ASSERT_NEAR(actual[n], expected[n], allowed)
                    << "at " << n << (dropped[n] ? ", dropped" : ", kept");
            }
        }
    }
}

constexpr float kLargest = std::numeric_limits<float>::max();

// The loudest single samples, from 1e30 up to the largest float.
constexpr float kBlasts[] = {1e30f, 1e36f, 3.4e36f, 1e37f, kLargest, -kLargest};

// The defaults, and the strongest feedback.
constexpr Blend kBlends[] = {{75.0f, 50.0f}, kStrongest};

// Silence before the sample, long enough for the effect to fade in (64 calls
// of 256 frames), and after it.
constexpr size_t kLeadIn = 16384;
constexpr size_t kQuiet = 16000;

// What pumps the loop: the hostile signals, and a ramp of a quarter cycle per frame.
std::vector<Hostile> pumpingSignals() {
    std::vector<Hostile> signals(std::begin(kHostile), std::end(kHostile));
    signals.push_back({"QuarterCyclePerFrame",
                       [](int frames, double rate) { return ramp(frames, rate, rate / 4.0); }});
    return signals;
}

// The lead-in in calls of 256 frames, then from the sample on calls of 1, 256
// and 7 frames in turn (short calls and long ones), the first of them the
// sample alone.
std::vector<float> renderAroundTheSample(PhaserDsp& dsp, const std::vector<float>& input,
                                         const std::vector<float>& lfo) {
    std::vector<float> out(input.size());
    runInCalls(dsp, input.data(), lfo.data(), out.data(), kLeadIn, {256});
    runInCalls(dsp, input.data() + kLeadIn, lfo.data() + kLeadIn, out.data() + kLeadIn,
               input.size() - kLeadIn, {1, 256, 7});
    return out;
}

// Finite, and within the loop's resonance of the input's recent peak mixed
// with the input: |x| + wet gain · 99 · peak, the peak falling as the guard's
// memory does (by half in 10 s); 1 % for the guard's decay, which is worked
// out chunk by chunk in single precision.
testing::AssertionResult withinTheLoopsResonance(const std::vector<float>& out,
                                                 const std::vector<float>& input, float rate,
                                                 float mix) {
    const double decay = std::exp(-std::log(2.0) / 10.0 / rate);
    const double wetGain = std::sin(mix * M_PI / 200.0);
    double peak = 0.0;
    for (size_t n = 0; n < out.size(); ++n) {
        const double x = std::fabs(static_cast<double>(input[n]));
        peak = std::max(peak * decay, x);
        if (!std::isfinite(out[n]) || std::fabs(out[n]) > 1.01 * (x + wetGain * 99.0 * peak))
            return testing::AssertionFailure() << out[n] << " at " << n << ", the peak " << peak;
    }
    return testing::AssertionSuccess();
}

// One sample near the largest float, then silence: on a slow ramp, then while
// the LFO input pumps the loop. The guard's bound must not overflow with it,
// nor the mix beside it; and only the loop starts again from silence: the
// non-finite rule, which would fade the whole effect in anew, never has to
// step in, so the bypass meter reads as that of an instance that saw
// silence alone.
TEST_P(LfoInput, OneHugeSampleLeavesTheGuardWorking) {
    const Setting& s = GetParam();
    const int pumped = static_cast<int>(s.rate / 2.0f);
    const std::vector<float> silence(kLeadIn + 1 + kQuiet + pumped, 0.0f);
    const std::vector<float> slow = ramp(static_cast<int>(silence.size()), s.rate, 0.5);
    for (const Blend& b : kBlends) {
        PhaserDsp quiet;
        configure(quiet, s, b);
        renderAroundTheSample(quiet, silence, slow);
        for (const Hostile& h : pumpingSignals()) {
            std::vector<float> lfo = slow;
            const std::vector<float> fast = h.signal(pumped, s.rate);
            std::copy(fast.begin(), fast.end(), lfo.end() - pumped);
            for (const float blast : kBlasts) {
                SCOPED_TRACE(testing::Message() << h.name << ", the sample " << blast << ", depth "
                                                << b.depth << ", mix " << b.mix);
                std::vector<float> input = silence;
                input[kLeadIn] = blast;
                PhaserDsp hit;
                configure(hit, s, b);
                const std::vector<float> out = renderAroundTheSample(hit, input, lfo);
                EXPECT_TRUE(withinTheLoopsResonance(out, input, s.rate, b.mix));
                EXPECT_EQ(hit.getBypassMeter(), quiet.getBypassMeter());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LfoInput,
    testing::Values(Setting{16000.0f, 1.0f, 10.0f}, Setting{44100.0f, 1.0f, 10.0f},
                    Setting{44100.0f, 1.0f, 500.0f}, Setting{48000.0f, 0.0f, 10.0f},
                    Setting{96000.0f, 1.0f, 5000.0f}, Setting{192000.0f, 1.0f, 10.0f},
                    Setting{192000.0f, 0.0f, 500.0f}),
    [](const testing::TestParamInfo<Setting>& info) { return nameOf(info.param); });

} // namespace
