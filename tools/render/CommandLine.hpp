// SPDX-License-Identifier: BSL-1.0
// What the user asked orvel-phaser-render to do, read from its arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace OrvelRender {

// A mistake in the arguments themselves; the tool exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A problem with the files, the plug-in or the values; exit status 1.
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ControlSetting {
    std::string symbol;
    float value = 0.0f;
};

constexpr double kDefaultLfoRate = 0.5;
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
    std::string lfoFile;
    double phaseOffset = 0.0;
    uint32_t blockLength = kDefaultBlockLength;
    bool quiet = false;

    double effectiveLfoRate() const { return lfoRate.value_or(kDefaultLfoRate); }
    double effectiveLfoPhase() const { return lfoPhase.value_or(0.0); }
};

enum class Command { Render, ListControls, Help, Version };

struct CommandLine {
    Command command = Command::Render;
    RenderSettings settings;
};

// Throws UsageError with a message for the user.
CommandLine parseCommandLine(int argc, const char* const* argv);
std::string helpText();

} // namespace OrvelRender
