// SPDX-License-Identifier: BSL-1.0
// The LFO phase plug-in: passes its audio input through and writes the phase
// ramp beside it, following the host's transport when it reports one.
#pragma once

#include "LfoPhaseDsp.hpp"
#include "LfoPhaseParameters.hpp"
#include "Plugin.hpp"

#include <array>
#include <cstdint>

class LfoPhasePlugin : public PlugKit::Plugin {
public:
    // Sets the generator up for the sample rate handed over in nextSampleRate.
    LfoPhasePlugin();
    ~LfoPhasePlugin() override;

    const char* getLabel() const override;
    const char* getDescription() const override;
    const char* getMaker() const override;
    const char* getHomePage() const override;
    const char* getLicense() const override;
    uint32_t getVersion() const override;
    int64_t getUniqueId() const override;

    // Names the ports after what they carry.
    void initAudioPort(bool input, uint32_t index, PlugKit::AudioPort& port) override;
    void initParameter(uint32_t index, PlugKit::Parameter& parameter) override;

    // What the host set is kept as it was set; the generator limits each
    // value to its range. Real-time safe.
    float getParameterValue(uint32_t index) const override;
    void setParameterValue(uint32_t index, float value) override;

    // LV2 activate: the free ramp starts at 0 and the transport is unknown.
    // Real-time safe.
    void activate() override;
    // LV2 run (Audio class); real-time safe. Input 0 goes to output 0, the
    // ramp to output 1; a position report takes effect at the first frame.
    void run(const float** inputs, float** outputs, uint32_t frames) override;

    void sampleRateChanged(double newSampleRate) override;

private:
    void applyParameter(uint32_t index, float value);

    OrvelLfoPhase::LfoPhaseDsp fDsp;
    std::array<float, LfoPhaseParameters::Count> fValues;
};
