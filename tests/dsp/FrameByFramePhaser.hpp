// SPDX-License-Identifier: BSL-1.0
// The phaser written the plain way, one frame at a time with scalar maths and
// in the textbook order of every relation, to check the real one against;
// with the loop guard, which looks at chunks of 32 frames from the start of
// each call. It shares no code with the processing: only the public record
// of the state.
#pragma once

#include "PhaserDsp.hpp"

#include <array>
#include <vector>

namespace DspTest {

struct Parameters {
    float bypass = 0.0f;
    float color = 1.0f;
    float feedbackDepth = 75.0f;
    float feedbackHpfCutoff = 500.0f;
    float mix = 50.0f;
};

class FrameByFramePhaser {
public:
    explicit FrameByFramePhaser(float sampleRate);

    void setParameters(const Parameters& parameters) { fParameters = parameters; }
    // One call of the real processor: parameters are read once, at its start.
    void process(const float* input, const float* lfo, float* output, int frames);

    // The signals as PhaserDsp::getState names them.
    OrvelPhaserDsp::DspState state() const;
    // The largest finite magnitude each state signal has had.
    const OrvelPhaserDsp::DspState& statePeaks() const { return fStatePeaks; }
    float meter() const { return fMeter; }
    // For each frame processed, whether the guard dropped its wet signal.
    const std::vector<bool>& droppedFrames() const { return fDropped; }

private:
    struct Signals {
        float dry, u, depth, fb, cut, h, low, high, m1, m2, m3, m4, o, wet, e;
    };

    // What the output of a frame is mixed from, once the guard has looked at
    // its chunk.
    struct MixInputs {
        float x, o, dry, wet, e;
    };

    static constexpr int kGuardChunk = 32;

    float sweep(float phase) const;
    void chunk(const float* input, const float* lfo, float* output, int frames);
    MixInputs frame(float x, float lfo);
    bool chunkPumped(float inputPeak, float chainPeak, int frames);

    Parameters fParameters;
    std::array<float, 128> fTable{};
    float fPole;
    float fGain;
    float fDcPole;
    float fInvRate;
    float fOmega440;
    float fGuardDecay;
    float fInputPeak = 0.0f;
    std::vector<bool> fDropped;
    Signals fState{};
    OrvelPhaserDsp::DspState fStatePeaks{};
    float fMeter = 0.0f;
    // Per-call values.
    float fDryTarget = 0, fWetTarget = 0, fCutTarget = 0, fDepthTarget = 0, fLowTarget = 0,
          fHighTarget = 0, fFbScale = 0, fEngageTarget = 0;
};

} // namespace DspTest
