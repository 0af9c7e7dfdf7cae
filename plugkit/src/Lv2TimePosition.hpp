// SPDX-License-Identifier: BSL-1.0
// Reads the host's time:Position reports out of an LV2 atom sequence, without
// trusting a single size in it: every event and property is checked against
// the room its container declares, and anything that does not fit, has an
// unknown key or a type that is not a number is skipped.
#pragma once

#include "TimePosition.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#include <cstdint>

namespace PlugKit {

struct Lv2TimeUrids {
    LV2_URID atomBlank = 0;
    LV2_URID atomObject = 0;
    LV2_URID atomSequence = 0;
    LV2_URID atomFrameTime = 0;
    LV2_URID atomInt = 0;
    LV2_URID atomLong = 0;
    LV2_URID atomFloat = 0;
    LV2_URID atomDouble = 0;
    LV2_URID timePosition = 0;
    LV2_URID timeFrame = 0;
    LV2_URID timeSpeed = 0;
    LV2_URID timeBar = 0;
    LV2_URID timeBeat = 0;
    LV2_URID timeBarBeat = 0;
    LV2_URID timeBeatsPerBar = 0;
    LV2_URID timeBeatUnit = 0;
    LV2_URID timeBeatsPerMinute = 0;
};

// Instantiation class: maps every URI the reader compares with.
Lv2TimeUrids mapTimeUrids(const LV2_URID_Map& map) noexcept;

// One pass over the events of one block. Audio class; real-time safe.
class Lv2TimePositionReader {
public:
    // A null sequence, another atom type or an unmapped table gives no reports.
    Lv2TimePositionReader(const Lv2TimeUrids& urids, const LV2_Atom_Sequence* sequence) noexcept;

    // The next time:Position report and the frame the host stamped it with (0
    // when the sequence is not stamped in frames); false when none is left.
    bool next(int64_t& frame, TimePosition& position) noexcept;

private:
    bool readPosition(const uint8_t* body, uint32_t size, TimePosition& position) const noexcept;
    void readProperty(uint32_t key, const LV2_Atom& value, const uint8_t* body,
                      TimePosition& position) const noexcept;

    const Lv2TimeUrids& fUrids;
    const uint8_t* fNext = nullptr;
    const uint8_t* fEnd = nullptr;
    bool fStampedInFrames = false;
};

} // namespace PlugKit
