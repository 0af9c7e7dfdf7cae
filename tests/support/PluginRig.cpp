// SPDX-License-Identifier: BSL-1.0
#include "PluginRig.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace TestSupport {

// Drives a plug-in instance through buffers the rig owns. The constructor connects every port it
// finds; tests then set controls, fill audio and send events, and run copies the forged events to
// the event port before processing the block. All lookups share one lilv world, loaded on the
// first call and never deleted, so plug-in pointers stay valid until the process ends.
OrvelHost::World& buildTreeWorld() {
    static OrvelHost::World* world = [] {
        auto* loaded = new OrvelHost::World();
        loaded->loadBundle(ORVEL_LFO_PHASE_BUNDLE_DIR);
        loaded->loadBundle(ORVEL_PHASER_BUNDLE_DIR);
        loaded->loadBundle(ORVEL_PHASER_LFO_BUNDLE_DIR);
        return loaded;
    }();
    return *world;
}

const LilvPlugin* lfoPhasePlugin() {
    return buildTreeWorld().findPlugin(ORVEL_LFO_PHASE_URI);
}

const LilvPlugin* phaserPlugin() {
    return buildTreeWorld().findPlugin(ORVEL_PHASER_URI);
}

const LilvPlugin* phaserLfoPlugin() {
    return buildTreeWorld().findPlugin(ORVEL_PHASER_LFO_URI);
}

const LilvPlugin* phaserLfoStereoPlugin() {
    return buildTreeWorld().findPlugin(ORVEL_PHASER_LFO_STEREO_URI);
}

std::vector<Property> position(double speed, double beatsPerMinute, double beat) {
    return {{LV2_TIME__speed, asFloat(static_cast<float>(speed))},
            {LV2_TIME__beatsPerMinute, asFloat(static_cast<float>(beatsPerMinute))},
            {LV2_TIME__beat, asDouble(beat)}};
}

PluginRig::PluginRig(const LilvPlugin& plugin, double sampleRate, uint32_t maxBlockLength,
                     OrvelHost::Features features)
    : fInstance(
          std::make_unique<OrvelHost::Instance>(&plugin, sampleRate, maxBlockLength, features)),
      fForged(fInstance->urids().mapFeature()) {
    const std::vector<OrvelHost::PortInfo> ports = buildTreeWorld().ports(&plugin);
    // Both vectors get their final size before any port is connected, since the instance keeps
    // addresses into them; resizing them later would leave ports dangling.
    fBuffers.resize(ports.size());
    fControls.resize(ports.size());
    for (const OrvelHost::PortInfo& port : ports) {
        fPorts[port.symbol] = port.index;
        switch (port.kind) {
        case OrvelHost::PortKind::AudioInput:
        case OrvelHost::PortKind::AudioOutput:
            fBuffers[port.index].assign(maxBlockLength, 0.0f);
            fInstance->connect(port.index, fBuffers[port.index].data());
            break;
        case OrvelHost::PortKind::ControlInput:
        case OrvelHost::PortKind::ControlOutput:
            // Controls start at the port's default, so a test sets only those it cares about.
            fControls[port.index] = port.defaultValue;
            fInstance->connect(port.index, &fControls[port.index]);
            break;
        case OrvelHost::PortKind::Other:
            // Stays UINT32_MAX when the plug-in has no such port; with several, the last one
            // listed wins.
            fEventPort = port.index;
            break;
        }
    }
    prepareEvents(); // an empty sequence until events are sent
}

uint32_t PluginRig::portIndex(const char* symbol) const {
    const auto found = fPorts.find(symbol);
    if (found == fPorts.end()) {
        ADD_FAILURE() << "no port " << symbol;
        // The test is marked failed but goes on, with port 0 standing in for the unknown symbol.
        return 0;
    }
    return found->second;
}

void PluginRig::setControl(const char* symbol, float value) {
    fControls[portIndex(symbol)] = value;
}

float* PluginRig::audio(const char* symbol) {
    return fBuffers[portIndex(symbol)].data();
}

void PluginRig::connectAudio(const char* symbol, float* buffer) {
    // The caller's buffer must outlive the runs that use it; audio() still returns the rig's own
    // buffer, which this port no longer uses.
    fInstance->connect(portIndex(symbol), buffer);
}

LV2_URID PluginRig::map(const char* uri) {
    return fInstance->urids().map(uri);
}

void PluginRig::sendObject(uint32_t frame, const char* objectType,
                           const std::vector<Property>& body) {
    fForged.addObject(frame, objectType, body);
}

void PluginRig::sendPosition(uint32_t frame, const std::vector<Property>& body) {
    fForged.addPosition(frame, body);
}

void PluginRig::prepareEvents() {
    const size_t bytes = fForged.sizeBytes();
    // Rounds up to whole 64-bit words, which keeps the sequence 8-byte aligned: 20 bytes give (20
    // + 7) / 8 = 3 words.
    fPortAtoms.assign((bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    std::memcpy(fPortAtoms.data(), fForged.sequence(), bytes);
    // Connects again on every call, because assign may have moved the buffer.
    if (fEventPort != UINT32_MAX)
        fInstance->connect(fEventPort, fEventsConnected ? fPortAtoms.data() : nullptr);
    fForged.clear();
}

void PluginRig::disconnectEvents() {
    // The flag must change first, so that prepareEvents connects null at once.
    fEventsConnected = false;
    prepareEvents();
}

// Called repeatedly without prepareEvents, this presents the same events to the plug-in each time.
void PluginRig::runPrepared(uint32_t frames) {
    fInstance->run(frames);
}

void PluginRig::run(uint32_t frames) {
    prepareEvents();
    runPrepared(frames);
}

} // namespace TestSupport
