// SPDX-License-Identifier: BSL-1.0
// The host's transport as a plug-in reads it in run.
#pragma once

#include <cstdint>

namespace PlugKit {

// One position report of the host, as of the first frame of the run call in
// which updated is true. Each report replaces the whole record: a field the
// host left out, or sent as a type or value that cannot be used (a text, a
// NaN or infinite number), is not valid. The framework does not advance the
// record between reports.
struct TimePosition {
    int64_t frame = 0;        // the transport's frame
    int64_t bar = 0;          // the bar, from 0
    double beat = 0.0;        // the song position in beats
    double barBeat = 0.0;     // beats since the start of the bar
    double beatsPerBar = 0.0; // the time signature's numerator
    int32_t beatUnit = 0;     // its denominator
    double beatsPerMinute = 0.0;
    double speed = 0.0; // 1 plays forward in real time, 0 stands still

    struct Valid {
        bool frame = false;
        bool bar = false;
        bool beat = false;
        bool barBeat = false;
        bool beatsPerBar = false;
        bool beatUnit = false;
        bool beatsPerMinute = false;
        bool speed = false;
    } valid;

    // True in the one run call that starts where a new report took effect.
    bool updated = false;

    // Whether the transport rolls: the report carries a speed, and it is not 0.
    bool playing() const noexcept { return valid.speed && speed != 0.0; }
};

// The position reports of one run call, for a plug-in that takes the host's
// blocks whole (PluginInfo::wholeBlocks): each with the frame of the call at
// which it takes effect, in frame order. Of several reports at one frame only
// the last is given, and a report at the block's end takes effect at the
// first frame of the next call, exactly as a plug-in whose blocks are split at
// the reports sees them. Reports that run leaves unread are dropped. Audio
// class; real-time safe.
class TimePositionReports {
public:
    // The next report and its frame; false when the call has none left.
    virtual bool next(uint32_t& frame, TimePosition& position) noexcept = 0;

protected:
    ~TimePositionReports() = default;
};

} // namespace PlugKit
