// SPDX-License-Identifier: BSL-1.0
// What one render is asked to do: files, plug-in, preset, controls and LFO.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvelRender {

// Orvel phaser Ext, fed the renderer's LFO phase, or Orvel phaser, its LFO
// built in.
enum class PluginChoice { kPhaserExt, kPhaser };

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
    PluginChoice plugin = PluginChoice::kPhaserExt;
    std::string bundle; // empty: search the LV2 path
    std::string preset; // a factory preset's label; empty: none
    std::vector<ControlSetting> controls;
    std::optional<double> lfoRate;
    std::optional<double> lfoPhase;
    std::optional<double> bpm;   // set: the tempo-locked ramp instead of --lfo-rate's
    std::optional<double> beats; // beats per LFO cycle with bpm
    std::string lfoFile;
    std::optional<double> phaseOffset;
    uint32_t blockLength = kDefaultBlockLength;
    bool quiet = false;

    double effectiveLfoRate() const { return lfoRate.value_or(kDefaultLfoRate); }
    double effectiveLfoPhase() const { return lfoPhase.value_or(0.0); }
    double effectiveBeats() const { return beats.value_or(kDefaultBeatsPerCycle); }
};

} // namespace OrvelRender
