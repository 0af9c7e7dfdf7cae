// SPDX-License-Identifier: BSL-1.0
// What a host hands a plug-in's atom event input for one run: a sequence of
// events stamped in frames, here the transport's time:Position reports.
#pragma once

#include "Lv2Host.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/atom/forge.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <vector>

namespace OrvelHost {

// Where the host's transport is, as a time:Position report gives it, each
// value in the atom type it is sent as.
struct TransportPosition {
    int64_t frame = 0; // the transport's frame
    float speed = 1.0f;
    double beatsPerMinute = 120.0;
    double beat = 0.0; // the song position in beats
    int64_t bar = 0;
    float barBeat = 0.0f;
    float beatsPerBar = 4.0f;
    int32_t beatUnit = 4;
};

// The sequence lives in a buffer that never moves: connect data() once, add
// the events for the next run before it, and clear after it.
class EventInput {
public:
    explicit EventInput(UridMap& urids);
    EventInput(const EventInput&) = delete;
    EventInput& operator=(const EventInput&) = delete;

    // A report at this frame of the next run.
    void addPosition(uint32_t frame, const TransportPosition& position);
    // No events any more: what a run without news from the transport gets.
    void clear();

    void* data() { return fBuffer.data(); }

private:
    std::vector<uint64_t> fBuffer; // 8-byte aligned, as atoms are
    LV2_Atom_Forge fForge;
    LV2_Atom_Forge_Frame fSequence;
    UridMap& fUrids;
};

} // namespace OrvelHost
