// SPDX-License-Identifier: BSL-1.0
#include "Lfo.hpp"

#include "RenderError.hpp"

#include <cmath>

namespace OrvelRender {

namespace {

float wrapPhase(double phase) {
    return static_cast<float>(phase - std::floor(phase));
}

} // namespace

float rampPhase(double start, double rate, double sampleRate, uint64_t frame) {
    return wrapPhase(start + rate * static_cast<double>(frame) / sampleRate);
}

LfoSource::LfoSource(const RenderSettings& settings, const AudioSource& source,
                     const std::string& sourceName)
    : fRate(settings.effectiveLfoRate()), fStart(settings.effectiveLfoPhase()),
      fOffset(settings.phaseOffset), fSampleRate(source.sampleRate()) {
    if (settings.lfoFile.empty()) {
        return;
    }
    const std::string& path = settings.lfoFile;
    fPath = path;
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
            out[n] = !fFile      ? rampPhase(fStart + shift, fRate, fSampleRate, fPosition + n)
                     : shift > 0 ? wrapPhase(fFilePhase[n] + shift)
                                 : fFilePhase[n];
        }
    }
    fPosition += frames;
}

void LfoSource::readFileBlock(uint32_t frames) {
    const uint32_t channels = fFile->channels();
    fInterleaved.resize(static_cast<size_t>(frames) * channels);
    fFilePhase.assign(frames, 0.0f);
    const uint32_t got = fFile->read(fInterleaved.data(), frames);
    if (got < frames) {
        throw RenderError("LFO file '" + fPath + "' ended early");
    }
    for (uint32_t n = 0; n < got; ++n) {
        fFilePhase[n] = fInterleaved[static_cast<size_t>(n) * channels];
    }
}

} // namespace OrvelRender
