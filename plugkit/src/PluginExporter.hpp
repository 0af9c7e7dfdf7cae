// SPDX-License-Identifier: BSL-1.0
// Guarded, host-neutral access to the one plug-in that a host binding drives.
#pragma once

#include "Plugin.hpp"

namespace PlugKit {

class PluginExporter {
public:
    // Creates the plug-in from the creation values nextBufferSize and
    // nextSampleRate and lets it describe its audio ports and parameters.
    PluginExporter();
    ~PluginExporter();

    PluginExporter(const PluginExporter&) = delete;
    PluginExporter& operator=(const PluginExporter&) = delete;

    const char* getName() const noexcept;
    const char* getDescription() const noexcept;
    const char* getMaker() const noexcept;
    const char* getHomePage() const noexcept;
    const char* getLicense() const noexcept;
    uint32_t getVersion() const noexcept;

    // The product's layout (getPluginInfo), also without a plug-in.
    uint32_t getAudioInputCount() const noexcept;
    uint32_t getAudioOutputCount() const noexcept;

    // The caller keeps index below the input or output count.
    const AudioPort& getAudioPort(bool input, uint32_t index) const noexcept;

    uint32_t getParameterCount() const noexcept;
    uint32_t getParameterHints(uint32_t index) const noexcept;
    bool isParameterOutput(uint32_t index) const noexcept;
    uint32_t getParameterDesignation(uint32_t index) const noexcept;
    const String& getParameterName(uint32_t index) const noexcept;
    const String& getParameterShortName(uint32_t index) const noexcept;
    const String& getParameterSymbol(uint32_t index) const noexcept;
    const String& getParameterUnit(uint32_t index) const noexcept;
    const String& getParameterDescription(uint32_t index) const noexcept;
    const ParameterRanges& getParameterRanges(uint32_t index) const noexcept;
    const ParameterEnumeration& getParameterEnumeration(uint32_t index) const noexcept;
    // Checked: an index beyond the count, or no plug-in, is reported, reads
    // as 0 and sets nothing.
    float getParameterValue(uint32_t index) const noexcept;
    void setParameterValue(uint32_t index, float value) noexcept;
    // The same without the checks, for a binding's run cycle over the records
    // it made from this exporter: only with the plug-in there (hasPlugin) and
    // index below its parameter count, as the binding found them once.
    float getKnownParameterValue(uint32_t index) const noexcept {
        return fPlugin->getParameterValue(index);
    }
    void setKnownParameterValue(uint32_t index, float value) noexcept {
        fPlugin->setParameterValue(index, value);
    }

    void activate() noexcept;
    void deactivate() noexcept;
    // The plug-in's next run call sees position, with updated set; the run
    // after that sees it unchanged with updated clear. Real-time safe.
    void setTimePosition(const TimePosition& position) noexcept;
    // The reports the plug-in's next run calls read, for plug-ins that take
    // blocks whole; the binding keeps them alive while it runs. Real-time safe.
    void setTimePositionReports(TimePositionReports& reports) noexcept;
    // Audio thread, real-time; inline, so that a host's block reaches the
    // plug-in without a call of its own.
    void run(const float** inputs, float** outputs, uint32_t frames) noexcept;
    // The same without the check for the plug-in, for a binding's run cycle
    // that found it there (hasPlugin).
    void runKnown(const float** inputs, float** outputs, uint32_t frames) noexcept;

    void setBufferSize(uint32_t bufferSize) noexcept;
    void setSampleRate(double sampleRate) noexcept;

    // Whether the plug-in exists; unchecked, for a binding that decides once.
    bool hasPlugin() const noexcept;

    // What PrivateData holds now (0 without a plug-in); for hosts and tests.
    uint32_t getBufferSize() const noexcept;
    double getSampleRate() const noexcept;

private:
    // The checks of the inline operations, out of line: these print the
    // first failed check of the operation, in its order, and are called only
    // when one fails.
    [[gnu::cold]] void reportUnreachableParameter(uint32_t index) const noexcept;
    [[gnu::cold]] void reportMissingPluginForRun() const noexcept;
    // A binding that never activates still gets an activated plug-in on its
    // first block.
    [[gnu::cold]] void activateForRun() noexcept;

    // Whether the plug-in exists and has a parameter at index: the passing
    // case of the value accessors' checks.
    bool reachesParameter(uint32_t index) const noexcept {
        return fPlugin != nullptr && fData != nullptr && index < fData->parameterCount;
    }

    // A metadata text of the plug-in, or "" once the failed check is printed.
    const char* pluginText(const char* (Plugin::*getter)() const) const noexcept;
    // The parameter record at index, or null once the failed check is printed.
    const Parameter* checkedParameter(uint32_t index) const noexcept;

    Plugin* fPlugin;
    PrivateData* fData;
    bool fIsActive;
};

inline float PluginExporter::getParameterValue(uint32_t index) const noexcept {
    if (__builtin_expect(reachesParameter(index), 1))
        return fPlugin->getParameterValue(index);
    reportUnreachableParameter(index);
    return 0.0f;
}

inline void PluginExporter::setParameterValue(uint32_t index, float value) noexcept {
    if (__builtin_expect(reachesParameter(index), 1))
        fPlugin->setParameterValue(index, value);
    else
        reportUnreachableParameter(index);
}

inline void PluginExporter::run(const float** inputs, float** outputs, uint32_t frames) noexcept {
    if (__builtin_expect(fData == nullptr || fPlugin == nullptr, 0)) {
        reportMissingPluginForRun();
        return;
    }
    runKnown(inputs, outputs, frames);
}

inline void PluginExporter::runKnown(const float** inputs, float** outputs,
                                     uint32_t frames) noexcept {
    if (__builtin_expect(!fIsActive, 0))
        activateForRun();
    fPlugin->run(inputs, outputs, frames);
    // A report is new to exactly one run call.
    fData->timePosition.updated = false;
}

} // namespace PlugKit
