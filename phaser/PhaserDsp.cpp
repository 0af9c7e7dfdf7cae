// SPDX-License-Identifier: BSL-1.0
// PhaserDsp over the processor's record (Processor.hpp): its set-up from the
// sample rate, its parameters and its state. The processing itself, with
// PhaserDsp::process, is the fast path's (fast/FastPath.cpp), which runs the
// blocks of dsp/ chunk by chunk.
#include "PhaserDsp.hpp"

#include "Processor.hpp"
#include "dsp/DcBlocker.hpp"
#include "dsp/LoopGuard.hpp"
#include "dsp/SmootherTargets.hpp"

#include <cmath>
#include <iterator>
#include <memory>

namespace OrvelPhaserDsp {

bool operator==(const DspState& a, const DspState& b) {
    for (const DspStateField& f : kDspStateFields) {
        if (a.*f.field != b.*f.field)
            return false;
    }
    return true;
}

bool operator!=(const DspState& a, const DspState& b) {
    return !(a == b);
}

namespace {

constexpr float kMaxSampleRate = 192000.0f;

float d_clampSampleRate(float sampleRate) {
    const float whole = std::trunc(sampleRate);
    if (whole > 1.0f && whole < kMaxSampleRate)
        return whole;
    if (whole >= kMaxSampleRate)
        return kMaxSampleRate;
    return 1.0f;
}

constexpr Field kStateFields[] = {
    &mydsp::dryGainState,  &mydsp::inputDcState,    &mydsp::depthState,   &mydsp::feedbackGainState,
    &mydsp::cutoffState,   &mydsp::feedbackHpState, &mydsp::lowNoteState, &mydsp::highNoteState,
    &mydsp::stage1State,   &mydsp::stage2State,     &mydsp::stage3State,  &mydsp::stage4State,
    &mydsp::chainOutState, &mydsp::wetGainState,    &mydsp::engageState};
static_assert(std::size(kStateFields) == std::size(kDspStateFields),
              "the state record lists every state field");

mydsp& d_dspOf(const std::unique_ptr<BasicDsp>& dsp) {
    return static_cast<mydsp&>(*dsp);
}

} // namespace

void mydsp::init(float sampleRate) {
    const float fs = d_clampSampleRate(sampleRate);
    const SmoothingConstants smoothing = SmoothingConstants::setup(fs);
    smoothPole = smoothing.pole;
    smoothGain = smoothing.gain;
    depthGain = smoothing.depthGain;
    const DcBlocker blocker = DcBlocker::setup(fs);
    dcPole = blocker.pole;
    dcB0 = blocker.b0;
    dcB1 = blocker.b1;
    invSampleRate = 1.0f / fs;
    omega440 = kOmega440 / fs;
    guardDecay = LoopGuard::decayFor(fs);
    heldCutoff = kNoCutoff;
    changedParameters = kEveryParameter;
    clear();
}

void mydsp::clear() {
    for (const Field field : kStateFields)
        this->*field = 0.0f;
    inputPeakState = 0.0f;
    callValues.atRest = false;
    callValues.limitsAtRest = false;
}

float mydsp::getParameter(uint32_t index) const {
    return index < std::size(kParameterFields) ? this->*kParameterFields[index] : 0.0f;
}

// Inline: PhaserDsp::setParameter, its one caller, then stores the value
// itself instead of jumping here, three times per call of an automated host.
inline void mydsp::setParameter(uint32_t index, float value) {
    if (index < NumActives) {
        this->*kParameterFields[index] = value;
        changedParameters |= 1u << index;
    }
}

DspState mydsp::getState() const {
    return {dryGainState,    inputDcState, depthState,    feedbackGainState, cutoffState,
            feedbackHpState, lowNoteState, highNoteState, stage1State,       stage2State,
            stage3State,     stage4State,  chainOutState, wetGainState,      engageState};
}

DspConstants mydsp::getConstants() const {
    return {smoothPole, smoothGain, depthGain, dcPole, dcB0, dcB1, invSampleRate, omega440};
}

PhaserDsp::PhaserDsp() : fDsp(std::make_unique<mydsp>()), fBypass(&d_dspOf(fDsp).bypass) {}

PhaserDsp::~PhaserDsp() = default;

void PhaserDsp::init(float sampleRate) {
    d_dspOf(fDsp).init(sampleRate);
}

void PhaserDsp::clear() {
    d_dspOf(fDsp).clear();
}

float PhaserDsp::getParameter(uint32_t index) const {
    return d_dspOf(fDsp).getParameter(index);
}

void PhaserDsp::setParameter(uint32_t index, float value) {
    d_dspOf(fDsp).setParameter(index, value);
}

// The field itself, without the index table: the plug-ins ask for the meter
// while a bypass fades.
float PhaserDsp::getBypassMeter() const {
    return d_dspOf(fDsp).bypassMeter;
}

DspState PhaserDsp::getState() const {
    return d_dspOf(fDsp).getState();
}

DspConstants PhaserDsp::getConstants() const {
    return d_dspOf(fDsp).getConstants();
}

} // namespace OrvelPhaserDsp
