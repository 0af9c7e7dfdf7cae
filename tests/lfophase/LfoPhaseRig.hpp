// SPDX-License-Identifier: BSL-1.0
// The LFO phase plug-in as a host runs it: lilv finds the build tree's
// bundles, an instance gets the usual features, and each block's transport
// reports are forged into the event port with the LV2 atom forge.
#pragma once

#include "Lv2Host.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/atom/forge.h>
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

// One value of an atom property, in the atom type a host chose for it.
struct AtomValue {
    enum class Type { Int, Long, Float, Double, Bool, String, Vector };
    Type type;
    double number = 0.0;
    std::string text;
};

AtomValue asInt(int32_t value);
AtomValue asLong(int64_t value);
AtomValue asFloat(float value);
AtomValue asDouble(double value);
AtomValue asBool(bool value);
AtomValue asString(const std::string& text);
AtomValue asVector(); // a vector of two floats: no number

struct Property {
    const char* key; // a URI, e.g. LV2_TIME__beat
    AtomValue value;
};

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
    void startForging();
    void forgeValue(const AtomValue& value);
    void beginEvent(uint32_t frame);

    std::unique_ptr<OrvelHost::Instance> fInstance;
    std::map<std::string, uint32_t> fPorts;
    std::vector<std::vector<float>> fBuffers; // per port index
    std::vector<float> fControls;             // per port index
    uint32_t fEventPort = UINT32_MAX;
    std::vector<uint64_t> fForged;    // where the forge writes
    std::vector<uint64_t> fPortAtoms; // what the plug-in reads
    LV2_Atom_Forge fForge;
    LV2_Atom_Forge_Frame fSequence;
};

// The LFO phase plug-in's symbols.
constexpr const char* kAudioIn = "lv2_audio_in_1";
constexpr const char* kAudioOut = "lv2_audio_out_1";
constexpr const char* kPhaseOut = "lv2_audio_out_2";
constexpr const char* kEventsIn = "lv2_events_in";

} // namespace LfoPhaseTest
