// SPDX-License-Identifier: BSL-1.0
#include "LfoPhaseDsp.hpp"

#include "RampFrames.hpp"

#include <cmath>

namespace OrvelLfoPhase {

namespace {

using RampWriter = void (*)(const Ramp&, double, const double*, float*, uint32_t) noexcept;

// Chosen when the library is loaded: four frames at a time where the
// processor has AVX2 (not under ThreadSanitizer, whose runtime is not up yet
// then), two at a time elsewhere; the same bits either way.
RampWriter chooseRampWriter() noexcept {
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return wrapRampFramesAvx2;
#endif
    return wrapRampFrames;
}

const RampWriter kWriteRamp = chooseRampWriter();

// The song position in beats a report gives: its beat, else its bar and
// beat in the bar; false when it gives neither in finite numbers.
bool songBeat(const PlugKit::TimePosition& position, double& beat) noexcept {
    const PlugKit::TimePosition::Valid& valid = position.valid;
    if (valid.beat) {
        beat = position.beat;
        return std::isfinite(beat);
    }
    if (!valid.bar || !valid.barBeat || !valid.beatsPerBar)
        return false;
    beat = static_cast<double>(position.bar) * position.beatsPerBar + position.barBeat;
    return std::isfinite(beat);
}

} // namespace

void LfoPhaseDsp::setup(double sampleRate) noexcept {
    fSampleRate = sampleRate;
    reset();
}

void LfoPhaseDsp::reset() noexcept {
    fCycles.restart(0.0, static_cast<double>(fRate) / fSampleRate);
    fBeats = Ramp{};
    fTransport = Transport{};
}

void LfoPhaseDsp::setRate(float hz) noexcept {
    const float rate = kRateRange.limited(hz);
    if (rate == fRate)
        return;
    fRate = rate;
    fCycles.changeSpeed(static_cast<double>(rate) / fSampleRate);
}

void LfoPhaseDsp::setSync(bool on) noexcept {
    fSync = on;
}

void LfoPhaseDsp::setBeats(float beatsPerCycle) noexcept {
    fBeatsPerCycle = kBeatsRange.limited(beatsPerCycle);
}

void LfoPhaseDsp::setOffset(float cycles) noexcept {
    fOffset = kOffsetRange.limited(cycles);
}

bool LfoPhaseDsp::followsSong() const noexcept {
    return fSync && fTransport.hasTempo;
}

double LfoPhaseDsp::songStep() const noexcept {
    // A stopped transport does not stop the sound: the ramp runs on at the
    // tempo until the host plays again.
    const double speed = fTransport.speed != 0.0 ? fTransport.speed : 1.0;
    return beatsPerFrame(fTransport.beatsPerMinute, speed, fSampleRate);
}

void LfoPhaseDsp::startFollowing(const double* beat) noexcept {
    // Without a song position the ramp carries on from the phase it has.
    const double cycles = fCycles.valueAt(0);
    const double start = beat ? *beat : (cycles - std::floor(cycles)) * fBeatsPerCycle;
    fTransport.hasTempo = true;
    fBeats.restart(start, songStep());
}

void LfoPhaseDsp::follow(const PlugKit::TimePosition& position) noexcept {
    const Transport before = fTransport;
    if (position.valid.speed && std::isfinite(position.speed))
        fTransport.speed = position.speed;
    if (position.valid.beatsPerMinute && std::isfinite(position.beatsPerMinute) &&
        position.beatsPerMinute > 0.0)
        fTransport.beatsPerMinute = position.beatsPerMinute;
    else if (!fTransport.hasTempo)
        return; // nothing to run at yet
    if (!std::isfinite(songStep())) {
        fTransport = before; // a tempo and speed whose product overflows
        return;
    }
    double beat = 0.0;
    const bool located = songBeat(position, beat);
    if (!fTransport.hasTempo) {
        startFollowing(located ? &beat : nullptr);
        return;
    }
    // A playing host's song position is the truth; a stopped one's is not
    // followed until it plays again.
    if (located && fTransport.speed != 0.0)
        fBeats.restart(beat, songStep());
    else
        fBeats.changeSpeed(songStep());
}

void LfoPhaseDsp::compute(float* out, uint32_t frames) noexcept {
    // Frame by frame: syncedPhase(fBeats.valueAt(n), fBeatsPerCycle, fOffset)
    // or freePhase(fCycles.valueAt(n), fOffset); the same two at a time.
    if (followsSong())
        kWriteRamp(fBeats, fOffset, &fBeatsPerCycle, out, frames);
    else
        kWriteRamp(fCycles, fOffset, nullptr, out, frames);
    skip(frames);
}

void LfoPhaseDsp::skip(uint32_t frames) noexcept {
    fCycles.advance(frames);
    fBeats.advance(frames);
}

} // namespace OrvelLfoPhase
