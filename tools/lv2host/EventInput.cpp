// SPDX-License-Identifier: BSL-1.0
#include "EventInput.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/time/time.h>
#pragma GCC diagnostic pop

namespace OrvelHost {

namespace {

// Room for a few reports: each takes about 200 bytes.
constexpr size_t kCapacityBytes = 4096;

} // namespace

EventInput::EventInput(UridMap& urids)
    : fBuffer(kCapacityBytes / sizeof(uint64_t)), fForge(), fSequence(), fUrids(urids) {
    lv2_atom_forge_init(&fForge, urids.mapFeature());
    clear();
}

void EventInput::clear() {
    lv2_atom_forge_set_buffer(&fForge, reinterpret_cast<uint8_t*>(fBuffer.data()),
                              fBuffer.size() * sizeof(uint64_t));
    // The sequence stays open: each event added grows its size in place.
    lv2_atom_forge_sequence_head(&fForge, &fSequence, 0);
}

void EventInput::addPosition(uint32_t frame, const TransportPosition& position) {
    // The forge, after a property's key: ready for its value.
    const auto key = [this](const char* uri) {
        lv2_atom_forge_key(&fForge, fUrids.map(uri));
        return &fForge;
    };
    lv2_atom_forge_frame_time(&fForge, frame);
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_object(&fForge, &object, 0, fUrids.map(LV2_TIME__Position));
    lv2_atom_forge_long(key(LV2_TIME__frame), position.frame);
    lv2_atom_forge_float(key(LV2_TIME__speed), position.speed);
    // Doubles, so that the plug-in counts beats at exactly the tempo asked
    // for, and from exactly the beat.
    lv2_atom_forge_double(key(LV2_TIME__beatsPerMinute), position.beatsPerMinute);
    lv2_atom_forge_double(key(LV2_TIME__beat), position.beat);
    lv2_atom_forge_long(key(LV2_TIME__bar), position.bar);
    lv2_atom_forge_float(key(LV2_TIME__barBeat), position.barBeat);
    lv2_atom_forge_float(key(LV2_TIME__beatsPerBar), position.beatsPerBar);
    lv2_atom_forge_int(key(LV2_TIME__beatUnit), position.beatUnit);
    lv2_atom_forge_pop(&fForge, &object);
}

} // namespace OrvelHost
