// SPDX-License-Identifier: BSL-1.0
// Whatever arrives on the LFO input (a DAW feeds it the track's audio, users
// patch anything there) the output stays finite and within the loop's own
// resonance of the input, and once a proper phase ramp returns the output
// converges on that of an instance that only ever saw the ramp.
#include "FrameByFramePhaser.hpp"
#include "Noise.hpp"
#include "PhaserDsp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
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

// Depth 99 and mix 100: the feedback at its strongest, the wet signal alone.
std::vector<float> render(const Setting& s, const std::vector<float>& input,
                          const std::vector<float>& lfo) {
    PhaserDsp dsp;
    dsp.init(s.rate);
    dsp.setParameter(OrvelPhaserDsp::kColor, s.color);
    dsp.setParameter(OrvelPhaserDsp::kFeedbackDepth, 99.0f);
    dsp.setParameter(OrvelPhaserDsp::kFeedbackHpfCutoff, s.cut);
    dsp.setParameter(OrvelPhaserDsp::kMix, 100.0f);
    std::vector<float> out(input.size());
    for (size_t at = 0; at < input.size(); at += 256) {
        const auto frames = static_cast<uint32_t>(std::min<size_t>(256, input.size() - at));
        dsp.process(input.data() + at, lfo.data() + at, out.data() + at, frames);
    }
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

// The guard leaves a proper sweep alone even where the loop rings longest:
// a loud burst, then seconds of silence at depth 99, against the plain
// frame-by-frame formulation (which has no guard).
TEST_P(LfoInput, RingingOutAfterTheInputStopsIsLeftAlone) {
    const Setting& s = GetParam();
    const int frames = static_cast<int>(6.0f * s.rate);
    std::vector<float> input = audio(frames);
    std::fill(input.begin() + static_cast<int>(s.rate / 4.0f), input.end(), 0.0f);
    const std::vector<float> lfo = ramp(frames, s.rate, 0.3);
    DspTest::FrameByFramePhaser reference(s.rate);
    reference.setParameters({0.0f, s.color, 99.0f, s.cut, 100.0f});
    std::vector<float> expected(frames);
    for (int at = 0; at < frames; at += 256)
        reference.process(input.data() + at, lfo.data() + at, expected.data() + at,
                          std::min(256, frames - at));
    const std::vector<float> actual = render(s, input, lfo);
    // The tolerance of the reference comparisons: 3e-5 of the output's peak.
    const float tolerance = 3e-5f * std::max(1.0f, peakOf(expected));
    for (int n = 0; n < frames; ++n)
        ASSERT_NEAR(actual[n], expected[n], tolerance) << "at " << n;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LfoInput,
    testing::Values(Setting{16000.0f, 1.0f, 10.0f}, Setting{44100.0f, 1.0f, 10.0f},
                    Setting{44100.0f, 1.0f, 500.0f}, Setting{48000.0f, 0.0f, 10.0f},
                    Setting{96000.0f, 1.0f, 5000.0f}, Setting{192000.0f, 1.0f, 10.0f},
                    Setting{192000.0f, 0.0f, 500.0f}),
    [](const testing::TestParamInfo<Setting>& info) { return nameOf(info.param); });

} // namespace
