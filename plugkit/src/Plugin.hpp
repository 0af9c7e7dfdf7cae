// SPDX-License-Identifier: BSL-1.0
// The abstract plug-in, its private data and the description records.
#pragma once

#include "String.hpp"

#include <cstdint>
#include <memory>

namespace PlugKit {

// Parameter hint bits.
constexpr uint32_t kParameterIsAutomatable = 0x01;
constexpr uint32_t kParameterIsBoolean = 0x02;
constexpr uint32_t kParameterIsInteger = 0x04;
constexpr uint32_t kParameterIsLogarithmic = 0x08;
constexpr uint32_t kParameterIsOutput = 0x10;
constexpr uint32_t kParameterIsTrigger = 0x20 | kParameterIsBoolean;

// Parameter designations.
constexpr uint32_t kParameterDesignationNull = 0;
constexpr uint32_t kParameterDesignationBypass = 1;

// Audio-port hint bits.
constexpr uint32_t kAudioPortIsCV = 0x1;
constexpr uint32_t kAudioPortIsSidechain = 0x2;

// The fixed audio layout of this framework build.
constexpr uint32_t kAudioInputCount = 2;
constexpr uint32_t kAudioOutputCount = 1;
constexpr uint32_t kAudioPortCount = kAudioInputCount + kAudioOutputCount;

struct AudioPort {
    uint32_t hints = 0;
    String name;
    String symbol;
};

struct ParameterRanges {
    float defaultValue = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
};

struct ParameterScalePoint {
    float value = 0.0f;
    String label;
};

struct ParameterEnumeration {
    ParameterEnumeration() = default;
    ParameterEnumeration(ParameterEnumeration&&) = default;
    ParameterEnumeration& operator=(ParameterEnumeration&&) = default;
    ~ParameterEnumeration(); // clears count and restricted before the points go

    uint8_t count = 0;
    bool restricted = false;
    std::unique_ptr<ParameterScalePoint[]> points; // count entries, or null
};

struct Parameter {
    uint32_t hints = 0;
    String name;
    String shortName;
    String symbol;
    String unit;
    String description;
    ParameterRanges ranges;
    ParameterEnumeration enumeration;
    uint32_t designation = kParameterDesignationNull;
};

// Set by whoever creates a plug-in, on the creating thread, immediately before
// the creation; the Plugin constructor copies them. Every thread has a pair of
// its own, so creations on different threads may overlap (LV2 hosts may
// instantiate two plug-ins at once) and nothing in run pays for it. The
// initial-exec model gives them a fixed place beside the thread pointer: in a
// library loaded by dlopen the general model would allocate each thread's
// copy on its first use, and abort where the heap is exhausted.
extern thread_local uint32_t nextBufferSize __attribute__((tls_model("initial-exec")));
extern thread_local double nextSampleRate __attribute__((tls_model("initial-exec")));

struct PrivateData {
    std::unique_ptr<AudioPort[]> audioPorts; // inputs first, then the output
    uint32_t parameterCount = 0;
    std::unique_ptr<Parameter[]> parameters; // parameterCount entries, or null
    uint32_t bufferSize = 0;
    double sampleRate = 0.0;
};

class Plugin {
public:
    Plugin(uint32_t parameterCount, uint32_t programCount, uint32_t stateCount);
    virtual ~Plugin();

    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    virtual const char* getName() const;
    virtual const char* getLabel() const = 0;
    virtual const char* getDescription() const;
    virtual const char* getMaker() const = 0;
    virtual const char* getHomePage() const;
    virtual const char* getLicense() const = 0;
    virtual uint32_t getVersion() const = 0;
    virtual int64_t getUniqueId() const = 0;

    virtual void initAudioPort(bool input, uint32_t index, AudioPort& port);
    virtual void initParameter(uint32_t index, Parameter& parameter) = 0;

    virtual float getParameterValue(uint32_t index) const = 0;
    virtual void setParameterValue(uint32_t index, float value) = 0;

    virtual void activate();
    virtual void deactivate();
    virtual void run(const float** inputs, float** outputs, uint32_t frames) = 0;

    virtual void bufferSizeChanged(uint32_t newBufferSize);
    virtual void sampleRateChanged(double newSampleRate);

    double getSampleRate() const noexcept;

private:
    std::unique_ptr<PrivateData> fData;

    friend class PluginExporter;
};

// Provided by the plug-in: a new instance owned by the caller, or null.
Plugin* createPlugin();

} // namespace PlugKit
