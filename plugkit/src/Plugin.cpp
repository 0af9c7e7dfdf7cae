// SPDX-License-Identifier: BSL-1.0
#include "Plugin.hpp"

#include "Diagnostics.hpp"

#include <mutex>

namespace PlugKit {

uint32_t nextBufferSize = 0;
double nextSampleRate = 0.0;

namespace {

std::mutex gCreationLock;

class NoTimePositionReports final : public TimePositionReports {
public:
    bool next(uint32_t&, TimePosition&) noexcept override { return false; }
};

NoTimePositionReports gNoTimePositionReports;

struct PortNamePrefixes {
    const char* name;
    const char* symbol;
};

// Indexed by [is CV][is input].
constexpr PortNamePrefixes kPortNamePrefixes[2][2] = {
    {{"Audio Output ", "audio_out_"}, {"Audio Input ", "audio_in_"}},
    {{"CV Output ", "cv_out_"}, {"CV Input ", "cv_in_"}},
};

} // namespace

ParameterEnumeration::~ParameterEnumeration() {
    // Cleared first, so the record never claims points it no longer holds.
    count = 0;
    restricted = false;
}

// The standard mutex's lock reports failure only by an exception, and only
// for a lock this thread already holds, which a creation never does.
CreationScope::CreationScope(uint32_t bufferSize, double sampleRate) noexcept {
    gCreationLock.lock();
    nextBufferSize = bufferSize;
    nextSampleRate = sampleRate;
}

CreationScope::~CreationScope() {
    nextBufferSize = 0;
    nextSampleRate = 0.0;
    gCreationLock.unlock();
}

Plugin::Plugin(uint32_t parameterCount, uint32_t programCount, uint32_t stateCount) {
    auto data = std::make_unique<PrivateData>();
    const uint32_t bufferSize = nextBufferSize;
    const double sampleRate = nextSampleRate;
    data->bufferSize = bufferSize;
    data->sampleRate = sampleRate;
    data->timePositionReports = &gNoTimePositionReports;
    // A bad value is reported but kept: the host may still correct it later.
    PLUGKIT_CHECK(bufferSize != 0);
    PLUGKIT_CHECK(d_isNotZero(sampleRate));
    fData = std::move(data);

    fData->audioPorts = std::make_unique<AudioPort[]>(getPluginInfo().audioPortCount());
    if (parameterCount != 0) {
        fData->parameterCount = parameterCount;
        fData->parameters = std::make_unique<Parameter[]>(parameterCount);
    }
    // This framework build has neither programs nor states.
    PLUGKIT_CHECK(programCount == 0);
    PLUGKIT_CHECK(stateCount == 0);
}

Plugin::~Plugin() {
    if (fData == nullptr)
        return;
    // Ports before parameters; each array releases its records last to first.
    fData->audioPorts.reset();
    fData->parameters.reset();
}

const char* Plugin::getName() const {
    return getPluginInfo().name;
}

const char* Plugin::getDescription() const {
    return "";
}

const char* Plugin::getHomePage() const {
    return "";
}

void Plugin::initAudioPort(bool input, uint32_t index, AudioPort& port) {
    const bool isCV = (port.hints & kAudioPortIsCV) != 0;
    const PortNamePrefixes& prefixes = kPortNamePrefixes[isCV][input];
    const String number(index + 1);
    port.name = prefixes.name;
    port.name += number;
    port.symbol = prefixes.symbol;
    port.symbol += number;
}

void Plugin::activate() {}

void Plugin::deactivate() {}

void Plugin::bufferSizeChanged(uint32_t) {}

void Plugin::sampleRateChanged(double) {}

double Plugin::getSampleRate() const noexcept {
    return fData->sampleRate;
}

const TimePosition& Plugin::getTimePosition() const noexcept {
    return fData->timePosition;
}

TimePositionReports& Plugin::getTimePositionReports() const noexcept {
    return *fData->timePositionReports;
}

TimePositionReports& d_noTimePositionReports() noexcept {
    return gNoTimePositionReports;
}

} // namespace PlugKit
