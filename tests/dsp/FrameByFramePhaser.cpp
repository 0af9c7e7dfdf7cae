// SPDX-License-Identifier: BSL-1.0
#include "FrameByFramePhaser.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace DspTest {

FrameByFramePhaser::FrameByFramePhaser(float sampleRate) {
    for (int i = 0; i < 128; ++i) {
        const float x = static_cast<float>(i) / 128.0f;
        const float u = i < 64 ? x : 1.0f - x;
        fTable[i] = 1.0f - 1.0256411f * std::sin(2.6934421f * u);
    }
    float fs = std::trunc(sampleRate);
    if (!(fs > 1.0f))
        fs = 1.0f;
    fs = std::min(fs, 192000.0f);
    fPole = std::exp(-(10.0f / fs));
    fGain = 1.0f - fPole;
    fDcPole = std::exp(-(207.34511f / fs));
    fInvRate = 1.0f / fs;
    fOmega440 = 2764.6016f / fs;
    fGuardDecay = std::exp(-(0.06931472f / fs)); // the input peak halves in 10 s
}

OrvelPhaserDsp::DspState FrameByFramePhaser::state() const {
    const Signals& s = fState;
    OrvelPhaserDsp::DspState state;
    state.dryGainState = s.dry;
    state.inputDcState = s.u;
    state.depthState = s.depth;
    state.feedbackGainState = s.fb;
    state.cutoffState = s.cut;
    state.feedbackHpState = s.h;
    state.lowNoteState = s.low;
    state.highNoteState = s.high;
    state.stage1State = s.m1;
    state.stage2State = s.m2;
    state.stage3State = s.m3;
    state.stage4State = s.m4;
    state.chainOutState = s.o;
    state.wetGainState = s.wet;
    state.engageState = s.e;
    return state;
}

float FrameByFramePhaser::sweep(float phase) const {
    float index = phase * 128.0f;
    // Phase -0.5 gives index -64, which wraps to 64; a phase that is not finite reads entry 0.
    if (!(index > -1.0f && index < 128.0f))
        index = std::isfinite(phase) ? (phase - std::floor(phase)) * 128.0f : 0.0f;
    const int i0 = static_cast<int>(index);
    const float whole = std::trunc(index);
    const int i1 = (i0 + 1) % 128;
    return fTable[i0] * ((whole + 1.0f) - index) + (index - whole) * fTable[i1];
}

void FrameByFramePhaser::process(const float* input, const float* lfo, float* output, int frames) {
    if (frames <= 0)
        return;
    const Parameters& p = fParameters;
    const float theta = p.mix * 0.015707964f;
    fDryTarget = fGain * std::cos(theta);
    fWetTarget = fGain * std::sin(theta);
    fCutTarget = fGain * p.feedbackHpfCutoff;
    fDepthTarget = fGain * 0.01f * p.feedbackDepth;
    const bool colorOn = std::isnan(p.color) || std::fabs(p.color) >= 1.0f;
    fLowTarget = fGain * (colorOn ? 39.48682f : 62.369507f);
    fHighTarget = fGain * (colorOn ? 96.86314f : 114.23264f);
    fFbScale = colorOn ? fGain : fGain * 0.1f;
    fEngageTarget = p.bypass > 0.5f ? 0.0f : fGain;
    for (int start = 0; start < frames; start += kGuardChunk)
        chunk(input + start, lfo + start, output + start, std::min(kGuardChunk, frames - start));
    const OrvelPhaserDsp::DspState s = state();
    const auto finite = [&s](const OrvelPhaserDsp::DspStateField& f) {
        return std::isfinite(s.*f.field);
    };
    if (!std::all_of(std::begin(OrvelPhaserDsp::kDspStateFields),
                     std::end(OrvelPhaserDsp::kDspStateFields), finite)) {
        fState = Signals{};
        fInputPeak = 0.0f;
    }
}

