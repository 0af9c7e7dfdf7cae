// SPDX-License-Identifier: BSL-1.0
#include "Lv2TimePosition.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/time/time.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstring>
#include <limits>

namespace PlugKit {
namespace {

// A number property as the host sent it: integer types keep every bit of a
// 64-bit frame count, real types their fraction.
struct Number {
    bool isInteger;
    int64_t integer;
    double real;
};

template <typename Value>
Value load(const uint8_t* data) noexcept {
    Value value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

bool readNumber(const Lv2TimeUrids& urids, const LV2_Atom& atom, const uint8_t* body,
                Number& number) noexcept {
    if (atom.type == urids.atomInt && atom.size >= sizeof(int32_t)) {
        number = {true, load<int32_t>(body), 0.0};
    } else if (atom.type == urids.atomLong && atom.size >= sizeof(int64_t)) {
        number = {true, load<int64_t>(body), 0.0};
    } else if (atom.type == urids.atomFloat && atom.size >= sizeof(float)) {
        number = {false, 0, static_cast<double>(load<float>(body))};
    } else if (atom.type == urids.atomDouble && atom.size >= sizeof(double)) {
        number = {false, 0, load<double>(body)};
    } else {
        return false;
    }
    return true;
}

// The number as a real field's value. NaN and infinities say nothing about a
// position or a tempo.
bool convert(const Number& number, double& real) noexcept {
    real = number.isInteger ? static_cast<double>(number.integer) : number.real;
    return std::isfinite(real);
}

// The number as an integer field's value. Real values count from the start of
// their unit (bar 2.5 lies in bar 2); values beyond the field's range, whose
// conversion would be undefined, are not used.
template <typename Integer>
bool convert(const Number& number, Integer& integer) noexcept {
    constexpr Integer kMin = std::numeric_limits<Integer>::min();
    constexpr Integer kMax = std::numeric_limits<Integer>::max();
    if (number.isInteger) {
        if (number.integer < kMin || number.integer > kMax)
            return false;
        integer = static_cast<Integer>(number.integer);
        return true;
    }
    // -2^63 and 2^63 (or the 32-bit bounds) are exact in double precision.
    const double floored = std::floor(number.real);
    if (!(floored >= static_cast<double>(kMin) && floored < -static_cast<double>(kMin)))
        return false;
    integer = static_cast<Integer>(floored);
    return true;
}

// Which property fills which field of the record.
template <typename Value>
struct Field {
    LV2_URID Lv2TimeUrids::*key;
    Value TimePosition::*value;
    bool TimePosition::Valid::*valid;
};

constexpr Field<double> kRealFields[] = {
    {&Lv2TimeUrids::timeBeat, &TimePosition::beat, &TimePosition::Valid::beat},
    {&Lv2TimeUrids::timeBarBeat, &TimePosition::barBeat, &TimePosition::Valid::barBeat},
    {&Lv2TimeUrids::timeBeatsPerBar, &TimePosition::beatsPerBar, &TimePosition::Valid::beatsPerBar},
    {&Lv2TimeUrids::timeBeatsPerMinute, &TimePosition::beatsPerMinute,
     &TimePosition::Valid::beatsPerMinute},
    {&Lv2TimeUrids::timeSpeed, &TimePosition::speed, &TimePosition::Valid::speed},
};

constexpr Field<int64_t> kLongFields[] = {
    {&Lv2TimeUrids::timeFrame, &TimePosition::frame, &TimePosition::Valid::frame},
    {&Lv2TimeUrids::timeBar, &TimePosition::bar, &TimePosition::Valid::bar},
};

constexpr Field<int32_t> kIntFields[] = {
    {&Lv2TimeUrids::timeBeatUnit, &TimePosition::beatUnit, &TimePosition::Valid::beatUnit},
};

// A value that does not convert leaves the field as an earlier property of
// the same key set it.
template <typename Value, size_t Count>
void store(const Field<Value> (&fields)[Count], const Lv2TimeUrids& urids, uint32_t key,
           const Number& number, TimePosition& position) noexcept {
    for (const Field<Value>& field : fields) {
        Value value;
        if (key == urids.*field.key && convert(number, value)) {
            position.*field.value = value;
            position.valid.*field.valid = true;
        }
    }
}

// Atom bodies and events start on 8-byte boundaries.
constexpr uint64_t padded(uint64_t size) noexcept {
    return (size + 7u) & ~uint64_t{7u};
}

// Room left between two pointers of one buffer.
uint64_t room(const uint8_t* from, const uint8_t* end) noexcept {
    return static_cast<uint64_t>(end - from);
}

// The object header: its id and its type, here time:Position.
struct ObjectHead {
    uint32_t id;
    uint32_t otype;
};

// A property header: key, context, then the value atom.
struct PropertyHead {
    uint32_t key;
    uint32_t context;
    LV2_Atom value;
};

} // namespace

Lv2TimeUrids mapTimeUrids(const LV2_URID_Map& map) noexcept {
    const auto id = [&map](const char* uri) { return map.map(map.handle, uri); };
    Lv2TimeUrids urids;
    urids.atomBlank = id(LV2_ATOM__Blank);
    urids.atomObject = id(LV2_ATOM__Object);
    urids.atomSequence = id(LV2_ATOM__Sequence);
    urids.atomFrameTime = id(LV2_ATOM__frameTime);
    urids.atomInt = id(LV2_ATOM__Int);
    urids.atomLong = id(LV2_ATOM__Long);
    urids.atomFloat = id(LV2_ATOM__Float);
    urids.atomDouble = id(LV2_ATOM__Double);
    urids.timePosition = id(LV2_TIME__Position);
    urids.timeFrame = id(LV2_TIME__frame);
    urids.timeSpeed = id(LV2_TIME__speed);
    urids.timeBar = id(LV2_TIME__bar);
    urids.timeBeat = id(LV2_TIME__beat);
    urids.timeBarBeat = id(LV2_TIME__barBeat);
    urids.timeBeatsPerBar = id(LV2_TIME__beatsPerBar);
    urids.timeBeatUnit = id(LV2_TIME__beatUnit);
    urids.timeBeatsPerMinute = id(LV2_TIME__beatsPerMinute);
    return urids;
}

Lv2TimePositionReader::Lv2TimePositionReader(const Lv2TimeUrids& urids,
                                             const LV2_Atom_Sequence* sequence) noexcept
    : fUrids(urids) {
    if (sequence == nullptr || urids.atomSequence == 0 || sequence->atom.type != urids.atomSequence)
        return;
    if (sequence->atom.size < sizeof(LV2_Atom_Sequence_Body))
        return;
    const uint8_t* const start = reinterpret_cast<const uint8_t*>(sequence);
    fNext = start + sizeof(LV2_Atom_Sequence);
    fEnd = start + sizeof(LV2_Atom) + sequence->atom.size;
    const uint32_t unit = sequence->body.unit;
    fStampedInFrames = unit == 0 || unit == urids.atomFrameTime;
}

bool Lv2TimePositionReader::next(int64_t& frame, TimePosition& position) noexcept {
    while (fNext != nullptr && room(fNext, fEnd) >= sizeof(LV2_Atom_Event)) {
        const LV2_Atom_Event event = load<LV2_Atom_Event>(fNext);
        const uint8_t* const body = fNext + sizeof(LV2_Atom_Event);
        if (event.body.size > room(body, fEnd)) {
            fNext = nullptr; // the event claims more than the sequence holds
            return false;
        }
        const uint64_t step = padded(sizeof(LV2_Atom_Event) + uint64_t{event.body.size});
        fNext = step < room(fNext, fEnd) ? fNext + step : fEnd;
        const bool isObject =
            event.body.type == fUrids.atomObject || event.body.type == fUrids.atomBlank;
        if (isObject && readPosition(body, event.body.size, position)) {
            frame = fStampedInFrames ? event.time.frames : 0;
            return true;
        }
    }
    return false;
}

bool Lv2TimePositionReader::readPosition(const uint8_t* body, uint32_t size,
                                         TimePosition& position) const noexcept {
    if (size < sizeof(ObjectHead) || load<ObjectHead>(body).otype != fUrids.timePosition)
        return false;
    position = TimePosition();
    const uint8_t* const end = body + size;
    for (const uint8_t* property = body + sizeof(ObjectHead);
         room(property, end) >= sizeof(PropertyHead);) {
        const PropertyHead head = load<PropertyHead>(property);
        const uint8_t* const value = property + sizeof(PropertyHead);
        if (head.value.size > room(value, end))
            break; // the property claims more than the object holds
        readProperty(head.key, head.value, value, position);
        const uint64_t step = padded(sizeof(PropertyHead) + uint64_t{head.value.size});
        if (step >= room(property, end))
            break;
        property += step;
    }
    return true;
}

void Lv2TimePositionReader::readProperty(uint32_t key, const LV2_Atom& value, const uint8_t* body,
                                         TimePosition& position) const noexcept {
    Number number;
    if (!readNumber(fUrids, value, body, number))
        return;
    store(kRealFields, fUrids, key, number, position);
    store(kLongFields, fUrids, key, number, position);
    store(kIntFields, fUrids, key, number, position);
}

} // namespace PlugKit
