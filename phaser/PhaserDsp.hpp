// SPDX-License-Identifier: BSL-1.0
// The phaser's signal processing: four allpass sections swept by an external
// LFO phase, feedback through a high-pass, equal-power mix and bypass fade.
//
// One frame, block by block (dsp/, one header each): the smoothers and the
// engage amount step (Smoothers.hpp, Engage.hpp); the LFO phase gives the
// sweep (SweepTable.hpp), the sweep the allpass coefficient and the smoothed
// cut-off the high-pass pole (AllpassLoop.hpp); the input passes the DC
// blocker (DcBlocker.hpp) into the allpass loop with its bass-cut feedback
// (AllpassLoop.hpp); the loop guard looks at each chunk of up to 32 frames
// of the chain output (LoopGuard.hpp), its chunks counted from the start of
// each call; the mix gives the output (Mix.hpp). A call that leaves the state
// non-finite (a NaN or infinite input sample) restarts the next from silence.
// The processing runs these chunk by chunk (fast/ChunkPath.hpp), entered
// through fast/FastPath.cpp; tests/dsp/PlainBlocksTest.cpp holds the one-frame
// forms to the processing's values.
#pragma once

#include "ParameterRanges.hpp"

#include <cstdint>
#include <memory>

namespace OrvelPhaserDsp {

// The DSP's parameter indices: the inputs, then their count.
enum ParameterIndex : uint32_t {
    kBypass, // 1 bypasses; the LV2 binding gives the host's Enabled port as its inverse
    kColor,
    kFeedbackDepth,
    kFeedbackHpfCutoff,
    kMix,
    NumActives
};

// The one output parameter follows the inputs.
constexpr uint32_t kBypassMeter = NumActives;

// The range within which the processing uses an input parameter, also the
// rows of the plug-in's parameter table. Hosts treat ranges as hints, so any
// value may be set; the processing uses it as ParameterRanges::limited gives
// it. The colour alone is used as it is: on unless strictly between -1 and 1,
// NaN included.
constexpr PlugKit::ParameterRanges kParameterLimits[NumActives] = {
    {0.0f, 0.0f, 1.0f},       // bypass
    {1.0f, 0.0f, 1.0f},       // colour
    {75.0f, 0.0f, 99.0f},     // feedback depth, %
    {500.0f, 10.0f, 5000.0f}, // feedback bass cut, Hz
    {50.0f, 0.0f, 100.0f}};   // dry/wet mix, %

// The signal state, field for field and in the order of the processor's own
// fields: the value of each signal at the last frame processed.
struct DspState {
    float dryGainState;
    float inputDcState;
    float depthState;
    float feedbackGainState;
    float cutoffState;
    float feedbackHpState;
    float lowNoteState;
    float highNoteState;
    float stage1State;
    float stage2State;
    float stage3State;
    float stage4State;
    float chainOutState;
    float wetGainState;
    float engageState;
};

// Every field of the record with its name, in declaration order.
struct DspStateField {
    const char* name;
    float DspState::*field;
};

constexpr DspStateField kDspStateFields[] = {{"dryGainState", &DspState::dryGainState},
                                             {"inputDcState", &DspState::inputDcState},
                                             {"depthState", &DspState::depthState},
                                             {"feedbackGainState", &DspState::feedbackGainState},
                                             {"cutoffState", &DspState::cutoffState},
                                             {"feedbackHpState", &DspState::feedbackHpState},
                                             {"lowNoteState", &DspState::lowNoteState},
                                             {"highNoteState", &DspState::highNoteState},
                                             {"stage1State", &DspState::stage1State},
                                             {"stage2State", &DspState::stage2State},
                                             {"stage3State", &DspState::stage3State},
                                             {"stage4State", &DspState::stage4State},
                                             {"chainOutState", &DspState::chainOutState},
                                             {"wetGainState", &DspState::wetGainState},
                                             {"engageState", &DspState::engageState}};
static_assert(sizeof(DspState) == sizeof(kDspStateFields) / sizeof(DspStateField) * sizeof(float),
              "the field list names every field of the state record");

// Field by field, as floats compare: a NaN field makes the records differ.
bool operator==(const DspState& a, const DspState& b);
bool operator!=(const DspState& a, const DspState& b);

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
    // output may be the same buffer as input or lfo. Defined with the fast
    // path (fast/FastPath.cpp).
    void process(const float* input, const float* lfo, float* output, uint32_t frames);

    float getParameter(uint32_t index) const;
    void setParameter(uint32_t index, float value);
    // Inline: the plug-ins ask for the bypass before every call.
    float getBypass() const { return *fBypass; }
    float getBypassMeter() const;

    // The signal state, for tests that compare it or look for non-finite or
    // subnormal values.
    DspState getState() const;
    DspConstants getConstants() const;

private:
    std::unique_ptr<BasicDsp> fDsp;
    // The bypass parameter's field in fDsp's record, which lives as long.
    const float* fBypass;
};

} // namespace OrvelPhaserDsp
