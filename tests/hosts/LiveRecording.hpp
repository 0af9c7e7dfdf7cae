// SPDX-License-Identifier: BSL-1.0
// What a host that runs in real time recorded, lined up with the file it
// played. The plug-ins run from their activation, on silence until the audio
// arrives, and the phaser's controls glide from their cleared state for the
// first seconds: its output depends on how long it ran before the audio, a
// span that the recording does not show and that the reference finds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ReadmeTest {

// The first frame that is not 0, or the length when all are.
int64_t firstSoundingFrame(const std::vector<float>& samples);

// The LFO phase of the frames from the audio's arrival, for a phaser that
// ran the given number of frames on silence before it.
using RampAfter = std::function<std::vector<float>(int64_t silentFrames, int64_t frames)>;

// The frames the phaser ran on silence before input reached it: the first
// span 0, step, 2 step, ... up to limit for which the phaser's DSP driven as
// the plug-in drives it (default controls, at sampleRate), activated that
// span before input and fed rampAfter's phases with it, gives heard's first
// frames (heard starting at the arrival). step is the host's cycle, since
// the host starts both at the start of one.
std::optional<int64_t> silentSpanBefore(const std::vector<float>& input,
                                        const std::vector<float>& heard, const RampAfter& rampAfter,
                                        int sampleRate, int64_t step, int64_t limit);

} // namespace ReadmeTest
