// SPDX-License-Identifier: BSL-1.0
// The project's plug-ins as a host runs them: lilv finds the build tree's
// bundles, an instance gets the usual features (or fewer, as some hosts give),
// and each block's transport reports are forged into the event port with the
// LV2 atom forge.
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

namespace TestSupport {

// Every bundle of the build tree, and nothing installed.
OrvelHost::World& buildTreeWorld();
// The plug-ins by URI; null when lilv does not find them.
const LilvPlugin* lfoPhasePlugin();
const LilvPlugin* phaserPlugin();
const LilvPlugin* phaserLfoPlugin(); // "Orvel phaser", the mono edition
const LilvPlugin* phaserLfoStereoPlugin();

// A time:Position report in the types Ardour sends: speed, tempo and beat
// as floats and doubles.
std::vector<Property> position(double speed, double beatsPerMinute, double beat);

// Ports by symbol; a plug-in instance whose audio buffers, control values and
// event buffer the rig owns.
class PluginRig {
public:
    PluginRig(const LilvPlugin& plugin, double sampleRate, uint32_t maxBlockLength,
              OrvelHost::Features features = OrvelHost::Features::kUsual);

    uint32_t portIndex(const char* symbol) const;
    void setControl(const char* symbol, float value);
    float* audio(const char* symbol);
    // Connects an audio port to a buffer of the caller's instead of the rig's.
    void connectAudio(const char* symbol, float* buffer);

    // Events for the next run: any object, a time:Position.
    void sendObject(uint32_t frame, const char* objectType, const std::vector<Property>& body);
    void sendPosition(uint32_t frame, const std::vector<Property>& body);

    void activate() { fInstance->activate(); }
    // Leaves the event port unconnected from now on, as a host without a
    // transport may; events sent are dropped.
    void disconnectEvents();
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
    bool fEventsConnected = true;
    TestSupport::AtomEvents fForged;  // where the forge writes
    std::vector<uint64_t> fPortAtoms; // what the plug-in reads
};

} // namespace TestSupport