// The frames of a chunk, then the guard over it, then their output: the wet
// signal of a pumped chunk is dropped.
void FrameByFramePhaser::chunk(const float* input, const float* lfo, float* output, int frames) {
    std::array<MixInputs, kGuardChunk> mixes;
    float inputPeak = 0.0f;
    float chainPeak = 0.0f;
    for (int n = 0; n < frames; ++n) {
        mixes[n] = frame(input[n], lfo[n]);
        // std::max keeps its first argument when the second is NaN.
        inputPeak = std::max(inputPeak, std::fabs(mixes[n].x));
        chainPeak = std::max(chainPeak, std::fabs(mixes[n].o));
    }
    const bool pumped = chunkPumped(inputPeak, chainPeak, frames);
    for (int n = 0; n < frames; ++n) {
        if (pumped)
            mixes[n].o = 0.0f;
        fDropped.push_back(pumped);
    }
    for (int n = 0; n < frames; ++n) {
        const MixInputs& m = mixes[n];
        output[n] = m.e * (m.x * m.dry + m.o * m.wet) + (1.0f - m.e) * m.x;
    }
}

// The chunk is pumped when its chain output's peak exceeds 99 times the
// input's recent peak (but at most the room that peak leaves below the
// largest float), or when the loop overflowed while the input stayed finite;
// the loop then starts again from silence.
bool FrameByFramePhaser::chunkPumped(float inputPeak, float chainPeak, int frames) {
    const float decay = static_cast<float>(std::pow(static_cast<double>(fGuardDecay), frames));
    fInputPeak = std::max(fInputPeak * decay, inputPeak);
    const float bound =
        std::min(99.0f * fInputPeak, std::numeric_limits<float>::max() - fInputPeak);
    Signals& s = fState;
    const bool loopFinite = std::isfinite(s.h) && std::isfinite(s.m1) && std::isfinite(s.m2) &&
                            std::isfinite(s.m3) && std::isfinite(s.m4) && std::isfinite(s.o);
    if (!(chainPeak > bound) && (loopFinite || !std::isfinite(s.u)))
        return false;
    s.h = s.m1 = s.m2 = s.m3 = s.m4 = s.o = 0.0f;
    return true;
}

FrameByFramePhaser::MixInputs FrameByFramePhaser::frame(float x, float lfo) {
    Signals& s = fState;
    const Signals last = s;
    const float p = fPole;
    s.cut = p * last.cut + fCutTarget;
    s.depth = p * last.depth + fDepthTarget;
    const float a = std::exp(-(s.cut * (fInvRate * 6.2831855f)));
    s.low = p * last.low + fLowTarget;
    s.high = p * last.high + fHighTarget;
    s.u = fDcPole * last.u + x;
    s.fb = p * last.fb + fFbScale * s.depth;
    const float note = (s.high - s.low) * sweep(lfo) + (s.low - 69.0f);
    const float c = std::min(fOmega440 * std::exp2(note * 0.083333336f) - 1.0f, 0.99f);
    s.dry = p * last.dry + fDryTarget;
    const float b0 = (fDcPole + 1.0f) * 0.5f;
    s.h = a * last.h + last.o;
    const float hp = (1.0f + a) * 0.5f * (s.h - last.h);
    s.m1 = b0 * s.u + -b0 * last.u + s.fb * hp - c * last.m1;
    s.m2 = c * (s.m1 - last.m2) + last.m1;
    s.m3 = c * (s.m2 - last.m3) + last.m2;
    s.m4 = c * (s.m3 - last.m4) + last.m3;
    s.o = c * s.m4 + last.m4;
    s.wet = p * last.wet + fWetTarget;
    s.e = p * last.e + fEngageTarget;
    fMeter = s.e;
    const OrvelPhaserDsp::DspState now = state();
    for (const OrvelPhaserDsp::DspStateField& f : OrvelPhaserDsp::kDspStateFields) {
        if (std::isfinite(now.*f.field))
            fStatePeaks.*f.field = std::max(fStatePeaks.*f.field, std::fabs(now.*f.field));
    }
    return {x, s.o, s.dry, s.wet, s.e};
}

} // namespace DspTest
