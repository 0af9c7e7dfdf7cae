// SPDX-License-Identifier: BSL-1.0
#include "LfoPhaseRig.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace LfoPhaseTest {

namespace {

// Room for the sequence header and all events forged between two prepareEvents() calls. It is a
// multiple of eight, so fForged's 8192 words of uint64_t hold exactly this many bytes.
constexpr size_t kForgeBytes = 1 << 16;

} // namespace

// Loaded on the first call and shared by every rig. The world is never deleted, so plug-in
// pointers taken from it stay valid until the process ends.
OrvelHost::World& buildTreeWorld() {
    static OrvelHost::World* world = [] {
        auto* loaded = new OrvelHost::World();
        loaded->loadBundle(ORVEL_LFO_PHASE_BUNDLE_DIR);
        loaded->loadBundle(ORVEL_PHASER_BUNDLE_DIR);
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

AtomValue asInt(int32_t value) {
    return {AtomValue::Type::Int, static_cast<double>(value), {}};
}

AtomValue asLong(int64_t value) {
    return {AtomValue::Type::Long, static_cast<double>(value), {}};
}

AtomValue asFloat(float value) {
    return {AtomValue::Type::Float, static_cast<double>(value), {}};
}

AtomValue asDouble(double value) {
    return {AtomValue::Type::Double, value, {}};
}

AtomValue asBool(bool value) {
    return {AtomValue::Type::Bool, value ? 1.0 : 0.0, {}};
}

AtomValue asString(const std::string& text) {
    return {AtomValue::Type::String, 0.0, text};
}

// Carries no contents; forgeValue() supplies the elements.
AtomValue asVector() {
    return {AtomValue::Type::Vector, 0.0, {}};
}

// Speed and tempo go out as floats, so a tempo such as 93.7 arrives rounded to the nearest float,
// and expected values must allow for that. The beat keeps double precision.
std::vector<Property> position(double speed, double beatsPerMinute, double beat) {
    return {{LV2_TIME__speed, asFloat(static_cast<float>(speed))},
            {LV2_TIME__beatsPerMinute, asFloat(static_cast<float>(beatsPerMinute))},
            {LV2_TIME__beat, asDouble(beat)}};
}

PluginRig::PluginRig(const LilvPlugin& plugin, double sampleRate, uint32_t maxBlockLength)
    : fInstance(std::make_unique<OrvelHost::Instance>(&plugin, sampleRate, maxBlockLength)),
      fForged(kForgeBytes / sizeof(uint64_t)) {
    const std::vector<OrvelHost::PortInfo> ports = buildTreeWorld().ports(&plugin);
    // Sized once, before any port is connected: the instance keeps pointers into fControls, which
    // a later resize could move.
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
            fControls[port.index] = port.defaultValue;
            fInstance->connect(port.index, &fControls[port.index]);
            break;
        case OrvelHost::PortKind::Other:
            fEventPort = port.index;
            break;
        }
    }
    // The forge takes its type URIDs from the instance's own map, and needs them before
    // startForging() writes the sequence header.
    lv2_atom_forge_init(&fForge, fInstance->urids().mapFeature());
    startForging();
    prepareEvents(); // an empty sequence until events are sent
}

// An unknown symbol marks the test as failed but does not stop it; the caller goes on with port 0.
uint32_t PluginRig::portIndex(const char* symbol) const {
    const auto found = fPorts.find(symbol);
    if (found == fPorts.end()) {
        ADD_FAILURE() << "no port " << symbol;
        return 0;
    }
    return found->second;
}

// Writes to the float the port is connected to, so the next run sees it without reconnecting.
void PluginRig::setControl(const char* symbol, float value) {
    fControls[portIndex(symbol)] = value;
}

// Gives the rig's own buffer, even after connectAudio() has pointed the port elsewhere.
float* PluginRig::audio(const char* symbol) {
    return fBuffers[portIndex(symbol)].data();
}

