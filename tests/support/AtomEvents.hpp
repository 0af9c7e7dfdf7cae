// SPDX-License-Identifier: BSL-1.0
// A host's event sequence for one block, forged with the LV2 atom forge as
// hosts forge it: objects of typed properties (time:Position reports above
// all) and single atoms, each at its frame.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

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

// The sequence lives in a buffer of its own that never moves, so that what
// the add functions return can be spoiled before a run.
class AtomEvents {
public:
    explicit AtomEvents(LV2_URID_Map* map, size_t capacityBytes = 1 << 16);
    AtomEvents(const AtomEvents&) = delete;
    AtomEvents& operator=(const AtomEvents&) = delete;

    LV2_Atom_Object* addObject(int64_t frame, const char* objectType,
                               const std::vector<Property>& body);
    LV2_Atom_Object* addPosition(int64_t frame, const std::vector<Property>& body);
    void addAtom(int64_t frame, const AtomValue& value);
    // Any other atom: the forge, after the event's frame time.
    LV2_Atom_Forge& beginEvent(int64_t frame);

    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*>(fBuffer.data()); }
    // The sequence's size with its header, as a host hands it over.
    size_t sizeBytes() { return sizeof(LV2_Atom) + sequence()->atom.size; }
    // Starts a new, empty sequence.
    void clear();

    LV2_URID map(const char* uri) { return fMap->map(fMap->handle, uri); }

private:
    void forgeValue(const AtomValue& value);

    LV2_URID_Map* fMap;
    std::vector<uint64_t> fBuffer;
    LV2_Atom_Forge fForge;
    LV2_Atom_Forge_Frame fSequence;
};

} // namespace TestSupport
