// SPDX-License-Identifier: BSL-1.0
#include "ExporterRecordingPlugin.hpp"

#include <utility>

namespace FrameworkTest {

using namespace PlugKit;

// Supplies a plug-in that notes the calls it receives in the shared gCalls record, so tests can
// see what an exporter passed on. createPlugin and getPluginInfo read gParameterCountOfNextPlugin
// and gPluginInfo, so a test sets those before it constructs an exporter. The record is global and
// outlives the plug-in, and nothing here resets it, so counts add up across plug-ins.
RecordedCalls gCalls;
uint32_t gParameterCountOfNextPlugin = 0;
const PlugKit::PluginInfo kTestPluginInfo = {
    "urn:plugkit:test:recording", "Recording Probe", "", "", "", 2, 1, false,
};
// A changeable copy, while kTestPluginInfo stays constant to restore it from. It must be defined
// after its source, as initialisation follows the order in the file.
PlugKit::PluginInfo gPluginInfo = kTestPluginInfo;

namespace {

bool isUntouched(const AudioPort& port) {
    return port.hints == 0 && port.name.isEmpty() && port.symbol.isEmpty();
}

// Compares with the state of an unfilled parameter, whose range already ends at 1 rather than 0.
bool isUntouched(const Parameter& parameter) {
    const ParameterRanges& ranges = parameter.ranges;
    const ParameterEnumeration& enumeration = parameter.enumeration;
    return parameter.hints == 0 && parameter.name.isEmpty() && parameter.shortName.isEmpty() &&
           parameter.symbol.isEmpty() && parameter.unit.isEmpty() &&
           parameter.description.isEmpty() && ranges.defaultValue == 0.0f &&
           ranges.minimum == 0.0f && ranges.maximum == 1.0f && enumeration.count == 0 &&
           !enumeration.restricted && enumeration.points == nullptr &&
           parameter.designation == kParameterDesignationNull;
}

std::string stateOf(bool untouched) {
    return untouched ? " untouched" : " already filled";
}

// Cleared before the call, so that a nested activation does not call it again.
void reenter() {
    // The local copy keeps the function alive while it runs, even if it sets a new reentry.
    if (const std::function<void()> call = std::exchange(gCalls.reentry, nullptr))
        call();
}

} // namespace

// The added quarter keeps index 0 apart from a neutral 0; index 2 gives 2.25.
float recordedValueOf(uint32_t index) {
    return 0.25f + static_cast<float>(index);
}

RecordingPlugin::RecordingPlugin(uint32_t parameterCount) : Plugin(parameterCount, 0, 0) {}

RecordingPlugin::~RecordingPlugin() {
    ++gCalls.destructions;
}

// Keeps the default naming, so the names also show where each port landed.
void RecordingPlugin::initAudioPort(bool input, uint32_t index, AudioPort& port) {
    // The state is noted before the default naming fills the port, giving for example "input 0
    // untouched".
    gCalls.descriptions.push_back(std::string(input ? "input " : "output ") +
                                  std::to_string(index) + stateOf(isUntouched(port)));
    Plugin::initAudioPort(input, index, port);
}

// Every field differs between parameters, so a mixed-up index shows.
void RecordingPlugin::initParameter(uint32_t index, Parameter& parameter) {
    gCalls.descriptions.push_back("parameter " + std::to_string(index) +
                                  stateOf(isUntouched(parameter)));
    const String number(index);
    parameter.hints = index == 1 ? kParameterIsOutput : kParameterIsAutomatable;
    parameter.name = "Name " + number;
    parameter.shortName = "Short " + number;
    parameter.symbol = "symbol_" + number;
    parameter.unit = "unit " + number;
    parameter.description = "Description " + number;
    // Index 2 gives 2, -3 and 12.
    parameter.ranges = {static_cast<float>(index), -1.0f - static_cast<float>(index),
                        10.0f + static_cast<float>(index)};
    parameter.designation = index == 0 ? kParameterDesignationBypass : kParameterDesignationNull;
    // The count is narrowed to eight bits, so it matches the points only for indexes below 256.
    parameter.enumeration.count = static_cast<uint8_t>(index);
    parameter.enumeration.restricted = index % 2 == 0;
    // Index 0 keeps null points to go with its count of 0; index 2 gets "point 0" and "point 1".
    if (index != 0) {
        parameter.enumeration.points = std::make_unique<ParameterScalePoint[]>(index);
        for (uint32_t i = 0; i < index; ++i)
            parameter.enumeration.points[i] = {static_cast<float>(i), "point " + String(i)};
    }
}

float RecordingPlugin::getParameterValue(uint32_t index) const {
    ++gCalls.valueReads;
    gCalls.lastIndex = index;
    return recordedValueOf(index);
}

// The value is only recorded. getParameterValue still answers with recordedValueOf afterwards.
void RecordingPlugin::setParameterValue(uint32_t index, float value) {
    ++gCalls.valueWrites;
    gCalls.lastIndex = index;
    gCalls.lastValue = value;
}

void RecordingPlugin::activate() {
    // Counted before reentry, so a nested call already sees this activation.
    ++gCalls.activations;
    reenter();
}

void RecordingPlugin::deactivate() {
    ++gCalls.deactivations;
    reenter();
}

// Keeps the buffer pointers without reading or writing samples, so they may be null.
void RecordingPlugin::run(const float** inputs, float** outputs, uint32_t frames) {
    ++gCalls.runs;
    gCalls.lastInputs = inputs;
    gCalls.lastOutputs = outputs;
    gCalls.lastFrames = frames;
    // Copied during the run, so the record shows the position this block saw.
    const PlugKit::TimePosition& position = getTimePosition();
    gCalls.lastPosition = {position.updated, position.valid.beat, position.beat};
}

// Shares its counter with sampleRateChanged, so one change of each adds 2.
void RecordingPlugin::bufferSizeChanged(uint32_t) {
    ++gCalls.notifications;
}

void RecordingPlugin::sampleRateChanged(double) {
    ++gCalls.notifications;
}

} // namespace FrameworkTest

const PlugKit::PluginInfo& PlugKit::getPluginInfo() noexcept {
    return FrameworkTest::gPluginInfo;
}

// Nothing here frees the plug-in; its destructor only counts, so gCalls.destructions shows whether
// the owner deleted it.
PlugKit::Plugin* PlugKit::createPlugin() {
    return new FrameworkTest::RecordingPlugin(FrameworkTest::gParameterCountOfNextPlugin);
}
