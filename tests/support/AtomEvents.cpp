// SPDX-License-Identifier: BSL-1.0
#include "AtomEvents.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/time/time.h>
#pragma GCC diagnostic pop

namespace TestSupport {

// Forges one LV2 event sequence into a buffer of 64-bit words. The constructor and clear() both
// leave an empty sequence whose frame stays open, so that each later write through the forge also
// grows the size in the sequence's header. An event is a frame time from beginEvent followed by
// its body, and forgeValue turns an AtomValue into the atom of its type. The forge only appends:
// events stand in the order of the calls and are not sorted by frame.
AtomValue asInt(int32_t value) {
    return {AtomValue::Type::Int, static_cast<double>(value), {}};
}

AtomValue asLong(int64_t value) {
    // A double holds each integer exactly only up to 2^53 in magnitude; larger values may come
    // back rounded from forgeValue.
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

AtomValue asVector() {
    return {AtomValue::Type::Vector, 0.0, {}};
}

// The capacity is rounded up to whole words: 10 bytes give (10 + 7) / 8 = 2 words, 16 bytes.
AtomEvents::AtomEvents(LV2_URID_Map* map, size_t capacityBytes)
    : fMap(map), fBuffer((capacityBytes + sizeof(uint64_t) - 1) / sizeof(uint64_t)) {
    lv2_atom_forge_init(&fForge, map);
    clear();
}

void AtomEvents::clear() {
    // Setting the buffer also resets the forge's offset and its stack of open frames, so the new
    // head lands at the start of the buffer.
    lv2_atom_forge_set_buffer(&fForge, reinterpret_cast<uint8_t*>(fBuffer.data()),
                              fBuffer.size() * sizeof(uint64_t));
    lv2_atom_forge_sequence_head(&fForge, &fSequence, 0);
}

LV2_Atom_Forge& AtomEvents::beginEvent(int64_t frame) {
    lv2_atom_forge_frame_time(&fForge, frame);
    return fForge;
}

LV2_Atom_Object* AtomEvents::addObject(int64_t frame, const char* objectType,
                                       const std::vector<Property>& body) {
    beginEvent(frame);
    LV2_Atom_Forge_Frame object;
    const LV2_Atom_Forge_Ref ref = lv2_atom_forge_object(&fForge, &object, 0, map(objectType));
    for (const Property& property : body) {
        lv2_atom_forge_key(&fForge, map(property.key));
        forgeValue(property.value);
    }
    lv2_atom_forge_pop(&fForge, &object);
    return reinterpret_cast<LV2_Atom_Object*>(lv2_atom_forge_deref(&fForge, ref));
}

LV2_Atom_Object* AtomEvents::addPosition(int64_t frame, const std::vector<Property>& body) {
    return addObject(frame, LV2_TIME__Position, body);
}

void AtomEvents::addAtom(int64_t frame, const AtomValue& value) {
    beginEvent(frame);
    forgeValue(value);
}

void AtomEvents::forgeValue(const AtomValue& value) {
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
        // The length leaves out the terminating null, which the forge adds itself.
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

} // namespace TestSupport
