// SPDX-License-Identifier: BSL-1.0
// The LFO phase plug-in as a host runs it: lilv finds the build tree's
// bundles, an instance gets the usual features, and each block's transport
// reports are forged into the event port with the LV2 atom forge.
#pragma once

#include "Lv2Host.hpp"

#include "AtomEvents.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/time/time.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace LfoPhaseTest {

// Both plug-ins of the build tree, and nothing installed.
OrvelHost::World& buildTreeWorld();
// The plug-ins by URI; null when lilv does not find them.
const LilvPlugin* lfoPhasePlugin();
const LilvPlugin* phaserPlugin();

using TestSupport::asBool;
using TestSupport::asDouble;
using TestSupport::asFloat;
using TestSupport::asInt;
using TestSupport::asLong;
using TestSupport::asString;
using TestSupport::asVector;
using TestSupport::AtomValue;
using TestSupport::Property;

// A time:Position report in the types Ardour sends: speed, tempo and beat
// as floats and doubles.
std::vector<Property> position(double speed, double beatsPerMinute, double beat);

// Ports by symbol; a plug-in instance whose audio buffers, control values and
// event buffer the rig owns.
class PluginRig {
public:
    PluginRig(const LilvPlugin& plugin, double sampleRate, uint32_t maxBlockLength);

    uint32_t portIndex(const char* symbol) const;
    void setControl(const char* symbol, float value);
    float* audio(const char* symbol);
    // Connects an audio port to a buffer of the caller's instead of the rig's.
    void connectAudio(const char* symbol, float* buffer);

    // Events for the next run: any object, a time:Position, any atom.
    void sendObject(uint32_t frame, const char* objectType, const std::vector<Property>& body);
    void sendPosition(uint32_t frame, const std::vector<Property>& body);
    void sendAtom(uint32_t frame, const AtomValue& value);

    void activate() { fInstance->activate(); }
    // Hands the forged events over (in a buffer just as long as they are) and
    // runs; the events are then cleared.
    void run(uint32_t frames);
    // run without the hand-over, for allocation counts: the events forged
    // since the last run stay in place until then.
    void prepareEvents();
    void runPrepared(uint32_t frames);

    LV2_URID map(const char* uri);

private:
    std::unique_ptr<OrvelHost::Instance> fInstance;
    std::map<std::string, uint32_t> fPorts;
    std::vector<std::vector<float>> fBuffers; // per port index
    std::vector<float> fControls;             // per port index
    uint32_t fEventPort = UINT32_MAX;
    TestSupport::AtomEvents fForged;  // where the forge writes
    std::vector<uint64_t> fPortAtoms; // what the plug-in reads
};

// The LFO phase plug-in's symbols.
constexpr const char* kAudioIn = "lv2_audio_in_1";
constexpr const char* kAudioOut = "lv2_audio_out_1";
constexpr const char* kPhaseOut = "lv2_audio_out_2";
constexpr const char* kEventsIn = "lv2_events_in";

} // namespace LfoPhaseTest
