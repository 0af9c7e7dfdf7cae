// SPDX-License-Identifier: BSL-1.0
// What one render is asked to do: files, plug-in, controls and LFO.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvelRender {

struct ControlSetting {
    std::string symbol;
    float value = 0.0f;
};

constexpr double kDefaultLfoRate = 0.5;
constexpr double kDefaultBeatsPerCycle = 4.0; // one bar of 4/4
constexpr uint32_t kDefaultBlockLength = 512;
constexpr uint32_t kMaxBlockLength = 65536;

struct RenderSettings {
    std::string input; // empty with --demo
    std::string output;
    bool demo = false;
    std::string bundle; // empty: search the LV2 path
    std::vector<ControlSetting> controls;
    std::optional<double> lfoRate;
    std::optional<double> lfoPhase;
    std::optional<double> bpm;   // set: the tempo-locked ramp instead of --lfo-rate's
    std::optional<double> beats; // beats per LFO cycle with bpm
    std::string lfoFile;
    double phaseOffset = 0.0;
    uint32_t blockLength = kDefaultBlockLength;
    bool quiet = false;

    double effectiveLfoRate() const { return lfoRate.value_or(kDefaultLfoRate); }
    double effectiveLfoPhase() const { return lfoPhase.value_or(0.0); }
    double effectiveBeats() const { return beats.value_or(kDefaultBeatsPerCycle); }
};

} // namespace OrvelRender
