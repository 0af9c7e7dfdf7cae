// SPDX-License-Identifier: BSL-1.0
// The time probe's ports and what it writes to them, shared by the probe and
// the tests that drive it.
#pragma once

#include <cstdint>

namespace TimeProbe {

// Audio input 0, audio outputs 1 to 3, the events at 4, then one output
// control port per parameter.
constexpr uint32_t kInputPort = 0;
constexpr uint32_t kFirstOutputPort = 1;
constexpr uint32_t kOutputCount = 3;
constexpr uint32_t kEventPort = 4;
constexpr uint32_t kFirstControlPort = 5;

// The parameters: the valid bits, then the record's fields in its order.
enum Control : uint32_t {
    kValid,
    kPlaying,
    kFrame,
    kBar,
    kBeat,
    kBarBeat,
    kBeatsPerBar,
    kBeatUnit,
    kBeatsPerMinute,
    kSpeed,
    kControlCount
};

// The bit of a field's valid flag in the kValid parameter.
constexpr uint32_t bitOf(Control field) {
    return 1u << (field - kPlaying);
}

// What output 2 holds outside the run call in which a report is new.
constexpr float kNoNewReport = -1.0f;

} // namespace TimeProbe
