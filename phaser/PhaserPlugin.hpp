// SPDX-License-Identifier: BSL-1.0
// The phaser plug-in: joins the DSP and its parameter table to the framework,
// and passes the audio through untouched once a bypass has faded out.
#pragma once

#include "BypassSettle.hpp"
#include "PhaserDsp.hpp"
#include "Plugin.hpp"

#include <cstdint>

class PhaserPlugin : public PlugKit::Plugin {
public:
    // Set-up (LV2 instantiation class): the DSP for the sample rate handed
    // over in nextSampleRate.
    PhaserPlugin();
    ~PhaserPlugin() override;

    // Metadata: any thread, real-time safe, texts with static lifetime.
    const char* getLabel() const override;
    const char* getDescription() const override;
    const char* getMaker() const override;
    const char* getHomePage() const override;
    const char* getLicense() const override;
    uint32_t getVersion() const override;
    int64_t getUniqueId() const override;

    // Set-up, may allocate: the parameter table's description of index.
    void initParameter(uint32_t index, PlugKit::Parameter& parameter) override;

    // Values are stored and read back as they are; the DSP uses each within
    // its parameter's range (NaN as the default). Real-time safe: the LV2 run callback (Audio
    // class) writes them; the description generator reads them.
    float getParameterValue(uint32_t index) const override;
    void setParameterValue(uint32_t index, float value) override;

    // LV2 activate (Instantiation class); real-time safe.
    void activate() override;
    // LV2 run (Audio class); real-time safe: no allocation, lock or system call.
    void run(const float** inputs, float** outputs, uint32_t frames) override;

    // Set-up: the DSP for the new rate, which clears its signal state.
    void sampleRateChanged(double newSampleRate) override;

    // The DSP's signal state, for tests: cleared state, subnormal values.
    OrvelPhaserDsp::DspState getDspState() const;

private:
    // A call with the bypass on: copied once the fade has settled.
    void runBypassed(const float** inputs, float** outputs, uint32_t frames);
    // One block of the DSP with flush-to-zero set around it.
    void processFlushingToZero(const float* input, const float* lfo, float* output,
                               uint32_t frames);

    OrvelPhaserDsp::PhaserDsp fDsp;
    OrvelPhaserDsp::BypassSettle fBypass;
};
