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
    // Set-up (LV2 instantiation class): the generator for the sample rate
    // handed over in nextSampleRate, every control at its default.
    LfoPhasePlugin();
    ~LfoPhasePlugin() override;

    // Metadata: any thread, real-time safe, texts with static lifetime.
    const char* getLabel() const override;
    const char* getDescription() const override;
    const char* getMaker() const override;
    const char* getHomePage() const override;
    const char* getLicense() const override;
    uint32_t getVersion() const override;
    int64_t getUniqueId() const override;

    // Set-up, may allocate. The framework's port symbols, with names that
    // say what each port carries.
    void initAudioPort(bool input, uint32_t index, PlugKit::AudioPort& port) override;
    void initParameter(uint32_t index, PlugKit::Parameter& parameter) override;

    // Audio class (the binding forwards the control ports in run) and set-up;
    // real-time safe. The value is kept as the host set it; the generator
    // limits it to its range.
    float getParameterValue(uint32_t index) const override;
    void setParameterValue(uint32_t index, float value) override;

    // LV2 activate (Instantiation class); real-time safe: the free ramp
    // starts at frame 0 and nothing is known of the transport.
    void activate() override;
    // LV2 run (Audio class); real-time safe. Input 0 goes to output 0, the
    // ramp to output 1; a position report takes effect at the first frame.
    void run(const float** inputs, float** outputs, uint32_t frames) override;

    // Set-up: the generator for the new rate, started afresh.
    void sampleRateChanged(double newSampleRate) override;

private:
    void applyParameter(uint32_t index, float value);

    OrvelLfoPhase::LfoPhaseDsp fDsp;
    std::array<float, LfoPhaseParameters::Count> fValues;
};
