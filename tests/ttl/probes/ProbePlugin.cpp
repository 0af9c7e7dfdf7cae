// SPDX-License-Identifier: BSL-1.0
#include "ProbePlugin.hpp"

#include <utility>

namespace TtlProbe {

// Keeps the pointer and not the text, so name must outlive every plug-in built from the result.
// Fields not set here keep their defaults: empty texts, version 0 and no ports' data.
ProbeDescription sparseDescription(const char* name) {
    ProbeDescription description;
    description.name = name;
    description.maker = "Probe Maker";
    description.license = "BSL-1.0";
    return description;
}

// The base class is initialised before the members, so the parameter count is read while
// description is still intact; only then is it moved into fDescription.
ProbePlugin::ProbePlugin(ProbeDescription description)
    : Plugin(static_cast<uint32_t>(description.parameters.size()), 0, 0),
      fDescription(std::move(description)) {
    // Reads fDescription because the argument has been moved from. Afterwards fValues holds one
    // current value per parameter, at the same index.
    for (const ProbeParameter& parameter : fDescription.parameters)
        fValues.push_back(parameter.value);
}

const char* ProbePlugin::getName() const {
    return fDescription.name;
}

const char* ProbePlugin::getLabel() const {
    return "ttl-probe";
}

const char* ProbePlugin::getDescription() const {
    return fDescription.description;
}

const char* ProbePlugin::getMaker() const {
    return fDescription.maker;
}

const char* ProbePlugin::getHomePage() const {
    return fDescription.homePage;
}

const char* ProbePlugin::getLicense() const {
    return fDescription.license;
}

uint32_t ProbePlugin::getVersion() const {
    return fDescription.version;
}

int64_t ProbePlugin::getUniqueId() const {
    return 0;
}

void ProbePlugin::initAudioPort(bool input, uint32_t index, PlugKit::AudioPort& port) {
    // Hints are one flat list with the inputs first. With three inputs, input 2 is entry 2 and
    // output 1 is entry 3 + 1 = 4. The input count comes from the getPluginInfo of the probe being
    // built.
    const size_t position = input ? index : PlugKit::getPluginInfo().audioInputCount + index;
    if (position < fDescription.audioPortHints.size())
        port.hints = fDescription.audioPortHints[position];
    // Called last, so the base method receives the port with the probe's hints already in place.
    Plugin::initAudioPort(input, index, port);
}

void ProbePlugin::initParameter(uint32_t index, PlugKit::Parameter& parameter) {
    // An index past the last parameter throws std::out_of_range before anything is written.
    const ProbeParameter& probe = fDescription.parameters.at(index);
    parameter.hints = probe.hints;
    parameter.designation = probe.designation;
    parameter.name = probe.name;
    parameter.shortName = probe.shortName;
    parameter.symbol = probe.symbol;
    parameter.unit = probe.unit;
    parameter.description = probe.description;
    // A record default unlike the current value shows which one is written.
    parameter.ranges = {probe.value + 100.0f, probe.minimum, probe.maximum};
    const size_t count = probe.scalePoints.size();
    // The count is stored in eight bits, so a parameter's list must stay within 255 scale points.
    parameter.enumeration.count = static_cast<uint8_t>(count);
    parameter.enumeration.restricted = probe.restricted;
    // The restricted flag is already set by now, so it is passed on even for a parameter without
    // scale points.
    if (count == 0)
        return;
    parameter.enumeration.points.reset(new PlugKit::ParameterScalePoint[count]);
    for (size_t i = 0; i < count; ++i) {
        parameter.enumeration.points[i].value = probe.scalePoints[i].value;
        parameter.enumeration.points[i].label = probe.scalePoints[i].label;
    }
}

float ProbePlugin::getParameterValue(uint32_t index) const {
    return fValues.at(index);
}

// Stores the value as given, without clamping to the parameter's range; getParameterValue then
// returns it unchanged.
void ProbePlugin::setParameterValue(uint32_t index, float value) {
    fValues.at(index) = value;
}

// Never run: the probes are only described.
void ProbePlugin::run(const float**, float**, uint32_t) {}

} // namespace TtlProbe
