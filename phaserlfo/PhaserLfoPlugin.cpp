// SPDX-License-Identifier: BSL-1.0
#include "PhaserLfoPlugin.hpp"

#include "FlushToZero.hpp"
#include "PhaserLfoSettings.hpp"

#include <algorithm>
#include <cstring>

using namespace PhaserLfoParameters;

namespace {

// The generator's phase offset, in cycles, for an offset in degrees: exactly
// the value a host would give the generator's own control for it.
float cyclesOf(double degrees) noexcept {
    // Divided in double and rounded once to float: 90 degrees give 0.25, and 360 give 1.0, which
    // is not wrapped here.
    return static_cast<float>(degrees / 360.0);
}

} // namespace

PhaserLfoPlugin::PhaserLfoPlugin(uint32_t channels)
    : Plugin(channels == 1 ? MonoCount : StereoCount, 0, 0),
      fChannelCount(std::min(channels, kMaxChannels)), fChannels(), fValues(), fCursor(),
      fSpareInput() {
    // Every channel is set up, the second one in the mono edition too, so that applyParameter and
    // applyOffsets can write to both without asking for the channel count.
    for (Channel& channel : fChannels) {
        channel.dsp.init(static_cast<float>(getSampleRate()));
        channel.lfo.setup(getSampleRate());
    }
    // Runs to StereoCount in both editions. The offsets are worked out at Offset, while the stereo
    // phase is still the zero from the initializer list, and again at StereoPhase with its default
    // of 90, which leaves the sides at 0 and 0.25 cycles.
    for (uint32_t index = 0; index < StereoCount; ++index)
        applyParameter(index, range(index).defaultValue);
}

PhaserLfoPlugin::~PhaserLfoPlugin() = default;

const char* PhaserLfoPlugin::getLabel() const {
    return fChannelCount == 1 ? "orvel-phaser" : "orvel-phaser-stereo";
}

const char* PhaserLfoPlugin::getDescription() const {
    return "A classic analog phaser effect with its LFO built in, locked to the host's tempo";
}

const char* PhaserLfoPlugin::getMaker() const {
    return "Nadrel";
}

const char* PhaserLfoPlugin::getHomePage() const {
    return PhaserLfoSettings::kHomePage;
}

const char* PhaserLfoPlugin::getLicense() const {
    return PhaserLfoSettings::kLicenseUri;
}

uint32_t PhaserLfoPlugin::getVersion() const {
    return PlugKit::d_packVersion(PhaserLfoSettings::kVersionMajor,
                                  PhaserLfoSettings::kVersionMinor,
                                  PhaserLfoSettings::kVersionMicro);
}

int64_t PhaserLfoPlugin::getUniqueId() const {
    return PlugKit::d_packId(fChannelCount == 1 ? "ophm" : "ophs");
}

void PhaserLfoPlugin::initAudioPort(bool input, uint32_t index, PlugKit::AudioPort& port) {
    Plugin::initAudioPort(input, index, port);
    // The base class fills in the port first; the mono name then replaces the one it gave, so the
    // order matters.
    if (fChannelCount == 1)
        port.name = input ? "Audio Input" : "Audio Output";
}

void PhaserLfoPlugin::initParameter(uint32_t index, PlugKit::Parameter& parameter) {
    PhaserLfoParameters::initParameter(index, parameter);
}

float PhaserLfoPlugin::getParameterValue(uint32_t index) const {
    // Both channels get the same phaser values, so the first one answers for the pair. The LFO's
    // values come back as they were set, before any limiting.
    if (index < Rate)
        return fChannels[0].dsp.getParameter(index);
    return index < StereoCount ? fValues[index] : 0.0f;
}

void PhaserLfoPlugin::setParameterValue(uint32_t index, float value) {
    if (index < StereoCount)
        applyParameter(index, value);
}

// Each channel's DSP and generator get what a host gives the pair's controls.
void PhaserLfoPlugin::applyParameter(uint32_t index, float value) {
    // Kept unlimited, and stored before applyOffsets reads it below.
    fValues[index] = value;
    for (Channel& channel : fChannels) {
        switch (index) {
        case Rate:
            channel.lfo.setRate(value);
            break;
        case Sync:
            // Exactly 0.5 counts as off.
            channel.lfo.setSync(OrvelLfoPhase::kSyncRange.limited(value) > 0.5f);
            break;
        case Beats:
            channel.lfo.setBeats(value);
            break;
        case Offset:
        // These two combine into one offset per side, set once after the loop. Without their own
        // cases they would fall to the default and reach the phaser with an index beyond its
        // parameters.
        case StereoPhase:
            break;
        default:
            channel.dsp.setParameter(index, value);
        }
    }
    if (index == Offset || index == StereoPhase)
        applyOffsets();
}

// The right side runs the stereo phase ahead of the left; a sum of a whole
// turn or more wraps.
void PhaserLfoPlugin::applyOffsets() {
    const double left = kOffsetRange.limited(fValues[Offset]);
    double right = left + static_cast<double>(kStereoPhaseRange.limited(fValues[StereoPhase]));
    // An offset of 300 and a stereo phase of 90 make 390, so the right side gets 30 degrees. Both
    // terms are limited to 360, so one subtraction is enough to bring the sum to 360 or less.
    if (right >= 360.0)
        right -= 360.0;
    fChannels[0].lfo.setOffset(cyclesOf(left));
    fChannels[1].lfo.setOffset(cyclesOf(right));
}

