// SPDX-License-Identifier: BSL-1.0
// The phaser with its LFO built in, for one channel or two: each channel is
// the phaser's DSP fed by its own LFO phase generator, the right one's phase
// ahead by the stereo phase. The result is what "Orvel LFO phase" feeding
// "Orvel phaser Ext" gives for the same host calls, sample for sample.
#pragma once

#include "BypassSettle.hpp"
#include "LfoPhaseDsp.hpp"
#include "PhaserDsp.hpp"
#include "PhaserLfoParameters.hpp"
#include "Plugin.hpp"

#include <array>
#include <cstdint>

class PhaserLfoPlugin : public PlugKit::Plugin {
public:
    static constexpr uint32_t kMaxChannels = 2;

    // Set-up (LV2 instantiation class): channels 1 or 2, every control at
    // its default, for the sample rate handed over in nextSampleRate.
    explicit PhaserLfoPlugin(uint32_t channels);
    ~PhaserLfoPlugin() override;

    // Metadata: any thread, real-time safe, texts with static lifetime.
    const char* getLabel() const override;
    const char* getDescription() const override;
    const char* getMaker() const override;
    const char* getHomePage() const override;
    const char* getLicense() const override;
    uint32_t getVersion() const override;
    int64_t getUniqueId() const override;

    // Set-up, may allocate. The mono edition's ports are "Audio Input" and
    // "Audio Output", the stereo edition's numbered.
    void initAudioPort(bool input, uint32_t index, PlugKit::AudioPort& port) override;
    void initParameter(uint32_t index, PlugKit::Parameter& parameter) override;

    // Audio class (the binding forwards the control ports in run) and set-up;
    // real-time safe. Values are kept as the host set them; the DSP and the
    // generators limit them to their ranges.
    float getParameterValue(uint32_t index) const override;
    void setParameterValue(uint32_t index, float value) override;

    // LV2 activate (Instantiation class); real-time safe: cleared filters,
    // the free ramp from frame 0, nothing known of the transport.
    void activate() override;
    // LV2 run (Audio class); real-time safe. The host's block whole, of any
    // length; the position reports take effect at their frames.
    void run(const float** inputs, float** outputs, uint32_t frames) override;

    // Set-up: the DSP and the generators for the new rate, started afresh.
    void sampleRateChanged(double newSampleRate) override;

private:
    // The ramp is made for a chunk of frames before the phaser processes it.
    // A multiple of the DSP's own chunk of 32 frames, so that a long call cut
    // into these chunks processes exactly the same chunks of 32.
    static constexpr uint32_t kChunk = 512;
    static_assert(kChunk % 32 == 0, "the DSP's chunks fall where they would in one call");

    struct Channel {
        OrvelPhaserDsp::PhaserDsp dsp;
        OrvelPhaserDsp::BypassSettle bypass;
        OrvelLfoPhase::LfoPhaseDsp lfo;
        bool copies = false; // in this call: the bypass has settled
        std::array<float, kChunk> ramp;
    };

    // The next report of the call not yet taken into effect, started afresh
    // by each call; reports is valid only within it. Kept by the plug-in
    // rather than made in every call, where clearing its position record (96
    // bytes, a rep stos) cost about a tenth of a one-frame call.
    struct ReportCursor {
        PlugKit::TimePositionReports* reports = nullptr;
        bool pending = false;
        uint32_t frame = 0;
        PlugKit::TimePosition position;

        void start(PlugKit::TimePositionReports& callReports);
        bool pendingBefore(uint32_t end);
    };

    void applyParameter(uint32_t index, float value);
    void applyOffsets();
    void follow(const PlugKit::TimePosition& position);
    template <typename Stretch>
    void followReports(uint32_t from, uint32_t end, Stretch stretch);
    void makeRamps(uint32_t start, uint32_t frames);
    void skipRamps(uint32_t frames);
    void processChunk(const float** inputs, float** outputs, uint32_t start, uint32_t frames);

    uint32_t fChannelCount;
    std::array<Channel, kMaxChannels> fChannels;
    std::array<float, PhaserLfoParameters::StereoCount> fValues;
    ReportCursor fCursor;
    // The right input's chunk, where the host gave it the left output's buffer.
    std::array<float, kChunk> fSpareInput;
};
