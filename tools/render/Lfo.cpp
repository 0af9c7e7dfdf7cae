// SPDX-License-Identifier: BSL-1.0
#include "Lfo.hpp"

#include "RenderError.hpp"

#include <cmath>

namespace OrvelRender {

namespace {

float wrapPhase(double phase) {
    return static_cast<float>(phase - std::floor(phase));
}

// Phase of the generated ramp at frame n: the fractional part of
// start + rate * n / sampleRate, computed in double precision from the frame
// index so that long renders do not drift.
float rampPhase(double start, double rate, double sampleRate, uint64_t frame) {
    return wrapPhase(start + rate * static_cast<double>(frame) / sampleRate);
}

// Above half the sample rate the ramp's frames alias: the sweep would run
// slower, or backwards, instead of faster.
void checkRate(const RenderSettings& settings, int sampleRate, const std::string& sourceName) {
    const double highest = sampleRate / 2.0;
    const std::string range =
        "0 to " + numberText(highest) + " Hz (half the sample rate of " + sourceName + ")";
    if (!settings.bpm && settings.effectiveLfoRate() > highest) {
        throw UsageError("--lfo-rate expects a frequency from " + range + ", got " +
                         numberText(settings.effectiveLfoRate()));
    }
    const double tempoRate = settings.bpm.value_or(0.0) / 60.0 / settings.effectiveBeats();
    if (tempoRate > highest) {
        throw UsageError("--bpm and --beats make a ramp of " + numberText(tempoRate) +
                         " Hz; the range is " + range);
    }
}

} // namespace

LfoSource::LfoSource(const RenderSettings& settings, const AudioSource& source,
                     const std::string& sourceName)
    : fRate(settings.effectiveLfoRate()), fStart(settings.effectiveLfoPhase()),
      fOffset(settings.phaseOffset.value_or(0.0)), fSampleRate(source.sampleRate()),
      fTempoLocked(settings.bpm.has_value()), fBeatsPerCycle(settings.effectiveBeats()) {
    if (settings.lfoFile.empty()) {
        checkRate(settings, source.sampleRate(), sourceName);
        // The transport plays from beat 0 at the first frame at speed 1.
        fBeats.restart(0.0,
                       OrvelLfoPhase::beatsPerFrame(settings.bpm.value_or(0.0), 1.0, fSampleRate));
        return;
    }
    const std::string& path = settings.lfoFile;
    fFile = std::make_unique<AudioFileReader>(path, "LFO file");
    if (fFile->sampleRate() != source.sampleRate()) {
        throw RenderError("LFO file '" + path + "' runs at " + std::to_string(fFile->sampleRate()) +
                          " Hz, " + sourceName + " at " + std::to_string(source.sampleRate()) +
                          " Hz");
    }
    if (fFile->frames() < source.frames()) {
        throw RenderError("LFO file '" + path + "' holds " + std::to_string(fFile->frames()) +
                          " frames, " + sourceName + " needs " + std::to_string(source.frames()));
    }
}

void LfoSource::next(uint32_t frames, const std::vector<float*>& phases) {
    if (fFile) {
        readFileBlock(frames);
    }
    for (size_t k = 0; k < phases.size(); ++k) {
        const double shift = static_cast<double>(k) * fOffset;
        float* out = phases[k];
        for (uint32_t n = 0; n < frames; ++n) {
            out[n] = phaseAt(n, shift);
        }
    }
    fPosition += frames;
    fBeats.advance(frames);
}

float LfoSource::phaseAt(uint32_t n, double shift) const {
    if (fFile) {
        return shift > 0 ? wrapPhase(fFilePhase[n] + shift) : fFilePhase[n];
    }
    if (fTempoLocked) {
        return OrvelLfoPhase::syncedPhase(fBeats.valueAt(n), fBeatsPerCycle, fStart + shift);
    }
    return rampPhase(fStart + shift, fRate, fSampleRate, fPosition + n);
}

void LfoSource::readFileBlock(uint32_t frames) {
    const uint32_t channels = fFile->channels();
    fInterleaved.resize(static_cast<size_t>(frames) * channels);
    fFilePhase.assign(frames, 0.0f);
    // The file holds at least as many frames as the source, and the reader
    // throws when it delivers fewer than it declares.
    fFile->read(fInterleaved.data(), frames);
    for (uint32_t n = 0; n < frames; ++n) {
        fFilePhase[n] = fInterleaved[static_cast<size_t>(n) * channels];
    }
}

} // namespace OrvelRender
