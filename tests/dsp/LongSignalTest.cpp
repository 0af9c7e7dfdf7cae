// SPDX-License-Identifier: BSL-1.0
// Long, varied signals against the frame-by-frame reference: every colour,
// depth 99, LFO rates across the range, several sample rates and block
// lengths, with the sweep limits both moving (after a change of colour) and
// at rest, where the coefficient runs in its segment form
// (fast/SweepPowers.hpp). The tolerance is the comparisons' own (see
// PhaserDspTest.cpp), which a coefficient a few ulp off uses up at depth 99.
#include "FrameByFramePhaser.hpp"
#include "Noise.hpp"
#include "PhaserDsp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using DspTest::FrameByFramePhaser;
using DspTest::Parameters;
using OrvelPhaserDsp::PhaserDsp;

constexpr float kTolerance = 3e-5f;
// Each half of a signal: the smoothers come to rest within 3 s.
constexpr double kHalfSeconds = 4.0;

struct LongCase {
    const char* name;
    float rate;
    float firstColor;
    float secondColor;
    float cutoff;
    float mix;
    std::vector<int> calls;
};

void PrintTo(const LongCase& c, std::ostream* os) {
    *os << c.name;
}

struct LongSignal {
    std::vector<float> audio;
    std::vector<float> phase;
};

// Noise, a sine gliding through the audio range and a few loud bursts; the
// LFO's rate sweeps on a log scale from 20 Hz down to 0.01 Hz and back up in
// each half, so that every part of the sweep is crossed both fast and slowly.
LongSignal makeLongSignal(float rate) {
    const int frames = static_cast<int>(2.0 * kHalfSeconds * rate);
    LongSignal s{std::vector<float>(frames), std::vector<float>(frames)};
    TestSupport::Noise noise(777);
    double phase = 0.3;
    double tonePhase = 0.0;
    for (int n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        const double within = std::fmod(t, kHalfSeconds) / kHalfSeconds; // 0 to 1 per half
        const double fold = 1.0 - std::fabs(2.0 * within - 1.0);         // 0, 1, 0
        const double lfoHz = 20.0 * std::pow(0.01 / 20.0, fold);
        const double toneHz = 40.0 * std::pow(300.0, within);
        phase = std::fmod(phase + lfoHz / rate, 1.0);
        tonePhase = std::fmod(tonePhase + toneHz / rate, 1.0);
        const double burst = std::fmod(t, 1.3) < 0.05 ? 2.0 : 0.0;
        s.audio[n] = static_cast<float>(0.2 * noise.next() +
                                        (0.4 + burst) * std::sin(2.0 * M_PI * tonePhase));
        s.phase[n] = static_cast<float>(phase);
    }
    return s;
}

template <typename Processor, typename SetParameters>
std::vector<float> runLong(Processor& processor, SetParameters set, const LongSignal& s,
                           const LongCase& c) {
    const int frames = static_cast<int>(s.audio.size());
    std::vector<float> out(frames);
    Parameters p{0.0f, c.firstColor, 99.0f, c.cutoff, c.mix};
    set(processor, p);
    bool changed = false;
    for (int start = 0, k = 0; start < frames; ++k) {
        const int n = std::min(c.calls[k % c.calls.size()], frames - start);
        if (!changed && start >= frames / 2) {
            p.color = c.secondColor;
            set(processor, p);
            changed = true;
        }
        processor.process(s.audio.data() + start, s.phase.data() + start, out.data() + start, n);
        start += n;
    }
    return out;
}

class LongSignals : public testing::TestWithParam<LongCase> {};

TEST_P(LongSignals, AgreeWithTheReference) {
    const LongCase& c = GetParam();
    const LongSignal s = makeLongSignal(c.rate);
    PhaserDsp dsp;
    dsp.init(c.rate);
    FrameByFramePhaser reference(c.rate);
    const std::vector<float> actual = runLong(
        dsp,
        [](PhaserDsp& d, const Parameters& p) {
            d.setParameter(OrvelPhaserDsp::kBypass, p.bypass);
            d.setParameter(OrvelPhaserDsp::kColor, p.color);
            d.setParameter(OrvelPhaserDsp::kFeedbackDepth, p.feedbackDepth);
            d.setParameter(OrvelPhaserDsp::kFeedbackHpfCutoff, p.feedbackHpfCutoff);
            d.setParameter(OrvelPhaserDsp::kMix, p.mix);
        },
        s, c);
    const std::vector<float> expected = runLong(
        reference, [](FrameByFramePhaser& r, const Parameters& p) { r.setParameters(p); }, s, c);

    float peak = 1.0f;
    for (const float x : expected)
        peak = std::max(peak, std::fabs(x));
    float worst = 0.0f;
    int worstAt = 0;
    for (size_t n = 0; n < expected.size(); ++n) {
        ASSERT_TRUE(std::isfinite(actual[n])) << "at " << n;
        const float difference = std::fabs(actual[n] - expected[n]);
        if (difference > worst) {
            worst = difference;
            worstAt = static_cast<int>(n);
        }
    }
    RecordProperty("worstRelativeDifference", testing::PrintToString(worst / peak));
    EXPECT_LE(worst, kTolerance * peak) << "at " << worstAt << ", peak " << peak;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongSignals,
    testing::Values(
        LongCase{"Rate44100OnToOff", 44100.0f, 1.0f, 0.0f, 500.0f, 100.0f, {4096, 1, 33, 256}},
        LongCase{"Rate48000OffToOnCalls1", 48000.0f, 0.0f, 1.0f, 10.0f, 50.0f, {1}},
        LongCase{"Rate96000OnToOff", 96000.0f, 3.0f, 0.5f, 5000.0f, 100.0f, {8, 32, 7, 64}},
        LongCase{"Rate192000OffToOn", 192000.0f, 0.0f, -1.0f, 80.0f, 70.0f, {512, 31, 4096}},
        LongCase{"Rate22050On", 22050.0f, 1.0f, 1.0f, 200.0f, 100.0f, {2, 8, 100}},
        LongCase{"Rate16000Off", 16000.0f, 0.0f, 0.0f, 1000.0f, 100.0f, {3, 5, 256}}),
    [](const testing::TestParamInfo<LongCase>& info) { return std::string(info.param.name); });

} // namespace
