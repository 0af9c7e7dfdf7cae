// SPDX-License-Identifier: BSL-1.0
// The plug-in that this test program's createPlugin makes: it describes a few
// distinct parameters and records what the exporter calls on it.
#pragma once

#include "Plugin.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace FrameworkTest {

// What the last run call found in getTimePosition.
struct TimePositionSeen {
    bool updated = false;
    bool beatValid = false;
    double beat = 0.0;
};

// Counters and one callback, so that the audio-thread calls stay free of
// allocations.
struct RecordedCalls {
    // Called from inside the plug-in's next activate or deactivate, once: what
    // the exporter does then shows the state it is in while the plug-in is told.
    std::function<void()> reentry;
    std::vector<std::string> descriptions; // initAudioPort / initParameter, in order
    int activations = 0;
    int deactivations = 0;
    int runs = 0;
    int valueReads = 0;
    int valueWrites = 0;
    int notifications = 0; // bufferSizeChanged and sampleRateChanged
    int destructions = 0;
    uint32_t lastIndex = 0;
    float lastValue = 0.0f;
    const float** lastInputs = nullptr;
    float** lastOutputs = nullptr;
    uint32_t lastFrames = 0;
    TimePositionSeen lastPosition;
};

// Reset by each test; read by the plug-ins that createPlugin makes.
extern RecordedCalls gCalls;
extern uint32_t gParameterCountOfNextPlugin;
// This program's product record: two inputs, one output, no transport, unless
// a test changes it before creating a plug-in (and restores kTestPluginInfo).
extern const PlugKit::PluginInfo kTestPluginInfo;
extern PlugKit::PluginInfo gPluginInfo;

// The value the recording plug-in reports for a parameter.
float recordedValueOf(uint32_t index);

class RecordingPlugin : public PlugKit::Plugin {
public:
    explicit RecordingPlugin(uint32_t parameterCount);
    ~RecordingPlugin() override;

    const char* getLabel() const override { return "recording"; }
    const char* getMaker() const override { return "Test maker"; }
    const char* getLicense() const override { return "https://spdx.org/licenses/ISC"; }
    uint32_t getVersion() const override { return 0x010203; }
    int64_t getUniqueId() const override { return 42; }

    void initAudioPort(bool input, uint32_t index, PlugKit::AudioPort& port) override;
    void initParameter(uint32_t index, PlugKit::Parameter& parameter) override;

    float getParameterValue(uint32_t index) const override;
    void setParameterValue(uint32_t index, float value) override;

    void activate() override;
    void deactivate() override;
    void run(const float** inputs, float** outputs, uint32_t frames) override;

    void bufferSizeChanged(uint32_t newBufferSize) override;
    void sampleRateChanged(double newSampleRate) override;
};

} // namespace FrameworkTest