void PhaserLfoPlugin::activate() {
    for (Channel& channel : fChannels) {
        channel.dsp.clear();
        channel.bypass.reset(channel.dsp);
        channel.lfo.reset();
    }
}

void PhaserLfoPlugin::ReportCursor::start(PlugKit::TimePositionReports& callReports) {
    reports = &callReports;
    // A report read in the last call but lying past its end is dropped, since its frame counted
    // from the start of that call.
    pending = false;
}

// A report at or after end stays pending for a later piece: one at frame 300 gives false for end
// 256 and, without being read again, true for end 512.
bool PhaserLfoPlugin::ReportCursor::pendingBefore(uint32_t end) {
    if (!pending)
        pending = reports->next(frame, position);
    return pending && frame < end;
}

void PhaserLfoPlugin::follow(const PlugKit::TimePosition& position) {
    for (uint32_t c = 0; c < fChannelCount; ++c)
        fChannels[c].lfo.follow(position);
}

// Moves the generators on from frame from to end of the call, each report
// taking effect at its frame: stretch(from, to) moves them over each piece
// between the reports.
template <typename Stretch>
void PhaserLfoPlugin::followReports(uint32_t from, uint32_t end, Stretch stretch) {
    // With a report at frame 20 of 0 to 64, this runs stretch(0, 20), follow, stretch(20, 64). A
    // report at from itself gives an empty stretch, so stretch must accept from equal to to. The
    // frames must not run backwards, as the lengths are unsigned.
    for (;;) {
        const bool report = fCursor.pendingBefore(end);
        const uint32_t to = report ? fCursor.frame : end;
        stretch(from, to);
        if (!report)
            return;
        from = to;
        follow(fCursor.position);
        // Lets the cursor read the next report; left set, the same one would be found again
        // without end.
        fCursor.pending = false;
    }
}

// Each channel's ramp for frames from start.
void PhaserLfoPlugin::makeRamps(uint32_t start, uint32_t frames) {
    // Report frames count from the start of the call, the ramp from the start of the chunk, hence
    // from - start.
    followReports(start, start + frames, [this, start](uint32_t from, uint32_t to) {
        for (uint32_t c = 0; c < fChannelCount; ++c)
            fChannels[c].lfo.compute(fChannels[c].ramp.data() + (from - start), to - from);
    });
}

// The generators move on through a call that nobody hears them in.
void PhaserLfoPlugin::skipRamps(uint32_t frames) {
    // The reports are still followed, so the phase is right when processing resumes.
    followReports(0, frames, [this](uint32_t from, uint32_t to) {
        for (uint32_t c = 0; c < fChannelCount; ++c)
            fChannels[c].lfo.skip(to - from);
    });
}

void PhaserLfoPlugin::processChunk(const float** inputs, float** outputs, uint32_t start,
                                   uint32_t frames) {
    const float* in[kMaxChannels] = {};
    for (uint32_t c = 0; c < fChannelCount; ++c)
        in[c] = inputs[c] + start;
    // Hosts may process in place, even across the channels: the right input
    // is kept before the left output overwrites it.
    if (fChannelCount == 2 && outputs[0] == inputs[1]) {
        // Only this pairing needs a copy: the left channel runs first, so a right output that
        // overwrites the left input comes after that input has been read.
        std::memcpy(fSpareInput.data(), in[1], sizeof(float) * frames);
        in[1] = fSpareInput.data();
    }
    const PlugKit::ScopedFlushToZero flushToZero;
    for (uint32_t c = 0; c < fChannelCount; ++c) {
        Channel& channel = fChannels[c];
        float* const out = outputs[c] + start;
        // Input and output may be the same buffer, which memmove allows and memcpy does not.
        if (channel.copies)
            std::memmove(out, in[c], sizeof(float) * frames);
        else
            channel.dsp.process(in[c], channel.ramp.data(), out, frames);
    }
}

void PhaserLfoPlugin::run(const float** inputs, float** outputs, uint32_t frames) {
    bool anyProcesses = false;
    for (uint32_t c = 0; c < fChannelCount; ++c) {
        Channel& channel = fChannels[c];
        // Decided once per call, so a channel does not change between copying and processing from
        // chunk to chunk.
        channel.copies = channel.bypass.step(channel.dsp);
        anyProcesses = anyProcesses || !channel.copies;
    }
    // Started once for all chunks, because a report held back by one chunk belongs to a later one.
    fCursor.start(getTimePositionReports());
    for (uint32_t start = 0; start < frames; start += kChunk) {
        const uint32_t chunk = std::min(kChunk, frames - start);
        // The ramps come first, as processChunk reads them. If one channel processes, both
        // generators are moved on here; if none does, skipRamps takes them over the whole call
        // instead, so they never advance twice.
        if (anyProcesses)
            makeRamps(start, chunk);
        processChunk(inputs, outputs, start, chunk);
    }
    if (!anyProcesses)
        skipRamps(frames);
}

void PhaserLfoPlugin::sampleRateChanged(double newSampleRate) {
    // Includes the channel the mono edition does not play, as in the constructor. The phaser takes
    // the rate as a float, the generator in double.
    for (Channel& channel : fChannels) {
        channel.dsp.init(static_cast<float>(newSampleRate));
        channel.lfo.setup(newSampleRate);
    }
}
