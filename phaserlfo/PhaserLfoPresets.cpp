// SPDX-License-Identifier: BSL-1.0
#include "PhaserLfoPresets.hpp"

#include "PhaserLfoParameters.hpp"

#include <array>
#include <cstddef>
#include <iterator>

namespace PhaserLfoPresets {

namespace {

using namespace PhaserLfoParameters;

// Filled by position in kSounds, so the order of the fields is part of the table's meaning:
// numbers swapped between two neighbouring float fields would still compile.
struct Sound {
    const char* label;
    const char* name;
    bool stereoOnly; // a sound made by the two sides alone
    float color;
    float depth; // %
    float cut;   // Hz
    float mix;   // %
    float rate;  // Hz, when not synced
    float sync;
    float beats;
    float offset;      // °
    float stereoPhase; // °, the stereo edition's
};

// The order here is the order of the presets in both editions; the mono list just skips the rows
// marked stereoOnly.
constexpr Sound kSounds[] = {
    {"Slow swirl", "slow-swirl", false, 1, 60, 300, 50, 0.2f, 0, 8, 0, 90},
    {"Jet", "jet", false, 1, 95, 150, 50, 0.12f, 0, 16, 0, 45},
    {"Deep resonant", "deep-resonant", false, 1, 99, 80, 60, 0.3f, 0, 8, 0, 90},
    {"Subtle", "subtle", false, 1, 30, 800, 30, 0.4f, 0, 4, 0, 60},
    {"Bar-synced sweep", "bar-synced", false, 1, 75, 500, 50, 0.5f, 1, 4, 0, 90},
    {"Quarter-note pulse", "quarter-note-pulse", false, 1, 70, 600, 50, 2, 1, 1, 0, 180},
    {"Bright, colour off", "bright-colour-off", false, 0, 80, 1000, 50, 0.6f, 0, 4, 0, 120},
    {"Two-bar drift", "two-bar-drift", false, 1, 50, 400, 40, 0.25f, 1, 8, 0, 90},
    {"Fast shimmer", "fast-shimmer", false, 0, 40, 2000, 45, 5, 0, 0.5f, 0, 90},
    {"Wide stereo", "wide-stereo", true, 1, 70, 400, 55, 0.3f, 0, 4, 0, 180},
};

using Values = std::array<float, StereoCount>;

// In parameter order; the bypass's value is never written.
constexpr Values valuesOf(const Sound& sound) {
    // The braces zero every slot, so one that gets no assignment below reads 0, and the function
    // can run at compile time.
    Values values{};
    values[Color] = sound.color;
    values[FeedbackDepth] = sound.depth;
    values[FeedbackHpfCutoff] = sound.cut;
    values[Mix] = sound.mix;
    values[Rate] = sound.rate;
    values[Sync] = sound.sync;
    values[Beats] = sound.beats;
    values[Offset] = sound.offset;
    values[StereoPhase] = sound.stereoPhase;
    return values;
}

constexpr size_t kSoundCount = std::size(kSounds);

// Kept at namespace scope because the preset entries hold pointers into these rows; row i belongs
// to kSounds[i].
constexpr std::array<Values, kSoundCount> kValues = [] {
    std::array<Values, kSoundCount> values{};
    for (size_t i = 0; i < kSoundCount; ++i)
        values[i] = valuesOf(kSounds[i]);
    return values;
}();

// The condition binds as (stereo || !stereoOnly) ? 1 : 0. With one stereo-only row among ten, this
// gives 9 for mono and 10 for stereo.
constexpr size_t countFor(bool stereo) {
    size_t count = 0;
    for (const Sound& sound : kSounds)
        count += stereo || !sound.stereoOnly ? 1 : 0;
    return count;
}

// kCount must come from countFor with the same flag, as both apply the same test: a smaller count
// would index past the array, a larger one leave empty entries at the end.
template <size_t kCount>
constexpr std::array<PlugKit::PluginPreset, kCount> presetsFor(bool stereo) {
    std::array<PlugKit::PluginPreset, kCount> presets{};
    // Runs apart from i, so a skipped sound leaves no gap.
    size_t next = 0;
    for (size_t i = 0; i < kSoundCount; ++i)
        if (stereo || !kSounds[i].stereoOnly)
            presets[next++] = {kSounds[i].label, kSounds[i].name, kValues[i].data()};
    return presets;
}

constexpr auto kMonoEntries = presetsFor<countFor(false)>(false);
constexpr auto kStereoEntries = presetsFor<countFor(true)>(true);

} // namespace

// Mono entries also point to rows of StereoCount values, the stereo phase included.
const PlugKit::PluginPresets kMono = {kMonoEntries.data(),
                                      static_cast<uint32_t>(kMonoEntries.size())};
const PlugKit::PluginPresets kStereo = {kStereoEntries.data(),
                                        static_cast<uint32_t>(kStereoEntries.size())};

} // namespace PhaserLfoPresets
