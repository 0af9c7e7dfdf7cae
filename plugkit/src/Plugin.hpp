// SPDX-License-Identifier: BSL-1.0
// The abstract plug-in, its private data and the description records.
#pragma once

#include "ParameterRanges.hpp"
#include "PluginInfo.hpp"
#include "String.hpp"
#include "TimePosition.hpp"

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

struct AudioPort {
    uint32_t hints = 0;
    String name;
    String symbol;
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

// Set by whoever creates a plug-in immediately before the creation; the
// Plugin constructor copies them. They are shared by the whole process, so a
// creation that LV2 hosts may run beside another (two instantiations at once)
// sets them through a CreationScope, which holds them for one creation.
// Plain variables rather than thread-local ones: a library with thread-local
// data of the initial-exec kind takes room from the loader's small static
// reserve, which fragments when hosts load and unload plug-ins, until a load
// fails; the general kind allocates on a thread's first use.
extern uint32_t nextBufferSize;
extern double nextSampleRate;

// Set-up only (it locks): sets the creation values for a creation made while
// it lives, then sets them back to 0, with the process-wide creation lock held
// throughout, so that no other creation reads or changes them meanwhile.
class CreationScope {
public:
    CreationScope(uint32_t bufferSize, double sampleRate) noexcept;
    ~CreationScope();

    CreationScope(const CreationScope&) = delete;
    CreationScope& operator=(const CreationScope&) = delete;
};

struct PrivateData {
    std::unique_ptr<AudioPort[]> audioPorts; // the inputs, then the outputs (PluginInfo's counts)
    uint32_t parameterCount = 0;
    std::unique_ptr<Parameter[]> parameters; // parameterCount entries, or null
    uint32_t bufferSize = 0;
    double sampleRate = 0.0;
    TimePosition timePosition; // the host's last report, for plug-ins that want it
    // The current call's reports, for plug-ins that take blocks whole; never null.
    TimePositionReports* timePositionReports;
};

// The plug-in a product implements. Every virtual below is called through the
// PluginExporter, one call at a time per instance: the host serialises them.
// "Set-up" calls come from the host's set-up thread (LV2 instantiation class)
// or from the description generator; they may allocate.
// "Audio" calls come from the host's audio thread and must be real-time safe:
// no allocation, no lock, no system call, no printing, no exception.
class Plugin {
public:
    // Set-up. Reads nextBufferSize / nextSampleRate and sizes the port records
    // from getPluginInfo(). A subclass prepares everything run needs here.
    Plugin(uint32_t parameterCount, uint32_t programCount, uint32_t stateCount);
    // Set-up; never preceded by deactivate on its own account.
    virtual ~Plugin();

    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Metadata: any thread, real-time safe; texts with static lifetime.
    virtual const char* getName() const; // default: getPluginInfo().name
    virtual const char* getLabel() const = 0;
    virtual const char* getDescription() const; // default: ""
    virtual const char* getMaker() const = 0;
    virtual const char* getHomePage() const; // default: ""
    virtual const char* getLicense() const = 0;
    // Three 8-bit fields, (major << 16) | (minor << 8) | micro.
    virtual uint32_t getVersion() const = 0;
    virtual int64_t getUniqueId() const = 0;

    // Set-up, once per port and parameter right after construction; may
    // allocate (the texts are String values). The default names the port
    // "Audio Input n" / audio_in_n (or CV, by its hints).
    virtual void initAudioPort(bool input, uint32_t index, AudioPort& port);
    virtual void initParameter(uint32_t index, Parameter& parameter) = 0;

    // Audio (the binding forwards control ports inside its run) and set-up
    // (the description generator reads defaults); real-time safe. The index
    // is below the parameter count: the exporter checks it first.
    virtual float getParameterValue(uint32_t index) const = 0;
    virtual void setParameterValue(uint32_t index, float value) = 0;

    // LV2 instantiation class, but hosts may call them next to the audio
    // thread's work and the exporter's run may call activate from the audio
    // thread: real-time safe, no allocation. Defaults do nothing.
    virtual void activate();
    virtual void deactivate();
    // Audio; real-time safe. inputs holds audioInputCount pointers, outputs
    // audioOutputCount, each to frames samples; an output may be the very
    // buffer of an input (hosts process in place), so read an input frame
    // before writing the output frame. With the time position wanted, a host
    // block may arrive as several calls, split where position reports arrive.
    virtual void run(const float** inputs, float** outputs, uint32_t frames) = 0;

    // Notifications of a new block size or sample rate; the LV2 binding calls
    // neither (the options interface only stores the values). Defaults do nothing.
    virtual void bufferSizeChanged(uint32_t newBufferSize);
    virtual void sampleRateChanged(double newSampleRate);

    double getSampleRate() const noexcept;
    // For run: the host's last position report (see TimePosition). Real-time safe.
    const TimePosition& getTimePosition() const noexcept;
    // For run, with blocks taken whole: the reports of this call (see
    // TimePositionReports); none where the host sends no transport.
    TimePositionReports& getTimePositionReports() const noexcept;

private:
    std::unique_ptr<PrivateData> fData;

    friend class PluginExporter;
};

// The value getVersion returns for a version major.minor.micro.
constexpr uint32_t d_packVersion(uint32_t major, uint32_t minor, uint32_t micro) noexcept {
    return (major << 16) | (minor << 8) | micro;
}

// A getUniqueId value from four characters, the first in the most significant byte.
constexpr int64_t d_packId(const char (&code)[5]) noexcept {
    return (int64_t{static_cast<unsigned char>(code[0])} << 24) |
           (int64_t{static_cast<unsigned char>(code[1])} << 16) |
           (int64_t{static_cast<unsigned char>(code[2])} << 8) |
           int64_t{static_cast<unsigned char>(code[3])};
}

// The reports of a call without any: for a binding that has none to give.
TimePositionReports& d_noTimePositionReports() noexcept;

// Provided by the plug-in: a new instance owned by the caller, or null.
Plugin* createPlugin();

} // namespace PlugKit
