// SPDX-License-Identifier: BSL-1.0
// The LFO phase fed to the plug-in's second audio input, per channel.
#pragma once

#include "AudioFiles.hpp"
#include "LfoPhaseMath.hpp"
#include "RenderSettings.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvelRender {

class LfoSource {
public:
    // Opens and checks the LFO file when the settings name one; source is
    // what the LFO has to accompany (for the rate and length checks). A
    // generated ramp (at --lfo-rate, or --bpm over --beats) faster than half
    // the source's rate is a UsageError.
    LfoSource(const RenderSettings& settings, const AudioSource& source,
              const std::string& sourceName);

    // Writes the next frames of channel k's phase into phases[k].
    void next(uint32_t frames, const std::vector<float*>& phases);

    // Whether the phase is read from the file path names.
    bool isFile(const std::string& path) const { return fFile && fFile->isFile(path); }

private:
    void readFileBlock(uint32_t frames);
    // Frame n of the block for a channel shifted by shift cycles.
    float phaseAt(uint32_t n, double shift) const;

    double fRate;
    double fStart;
    double fOffset;
    double fSampleRate;
    uint64_t fPosition = 0;
    // With --bpm: the song position in beats, counted from the first frame,
    // with the arithmetic of the LFO phase plug-in's synced mode.
    bool fTempoLocked;
    double fBeatsPerCycle;
    OrvelLfoPhase::Ramp fBeats;
    std::unique_ptr<AudioFileReader> fFile;
    std::vector<float> fInterleaved;
    std::vector<float> fFilePhase;
};

} // namespace OrvelRender
