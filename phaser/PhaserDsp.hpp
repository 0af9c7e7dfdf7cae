// SPDX-License-Identifier: BSL-1.0
// The phaser's signal processing: four allpass sections swept by an external
// LFO phase, feedback through a high-pass, equal-power mix and bypass fade.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace OrvelPhaserDsp {

// Input parameters 0 to 4; the bypass meter (output) follows at index 5.
constexpr uint32_t NumActives = 5;

constexpr int kSweepTableSize = 128;
using SweepTable = std::array<float, kSweepTableSize>;

// The process-wide sweep shape, one period over the LFO phase; filled on the
// first call, from whichever thread, and never written again.
const SweepTable& sweepTable();

// Values derived from the sample rate by init.
struct DspConstants {
    float smoothPole;
    float smoothGain;
    float depthGain;
    float dcPole;
    float dcB0;
    float dcB1;
    float invSampleRate;
    float omega440;
};

// The feedback recurrence: the one inherently sequential part of the
// processing, public so that its cost can be measured on its own.
struct FeedbackState {
    float highPass;
    float stage1;
    float stage2;
    float stage3;
    float stage4;
    float chainOut;
};

// Per-frame inputs of the recurrence, each an array of the frame count.
struct FeedbackInputs {
    const float* pole;        // feedback high-pass pole a
    const float* loopGain;    // feedback gain times the high-pass gain (1 + a) / 2
    const float* drive;       // DC-blocked audio entering section 1
    const float* coefficient; // allpass coefficient c
};

// Runs the recurrence over frames frames; chainOut receives the output of section 4.
void runFeedbackLoop(FeedbackState& state, const FeedbackInputs& inputs, float* chainOut,
                     int frames);

class BasicDsp {
public:
    virtual ~BasicDsp() = default;
};

class PhaserDsp {
public:
    PhaserDsp();
    ~PhaserDsp();

    PhaserDsp(const PhaserDsp&) = delete;
    PhaserDsp& operator=(const PhaserDsp&) = delete;

    void init(float sampleRate);
    void clear();
    // output may be the same buffer as input or lfo.
    void process(const float* input, const float* lfo, float* output, uint32_t frames);

    float getParameter(uint32_t index) const;
    void setParameter(uint32_t index, float value);
    float getBypass() const;
    float getBypassMeter() const;

    // The fifteen signal-state fields in declaration order; for tests that
    // look for non-finite or subnormal state.
    std::array<float, 15> getState() const;
    DspConstants getConstants() const;

private:
    std::unique_ptr<BasicDsp> fDsp;
};

} // namespace OrvelPhaserDsp