// The caller keeps ownership: the buffer must outlive the runs that use it and hold as many frames
// as they process.
void PluginRig::connectAudio(const char* symbol, float* buffer) {
    fInstance->connect(portIndex(symbol), buffer);
}

LV2_URID PluginRig::map(const char* uri) {
    return fInstance->urids().map(uri);
}

// Events are appended in call order and nothing sorts them, so send them by ascending frame.
void PluginRig::beginEvent(uint32_t frame) {
    lv2_atom_forge_frame_time(&fForge, frame);
}

void PluginRig::forgeValue(const AtomValue& value) {
    switch (value.type) {
    case AtomValue::Type::Int:
        lv2_atom_forge_int(&fForge, static_cast<int32_t>(value.number));
        break;
    case AtomValue::Type::Long:
        lv2_atom_forge_long(&fForge, static_cast<int64_t>(value.number));
        break;
    case AtomValue::Type::Float:
        lv2_atom_forge_float(&fForge, static_cast<float>(value.number));
        break;
    case AtomValue::Type::Double:
        lv2_atom_forge_double(&fForge, value.number);
        break;
    case AtomValue::Type::Bool:
        lv2_atom_forge_bool(&fForge, value.number != 0.0);
        break;
    case AtomValue::Type::String:
        lv2_atom_forge_string(&fForge, value.text.c_str(),
                              static_cast<uint32_t>(value.text.size()));
        break;
    case AtomValue::Type::Vector: {
        const float items[] = {120.0f, 1.0f};
        lv2_atom_forge_vector(&fForge, sizeof(float), fForge.Float, 2, items);
        break;
    }
    }
}

void PluginRig::sendObject(uint32_t frame, const char* objectType,
                           const std::vector<Property>& body) {
    beginEvent(frame);
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_object(&fForge, &object, 0, map(objectType));
    for (const Property& property : body) {
        lv2_atom_forge_key(&fForge, map(property.key));
        forgeValue(property.value);
    }
    // Closes the object; while it is open, whatever is forged next also counts towards its size.
    lv2_atom_forge_pop(&fForge, &object);
}

void PluginRig::sendPosition(uint32_t frame, const std::vector<Property>& body) {
    sendObject(frame, LV2_TIME__Position, body);
}

void PluginRig::sendAtom(uint32_t frame, const AtomValue& value) {
    beginEvent(frame);
    forgeValue(value);
}

// Leaves the sequence open, so that events can be appended until prepareEvents() closes it.
void PluginRig::startForging() {
    lv2_atom_forge_set_buffer(&fForge, reinterpret_cast<uint8_t*>(fForged.data()), kForgeBytes);
    lv2_atom_forge_sequence_head(&fForge, &fSequence, 0);
}

void PluginRig::prepareEvents() {
    lv2_atom_forge_pop(&fForge, &fSequence);
    const auto* forged = reinterpret_cast<const LV2_Atom*>(fForged.data());
    // An atom's size leaves out its own header, hence the addition.
    const size_t bytes = sizeof(LV2_Atom) + forged->size;
    // Rounds up to whole words, which keep the atoms 8-byte aligned: 16 bytes take 2 words, 20
    // take 3.
    fPortAtoms.assign((bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    std::memcpy(fPortAtoms.data(), forged, bytes);
    // The assign above may have moved the storage, so the port is connected afresh each time.
    if (fEventPort != UINT32_MAX)
        fInstance->connect(fEventPort, fPortAtoms.data());
    // Starts the next sequence empty, while the port reads the copy.
    startForging();
}

// Kept apart from prepareEvents(), which may allocate, so that a test can count the allocations of
// the run alone. Calling it again without preparing presents the same events again.
void PluginRig::runPrepared(uint32_t frames) {
    fInstance->run(frames);
}

void PluginRig::run(uint32_t frames) {
    prepareEvents();
    runPrepared(frames);
}

} // namespace LfoPhaseTest
