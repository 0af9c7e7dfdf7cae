// SPDX-License-Identifier: BSL-1.0
// The signal processor's record: the parameters, the constants init derives
// from the sample rate and the state of every block (dsp/), field by field.
// PhaserDsp.cpp sets it up and reads it; the fast path (fast/) runs the
// blocks on it, loading them from these fields and storing them back.
#pragma once

#include "PhaserDsp.hpp"
#include "dsp/MixGains.hpp"
#include "dsp/SweepTable.hpp"
#include "fast/CallValues.hpp"
#include "fast/SweepPowers.hpp"

#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>

namespace OrvelPhaserDsp {

constexpr float kNoCutoff = std::numeric_limits<float>::quiet_NaN();

// Its fields keep the order of the processor's record.
struct mydsp final : public BasicDsp {
    ~mydsp() override = default;

    void init(float sampleRate);
    void clear();
    // In the fast path's unit (fast/FastPath.cpp), with the call it makes.
    void compute(int count, const float* const* inputs, float* output);
    float getParameter(uint32_t index) const;
    void setParameter(uint32_t index, float value);
    DspState getState() const;
    DspConstants getConstants() const;

    // The parameter as the processing uses it: limited to its range, the
    // colour as it is.
    float usedValue(uint32_t index) const;
    // The call values of the parameters set since the last call; a call
    // runs it only when one was (changedParameters not 0).
    void refreshCallValues();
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
    // Beyond the processor's record: the loop guard's constant and its memory
    // of the input peak (see dsp/LoopGuard.hpp); the last call's values (see
    // fast/CallValues.hpp); the high-pass pole of the last held cut-off and
    // that cut-off (NaN: none yet), which held parameters keep from call to
    // call; the parameters whose call values are to be worked out again, one
    // bit per index (every one after init, which changes the smoothing gain);
    // the sweep table's segments and the mix gains of the whole percents,
    // made ready before any call; the coefficient's segment form for the
    // sweep limits at rest (made again when they come to rest at other values
    // or the sample rate changes).
    float guardDecay = 0.0f;
    float inputPeakState = 0.0f;
    CallValues callValues{{}, 0.0f, false, false};
    float heldCutoff = kNoCutoff;
    float heldPole = 0.0f;
    uint32_t changedParameters = kEveryParameter;
    const SweepSegments* sweep = &d_sweepSegments();
    const MixGainTable* mixGains = &d_mixGainTable();
    SweepPowers sweepPowers;
};

using Field = float mydsp::*;

// Indexed by parameter: the inputs, then the meter.
constexpr Field kParameterFields[] = {&mydsp::bypass,        &mydsp::color,
                                      &mydsp::feedbackDepth, &mydsp::feedbackHpfCutoff,
                                      &mydsp::mix,           &mydsp::bypassMeter};
static_assert(std::size(kParameterFields) == kBypassMeter + 1,
              "one output parameter after the inputs");

// Inline, as the rest of a call's way in.

inline float mydsp::usedValue(uint32_t index) const {
    const float value = this->*kParameterFields[index];
    return index == kColor ? value : kParameterLimits[index].limited(value);
}

inline void mydsp::refreshCallValues() {
    callValues.refresh(std::exchange(changedParameters, 0u), {smoothPole, smoothGain, depthGain},
                       *mixGains, [this](uint32_t index) { return usedValue(index); });
}

// At the end of a call, the DC blocker's state tells for every field that
// the input reaches. A non-finite sample leaves that state non-finite, and it
// stays so (the pole times it is not finite either); the loop guard leaves the
// loop's fields finite after every chunk unless that state is not (see
// dsp/LoopGuard.hpp, pumped). The smoothers and the engage amount follow
// targets from limited parameters with a pole below 1, so they stay finite.
// A value minus itself is 0 when it is finite and NaN when it is not.
inline bool mydsp::stateIsFinite() const {
    const float probe = inputDcState - inputDcState;
    return probe == probe;
}

} // namespace OrvelPhaserDsp
