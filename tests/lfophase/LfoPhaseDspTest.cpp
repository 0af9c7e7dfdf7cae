// SPDX-License-Identifier: BSL-1.0
#include "LfoPhaseDsp.hpp"
#include "AllocationCounter.hpp"
#include "Noise.hpp"
#include "PhaseDistance.hpp"
#include "RampFrames.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace {

using OrvelLfoPhase::LfoPhaseDsp;
using OrvelLfoPhase::Ramp;
using PlugKit::TimePosition;
using TestSupport::circular;
using TestSupport::kPhaseTolerance;
using TestSupport::worstDistance;

// These serve as values a host could send by mistake and as inputs for the wrapping function; what
// the generator must do with them is fixed in the tests' tables.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The free ramp's defining formula, in extended precision.
long double freeFormula(double offset, float rate, double sampleRate, uint64_t n) {
    // Both factors are widened before the multiplication, because a float times a uint64_t would
    // otherwise be computed in float. The result is not wrapped: offset 0.25 at 0.5 Hz and 48000
    // Hz gives 1.25 at frame 96000, so it has to be compared by circular distance, where whole
    // cycles do not count.
    return static_cast<long double>(offset) +
           static_cast<long double>(rate) * static_cast<long double>(n) / sampleRate;
}

// The synced ramp's formula, in extended precision: one cycle per beats
// beats, shifted by offset, over a song that passes beat0 at frame 0 and plays
// on at a steady tempo and speed.
struct SyncedRamp {
    // The tests fill these fields by position, and all are double, so two values in the wrong
    // order still compile. The order is offset, beats, beat0, bpm, speed, sampleRate.
    double offset;
    double beats;
    double beat0;
    double bpm;
    double speed;
    double sampleRate;

    // With offset 0.1, 4 beats, beat0 50.5, 120 BPM, speed 1 and 48000 Hz, frame 24000 is at beat
    // 51.5 and the result is 0.1 + 12.875 = 12.975, unwrapped. The offset is in cycles, so it is
    // added after the division by beats.
    long double at(uint64_t n) const {
        const long double beat = static_cast<long double>(beat0) +
                                 static_cast<long double>(bpm) * speed * n / 60.0L / sampleRate;
        return offset + beat / beats;
    }
};

// The largest distance of out, whose first sample is frame first, from ramp.
double distanceFrom(const SyncedRamp& ramp, const std::vector<float>& out, uint64_t first = 0) {
    // A block rendered some time after the report passes the frames already run as first, so that
    // the ramp still starts from beat0 at the report's own frame.
    return worstDistance(out, first, [&](uint64_t k) { return ramp.at(k); });
}

// The generator is taken by reference and keeps its place, so consecutive calls give consecutive
// stretches of one ramp, and a call whose result is dropped just moves it on.
std::vector<float> run(LfoPhaseDsp& dsp, uint32_t frames) {
    std::vector<float> out(frames);
    dsp.compute(out.data(), frames);
    return out;
}

// Only speed, tempo and beat are flagged as valid. Tests that withhold one of them clear its flag
// and leave the value in the record, so a generator that reads values without their flags is
// caught.
TimePosition playing(double bpm, double beat, double speed = 1.0) {
    TimePosition p;
    p.valid.speed = true;
    p.speed = speed;
    p.valid.beatsPerMinute = true;
    p.beatsPerMinute = bpm;
    p.valid.beat = true;
    p.beat = beat;
    return p;
}

// A stop is a report of speed 0 that still carries a valid tempo and beat, not one without them.
TimePosition stopped(double bpm, double beat) {
    return playing(bpm, beat, 0.0);
}

// Neither speed nor beat is flagged, so this report says nothing about whether or where the song
// plays.
TimePosition tempoOnly(double bpm) {
    TimePosition p;
    p.valid.beatsPerMinute = true;
    p.beatsPerMinute = bpm;
    return p;
}

// The controls are set before setup, so they already hold at frame 0. Sync is left at its initial
// state, which has to be on: the synced tests expect followsSong right after follow without
// calling setSync.
LfoPhaseDsp makeDsp(double sampleRate, float rate = 0.5f, float beats = 4.0f, float offset = 0.0f) {
    LfoPhaseDsp dsp;
    dsp.setRate(rate);
    dsp.setBeats(beats);
    dsp.setOffset(offset);
    dsp.setup(sampleRate);
    return dsp;
}

TEST(LfoPhaseFreeRamp, FollowsTheFormulaFromActivationInBlocksOfAnyLength) {
    struct Case {
        double sampleRate;
        float rate;
        float offset;
    };
    // The offsets reach both ends of the range. Offset 1.0 is a full cycle, so its first sample
    // has to come out as 0, not 1.
    const Case cases[] = {{48000.0, 0.5f, 0.0f},   {44100.0, 0.01f, 0.25f}, {96000.0, 7.3f, 0.999f},
                          {192000.0, 20.0f, 0.5f}, {22050.0, 20.0f, 0.0f},  {48000.0, 3.0f, 1.0f}};
    // One pass is 4713 frames and the 40 passes are 188520, almost 4 seconds at 48 kHz. The odd
    // lengths move the block boundaries about, so a step lost or doubled between calls would show.
    const uint32_t blocks[] = {1, 7, 64, 512, 4096, 33};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, rate " << c.rate);
        LfoPhaseDsp dsp = makeDsp(c.sampleRate, c.rate, 4.0f, c.offset);
        uint64_t n = 0;
        double worst = 0.0;
        for (int repeat = 0; repeat < 40; ++repeat) {
            for (uint32_t block : blocks) {
                const std::vector<float> out = run(dsp, block);
                worst = std::max(worst, worstDistance(out, n, [&](uint64_t k) {
                                     return freeFormula(c.offset, c.rate, c.sampleRate, k);
                                 }));
                // The circular distance cannot tell 1.0 from 0.0, so the half-open range needs a
                // check of its own. A NaN fails it too.
                for (float v : out) {
                    ASSERT_GE(v, 0.0f);
                    ASSERT_LT(v, 1.0f);
                }
                n += block;
            }
        }
        EXPECT_LT(worst, kPhaseTolerance);
    }
}

// The ramp's value at a frame is one product and one sum from the frame
// count, whatever ran before: advancing the count by a day of frames is what
// a day of compute calls does to it, so the value after a day can be checked
// without computing the day.
TEST(LfoPhaseFreeRamp, StaysOnTheFormulaAfterADayAt48kHz) {
    // This is 4147200000 frames, just under 2^32 = 4294967296, so it survives the cast to uint32_t
    // below. Two days, or one day at 96 kHz, would not.
    const uint64_t day = 24ull * 3600ull * 48000ull;
    for (float rate : {0.01f, 0.5f, 7.3f, 13.7f, 20.0f}) {
        Ramp ramp;
        ramp.restart(0.0, static_cast<double>(rate) / 48000.0);
        // Stopping 5 frames short makes the ten frames checked run from day - 5 to day + 4, across
        // the end of the day.
        ramp.advance(static_cast<uint32_t>(day - 5));
        for (uint32_t i = 0; i < 10; ++i) {
            const double phase = OrvelLfoPhase::freePhase(ramp.valueAt(i), 0.25);
            // At rate 20 the ramp has passed 1728000 cycles here. Doubles of that size are about
            // 2.3e-10 apart, so the tolerance leaves room for rounding but not for an error that
            // grows with each frame.
            EXPECT_LT(circular(phase, freeFormula(0.25, rate, 48000.0, day - 5 + i)), 1e-6)
                << "rate " << rate << ", frame " << day - 5 + i;
        }
    }
}

TEST(LfoPhaseFreeRamp, StaysOnTheFormulaOverTenMinutesOfComputeCalls) {
    const double sampleRate = 48000.0;
    const float rate = 19.3f;
    LfoPhaseDsp dsp = makeDsp(sampleRate, rate);
    std::vector<float> out(4800);
    uint64_t n = 0;
    // 6000 blocks of 4800 frames are 28800000 frames, or 600 seconds. Only the block after them is
    // compared, since drift that builds up from call to call would be largest there.
    for (int block = 0; block < 600 * 10; ++block) {
        dsp.compute(out.data(), static_cast<uint32_t>(out.size()));
        n += out.size();
    }
    dsp.compute(out.data(), static_cast<uint32_t>(out.size()));
    EXPECT_LT(
        worstDistance(out, n, [&](uint64_t k) { return freeFormula(0.0, rate, sampleRate, k); }),
        kPhaseTolerance);
}

TEST(LfoPhaseFreeRamp, ARateChangeChangesTheSlopeFromTheNextFrameWithoutAJump) {
    const double fs = 48000.0;
    LfoPhaseDsp dsp = makeDsp(fs, 2.0f);
    const std::vector<float> before = run(dsp, 1000);
    dsp.setRate(11.0f);
    const std::vector<float> after = run(dsp, 1000);
    // The frame after the change is where the old rate leads; from there on
    // each frame adds the new rate's step.
    const double last = before.back();
    // Putting the new rate into the formula over all frames so far would jump at frame 1000 from
    // 1000 * 2 / 48000 = 0.042 to 1000 * 11 / 48000 = 0.229. Continuing from the last sample rules
    // that out.
    for (size_t i = 0; i < after.size(); ++i) {
        const long double exact = last + 2.0L / fs + 11.0L * i / fs;
        ASSERT_LT(circular(after[i], exact), kPhaseTolerance) << "frame " << i;
    }
}

TEST(LfoPhaseFreeRamp, AnOffsetChangeShiftsThePhaseAtOnce) {
    LfoPhaseDsp dsp = makeDsp(48000.0, 1.0f);
    run(dsp, 480);
    dsp.setOffset(0.25f);
    const std::vector<float> out = run(dsp, 4);
    // 480 frames at 1 Hz make 0.01 of a cycle, so the first sample after the change has to be
    // 0.26: the whole shift arrives in one frame, and the frame count is kept.
    EXPECT_LT(circular(out[0], freeFormula(0.25, 1.0f, 48000.0, 480)), kPhaseTolerance);
}

TEST(LfoPhaseFreeRamp, ActivationStartsAgainAtFrameZeroAndForgetsTheTransport) {
    LfoPhaseDsp dsp = makeDsp(48000.0, 5.0f, 4.0f, 0.125f);
    dsp.follow(playing(120.0, 17.0));
    run(dsp, 3000);
    // The reset drops the frame count and the song but keeps the controls: the next sample is the
    // offset, 0.125, and the slope is still 5 Hz.
    dsp.reset();
    EXPECT_FALSE(dsp.followsSong());
    const std::vector<float> out = run(dsp, 64);
    EXPECT_LT(
        worstDistance(out, 0, [](uint64_t k) { return freeFormula(0.125, 5.0f, 48000.0, k); }),
        kPhaseTolerance);
}

struct SyncCase {
    double sampleRate;
    double bpm;
    float beats;
    float offset;
    double beat0;
    double speed;
};

TEST(LfoPhaseSyncedRamp, FollowsTheTimePositionAtTheHostsTempo) {
    // Speed scales the tempo, so 120 BPM at 0.5 runs like 60 BPM, and at -1 the phase falls. The
    // large start beats check that the fraction of a cycle survives a large whole part.
    const SyncCase cases[] = {
        {48000.0, 120.0, 4.0f, 0.0f, 0.0, 1.0},        {48000.0, 93.7, 4.0f, 0.0f, 0.0, 1.0},
        {44100.0, 93.7, 3.0f, 0.25f, 37.25, 1.0},      {96000.0, 120.0, 0.25f, 0.5f, 1000.0, 1.0},
        {48000.0, 174.0, 64.0f, 0.75f, 123456.5, 1.0}, {48000.0, 120.0, 4.0f, 0.0f, 8.0, 0.5},
        {48000.0, 93.7, 2.0f, 0.0f, 64.0, -1.0},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpm << " BPM, beats " << c.beats << ", speed "
                                        << c.speed << ", from beat " << c.beat0);
        LfoPhaseDsp dsp = makeDsp(c.sampleRate, 0.5f, c.beats, c.offset);
        // Frame 0 of the expected ramp is the first one after follow, so these 77 frames must
        // leave no trace in the synced phase.
        run(dsp, 77); // the free ramp first
        dsp.follow(playing(c.bpm, c.beat0, c.speed));
        ASSERT_TRUE(dsp.followsSong());
        std::vector<float> out;
        // The parts are joined and compared as one stretch of 104672 frames after a single report,
        // so the ramp has to keep the tempo by itself across calls.
        for (uint32_t block : {1u, 63u, 512u, 4096u, 100000u}) {
            const std::vector<float> part = run(dsp, block);
            out.insert(out.end(), part.begin(), part.end());
        }
        EXPECT_LT(distanceFrom({c.offset, c.beats, c.beat0, c.bpm, c.speed, c.sampleRate}, out),
                  kPhaseTolerance);
    }
}

TEST(LfoPhaseSyncedRamp, TakesBarAndBeatInBarWhenThereIsNoBeat) {
    struct Case {
        int64_t bar;
        double beatsPerBar;
        double barBeat;
        double beat;
    };
    // Bars count from 0, and the beat is bar * beatsPerBar + barBeat: 3 * 4 + 1.5 = 13.5, which
    // over 3 beats is 4.5 cycles, or phase 0.5.
    const Case cases[] = {{0, 4.0, 0.0, 0.0},
                          {3, 4.0, 1.5, 13.5},
                          {10, 3.5, 0.25, 35.25},
                          {1000000, 7.0, 6.75, 7000006.75}};
    for (const Case& c : cases) {
        TimePosition p = playing(120.0, 0.0);
        p.valid.beat = false;
        p.valid.bar = p.valid.barBeat = p.valid.beatsPerBar = true;
        p.bar = c.bar;
        p.beatsPerBar = c.beatsPerBar;
        p.barBeat = c.barBeat;
        LfoPhaseDsp dsp = makeDsp(48000.0, 0.5f, 3.0f);
        dsp.follow(p);
        const std::vector<float> out = run(dsp, 2);
        EXPECT_LT(circular(out[0], c.beat / 3.0L), kPhaseTolerance) << "bar " << c.bar;
    }
}

TEST(LfoPhaseSyncedRamp, BeatWinsOverBarsWhenBothAreSent) {
    // The two positions disagree on purpose: beat 2 over 8 beats is phase 0.25, while bar 5 gives
    // beat 5 * 4 + 1 = 21 and phase 0.625.
    TimePosition p = playing(120.0, 2.0);
    p.valid.bar = p.valid.barBeat = p.valid.beatsPerBar = true;
    p.bar = 5;
    p.beatsPerBar = 4.0;
    p.barBeat = 1.0;
    LfoPhaseDsp dsp = makeDsp(48000.0, 0.5f, 8.0f);
    dsp.follow(p);
    EXPECT_LT(circular(run(dsp, 1)[0], 2.0L / 8.0L), kPhaseTolerance);
}

// One stretch of a song as a host plays it: events at block boundaries, each
// with what the host would send.
TEST(LfoPhaseSyncedRamp, RelocationTempoChangeAndLoopJumpExactlyAtTheirFrame) {
    const double fs = 48000.0;
    LfoPhaseDsp dsp = makeDsp(fs, 0.5f, 4.0f, 0.1f);
    dsp.follow(playing(120.0, 0.0));
    run(dsp, 1000);
    // Relocation: the next frame is the new position.
    dsp.follow(playing(120.0, 50.5));
    std::vector<float> out = run(dsp, 1000);
    EXPECT_LT(distanceFrom({0.1, 4.0, 50.5, 120.0, 1.0, fs}, out), kPhaseTolerance);
    // A tempo change with the position the host computed for it.
    const double at = 50.5 + 1000.0 * 2.0 / fs;
    // The position sent is the one the ramp has reached, 50.5 + 0.0417 = 50.5417, so here the
    // slope changes but the phase does not jump.
    dsp.follow(playing(93.7, at));
    out = run(dsp, 1000);
    EXPECT_LT(distanceFrom({0.1, 4.0, at, 93.7, 1.0, fs}, out), kPhaseTolerance);
    // A loop back to its start.
    dsp.follow(playing(93.7, 48.0));
    out = run(dsp, 1000);
    EXPECT_LT(distanceFrom({0.1, 4.0, 48.0, 93.7, 1.0, fs}, out), kPhaseTolerance);
}

TEST(LfoPhaseSyncedRamp, ATempoWithoutPositionChangesTheSlopeWithoutAJump) {
    const double fs = 48000.0;
    LfoPhaseDsp dsp = makeDsp(fs, 0.5f, 1.0f);
    dsp.follow(playing(120.0, 3.0));
    run(dsp, 999);
    dsp.follow(tempoOnly(60.0));
    const std::vector<float> out = run(dsp, 1000);
    // The next frame is where 120 BPM leads; the new tempo steps on from there.
    const double beatThen = 3.0 + 999.0 * 2.0 / fs;
    // The old tempo leads to beat 3.041625, and 60 BPM counts from there. Applying 60 BPM back to
    // the report at beat 3 would give 3.0208 instead.
    EXPECT_LT(distanceFrom({0.0, 1.0, beatThen, 60.0, 1.0, fs}, out), kPhaseTolerance);
}

TEST(LfoPhaseSyncedRamp, RunsOnAtTheTempoWhileStoppedAndRelocksWhenPlayingResumes) {
    const double fs = 48000.0;
    LfoPhaseDsp dsp = makeDsp(fs, 0.5f, 4.0f, 0.3f);
    dsp.follow(playing(120.0, 10.0));
    run(dsp, 500);
    // Stopping (at the position reached) does not freeze the ramp, and a
    // relocation while stopped is not followed yet.
    const double reached = 10.0 + 500.0 * 2.0 / fs;
    dsp.follow(stopped(120.0, reached));
    // The expected ramp has speed 1 although the report said 0: while the transport is stopped the
    // ramp runs as if the song played on at its tempo.
    std::vector<float> out = run(dsp, 700);
    dsp.follow(stopped(120.0, 99.0));
    const std::vector<float> more = run(dsp, 300);
    // Joining both stretches lets one ramp from the beat reached cover all 1000 frames. A jump to
    // beat 99 at frame 700 would break it.
    out.insert(out.end(), more.begin(), more.end());
    EXPECT_LT(distanceFrom({0.3, 4.0, reached, 120.0, 1.0, fs}, out), kPhaseTolerance);
    // A tempo sent while stopped applies at once.
    const double now = reached + 1000.0 * 2.0 / fs;
    dsp.follow(stopped(140.0, 99.0));
    out = run(dsp, 600);
    EXPECT_LT(distanceFrom({0.3, 4.0, now, 140.0, 1.0, fs}, out), kPhaseTolerance);
    // Playing again relocks on the host's position at once.
    dsp.follow(playing(140.0, 99.0));
    out = run(dsp, 600);
    EXPECT_LT(distanceFrom({0.3, 4.0, 99.0, 140.0, 1.0, fs}, out), kPhaseTolerance);
}

TEST(LfoPhaseSyncedRamp, AFirstReportWhileStoppedStartsOnTheGridAtTheTempo) {
    const double fs = 48000.0;
    LfoPhaseDsp dsp = makeDsp(fs, 0.5f, 4.0f);
    run(dsp, 321);
    // Nothing was followed before, so the stopped report's beat is taken this once: 6 / 4 = 1.5
    // cycles, phase 0.5. Once a song is followed, the beat in a stopped report is left aside.
    dsp.follow(stopped(100.0, 6.0));
    const std::vector<float> out = run(dsp, 2000);
    EXPECT_LT(distanceFrom({0.0, 4.0, 6.0, 100.0, 1.0, fs}, out), kPhaseTolerance);
}

// A live rig without a running transport sends a tempo only: the ramp takes
// it on from the phase it has.
TEST(LfoPhaseSyncedRamp, ATempoAloneTakesOverFromTheFreePhaseWithoutAJump) {
    const double fs = 48000.0;
    LfoPhaseDsp dsp = makeDsp(fs, 3.0f, 2.0f, 0.2f);
    run(dsp, 1234);
    dsp.follow(tempoOnly(90.0));
    EXPECT_TRUE(dsp.followsSong());
    const std::vector<float> out = run(dsp, 2000);
    // The free phase at the takeover is 0.2 + 3 * 1234 / 48000 = 0.277125. From there 90 BPM over
    // 2 beats adds 0.75 cycles a second in place of the free 3.
    const long double start = freeFormula(0.2, 3.0f, fs, 1234);
    for (size_t k = 0; k < out.size(); ++k)
        ASSERT_LT(circular(out[k], start + 90.0L / 60.0L / fs * k / 2.0L), kPhaseTolerance)
            << "frame " << k;
}

TEST(LfoPhaseSyncedRamp, BeatsAndOffsetChangesTakeEffectAtOnceOnTheGrid) {
    const double fs = 48000.0;
    LfoPhaseDsp dsp = makeDsp(fs, 0.5f, 4.0f);
    dsp.follow(playing(120.0, 5.0));
    run(dsp, 4800);
    dsp.setBeats(8.0f);
    dsp.setOffset(0.5f);
    const std::vector<float> out = run(dsp, 100);
    // 4800 frames at 120 BPM lead from beat 5 to beat 5.2, so the first sample is 5.2 / 8 + 0.5 =
    // 1.15, phase 0.15. New beats are applied to the song position, not to the phase reached, so
    // this change may jump.
    EXPECT_LT(distanceFrom({0.5, 8.0, 5.0, 120.0, 1.0, fs}, out, 4800), kPhaseTolerance);
}

TEST(LfoPhaseSyncedRamp, SyncOffRunsTheFreeRampAndOnGoesBackToTheGrid) {
    const double fs = 48000.0;
    LfoPhaseDsp dsp = makeDsp(fs, 1.5f, 4.0f);
    dsp.follow(playing(120.0, 0.0));
    run(dsp, 100);
    dsp.setSync(false);
    EXPECT_FALSE(dsp.followsSong());
    std::vector<float> out = run(dsp, 500);
    // The free ramp is expected at frame 100, not 0: its frame count runs on while the song is
    // followed.
    EXPECT_LT(worstDistance(out, 100, [&](uint64_t k) { return freeFormula(0.0, 1.5f, fs, k); }),
              kPhaseTolerance);
    // Reports that arrive meanwhile keep the song position current.
    dsp.follow(playing(120.0, 32.0));
    run(dsp, 400);
    dsp.setSync(true);
    out = run(dsp, 100);
    // The song position also moves on while sync is off: 400 frames after the report at beat 32 it
    // is at 32.0167, and the ramp resumes there.
    EXPECT_LT(distanceFrom({0.0, 4.0, 32.0, 120.0, 1.0, fs}, out, 400), kPhaseTolerance);
}

TEST(LfoPhaseSyncedRamp, WithoutATempoThereIsNothingToFollow) {
    TimePosition p = playing(120.0, 9.0);
    // Speed and beat are still valid, but without a tempo the generator has no slope for the song
    // and stays on the free ramp from frame 0.
    p.valid.beatsPerMinute = false;
    LfoPhaseDsp dsp = makeDsp(48000.0, 2.0f);
    dsp.follow(p);
    EXPECT_FALSE(dsp.followsSong());
    const std::vector<float> out = run(dsp, 300);
    EXPECT_LT(worstDistance(out, 0, [](uint64_t k) { return freeFormula(0.0, 2.0f, 48000.0, k); }),
              kPhaseTolerance);
}

// Values no host should send are ignored one by one: the report's other,
// sound values still count. The generator owns these rules (its follow takes
// any record, not only what the framework's reader leaves of a report); its
// plug-in's test sends one of them through a host.
TEST(LfoPhaseSyncedRamp, IgnoresNonFiniteAndImpossibleValues) {
    const double fs = 48000.0;
    struct Case {
        const char* what;
        TimePosition report;
        double beat0; // where the song is after the report
        double bpm;   // the tempo after it
    };
    auto with = [](double bpm, double beat, double speed) { return playing(bpm, beat, speed); };
    TimePosition barsOverflow = playing(120.0, 0.0);
    barsOverflow.valid.beat = false;
    barsOverflow.valid.bar = barsOverflow.valid.barBeat = barsOverflow.valid.beatsPerBar = true;
    barsOverflow.bar = 4;
    barsOverflow.beatsPerBar = kInf;
    // Bar 3 of 4 beats alone would suggest beat 12, but without the beat in the bar the position
    // is incomplete and must not be used. The tempo is withheld too, so 120 BPM has to stay from
    // the earlier report.
    TimePosition barWithoutBarBeat = playing(120.0, 0.0);
    barWithoutBarBeat.valid.beat = barWithoutBarBeat.valid.beatsPerMinute = false;
    barWithoutBarBeat.valid.bar = barWithoutBarBeat.valid.beatsPerBar = true;
    barWithoutBarBeat.bar = 3;
    barWithoutBarBeat.beatsPerBar = 4.0;
    const double here = 10.0 + 100.0 * 2.0 / fs; // where 120 BPM from beat 10 leads
    // A rejected value leaves the one from the earlier report: tempo 120, speed 1, or the running
    // position. In the overflow row each value is finite but tempo times speed is not, and there
    // the report's beat is not taken either: the song goes on from where it was at 120 BPM.
    const Case cases[] = {
        {"NaN tempo", with(kNaN, 20.0, 1.0), 20.0, 120.0},
        {"infinite tempo", with(kInf, 20.0, 1.0), 20.0, 120.0},
        {"negative tempo", with(-90.0, 20.0, 1.0), 20.0, 120.0},
        {"zero tempo", with(0.0, 20.0, 1.0), 20.0, 120.0},
        {"NaN speed", with(90.0, 20.0, kNaN), 20.0, 90.0},
        {"infinite speed", with(90.0, 20.0, -kInf), 20.0, 90.0},
        {"overflowing tempo times speed", with(1e308, 20.0, 1e10), here, 120.0},
        {"NaN beat", with(90.0, kNaN, 1.0), here, 90.0},
        {"infinite beat", with(90.0, kInf, 1.0), here, 90.0},
        {"infinite beats per bar", barsOverflow, here, 120.0},
        {"a bar without its beat in the bar", barWithoutBarBeat, here, 120.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new generator for each row keeps one report's effects out of the next, and gives every
        // row the same 120 BPM and beat 10 to fall back on.
        LfoPhaseDsp dsp = makeDsp(fs, 0.5f, 4.0f);
        dsp.follow(playing(120.0, 10.0));
        run(dsp, 100);
        dsp.follow(c.report);
        const std::vector<float> out = run(dsp, 1000);
        EXPECT_LT(distanceFrom({0.0, 4.0, c.beat0, c.bpm, 1.0, fs}, out), kPhaseTolerance);
    }
}

TEST(LfoPhaseControls, ValuesOutsideTheirRangesActAsTheNearestInRange) {
    constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInff = std::numeric_limits<float>::infinity();
    struct Case {
        float rate, beats, offset; // as sent
        float inRange[3];          // as they act
    };
    // The ranges are 0.01 to 20 for rate, 0.25 to 64 for beats and 0 to 1 for offset. NaN has no
    // nearest value: it acts as 0.5, 4 and 0, and not as the value held before, which for the rate
    // is 1.
    const Case cases[] = {
        {1000.0f, 1000.0f, 7.0f, {20.0f, 64.0f, 1.0f}},
        {-1.0f, 0.0f, -0.5f, {0.01f, 0.25f, 0.0f}},
        {kInff, -kInff, kInff, {20.0f, 0.25f, 1.0f}},
        {kNaNf, kNaNf, kNaNf, {0.5f, 4.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        // Both modes are needed, because the rate shapes only the free ramp and the beats only the
        // synced one.
        for (bool synced : {false, true}) {
            SCOPED_TRACE(testing::Message() << "rate " << c.rate << ", synced " << synced);
            auto render = [&](float rate, float beats, float offset) {
                LfoPhaseDsp dsp = makeDsp(44100.0, 1.0f, 4.0f, 0.0f);
                if (synced)
                    dsp.follow(playing(120.0, 1.0));
                run(dsp, 100);
                dsp.setRate(rate);
                dsp.setBeats(beats);
                dsp.setOffset(offset);
                return run(dsp, 3000);
            };
            // Both renders take the same steps, so the samples have to be equal without a
            // tolerance.
            EXPECT_EQ(render(c.rate, c.beats, c.offset),
                      render(c.inRange[0], c.inRange[1], c.inRange[2]));
        }
    }
}

TEST(LfoPhaseOutput, StaysInTheUnitIntervalWhateverTheHostSends) {
    const double odd[] = {0.0,   -0.0,  1e-300, -1e-17, 0.99999999, 1.0, -1.0, 3e9,
                          -7e15, 1e300, kNaN,   kInf,   -kInf,      4.0, 120.0};
    LfoPhaseDsp dsp = makeDsp(48000.0, 20.0f, 0.25f, 1.0f);
    uint32_t seed = 7;
    auto pick = [&] {
        // The unsigned arithmetic wraps by definition. The index comes from the bits above the
        // lowest eight, since the low bits of such a generator repeat after few steps; its lowest
        // bit simply alternates.
        seed = seed * 1664525u + 1013904223u;
        return odd[(seed >> 8) % (sizeof odd / sizeof odd[0])];
    };
    std::vector<float> out(37);
    for (int i = 0; i < 3000; ++i) {
        TimePosition p = playing(pick(), pick(), pick());
        // Five draws are made per pass, an odd number, so this bit flips from pass to pass: the
        // report's position comes in turn from the beat and from the bar fields.
        p.valid.beat = (seed & 1) != 0;
        p.valid.bar = p.valid.barBeat = p.valid.beatsPerBar = true;
        // Subtracting 2^30 after widening to 64 bits makes some bar numbers negative.
        p.bar = static_cast<int64_t>(seed) - (1 << 30);
        p.barBeat = pick();
        p.beatsPerBar = pick();
        dsp.follow(p);
        dsp.setSync((seed & 4) != 0);
        dsp.compute(out.data(), static_cast<uint32_t>(out.size()));
        for (float v : out) {
            ASSERT_GE(v, 0.0f);
            ASSERT_LT(v, 1.0f);
        }
    }
}

TEST(LfoPhaseOutput, APhaseThatRoundsUpToOneIsTheWrapToZero) {
    // Floats just below 1 are about 6e-8 apart, so 0.99999999 rounds to 1.0f, which is outside the
    // range and has to become 0. The next line gets there from below: -1e-12 wraps to just under 1
    // and rounds up the same way.
    EXPECT_EQ(OrvelLfoPhase::wrapPhase(0.99999999), 0.0f);
    EXPECT_EQ(OrvelLfoPhase::wrapPhase(-1e-12), 0.0f);
    EXPECT_EQ(OrvelLfoPhase::wrapPhase(2.5), 0.5f);
    EXPECT_EQ(OrvelLfoPhase::wrapPhase(-0.25), 0.75f);
    EXPECT_EQ(OrvelLfoPhase::wrapPhase(kNaN), 0.0f);
}

TEST(LfoPhaseRealTime, ComputeAndFollowAllocateNothing) {
    LfoPhaseDsp dsp = makeDsp(48000.0);
    std::vector<float> out(512);
    // The counter is made after the generator and the buffer, so that their own allocations stay
    // out of it. The loop calls compute directly, because run would allocate a vector each time.
    const TestSupport::AllocationCounter counter;
    for (int i = 0; i < 100; ++i) {
        // The loop mixes stopped and playing reports, controls beyond their ranges (rate and beats
        // go up to 99) and sync switched on each pass, so the changes of mode are covered as well
        // as the steady state.
        dsp.follow(playing(120.0 + i, i * 0.5, i % 3 == 0 ? 0.0 : 1.0));
        dsp.setRate(static_cast<float>(i));
        dsp.setBeats(static_cast<float>(i));
        dsp.setOffset(0.01f * i);
        dsp.setSync(i % 2 == 0);
        dsp.compute(out.data(), static_cast<uint32_t>(out.size()));
    }
    EXPECT_EQ(counter.allocations(), 0u);
}

} // namespace

// The ramp's frames several at a time give, bit for bit, what the formula gives
// frame by frame: ramps of every kind (growing, falling, near a whole number
// and near 2^52, signed zeros, beyond 2^53 frames, not finite, and two
// thousand of random slopes and starts), with and
// without the beats' division, odd frame counts. In the rounding mode hosts
// run in: the compiler's own floor assumes it, as the build does throughout.
using RampWriter = void (*)(const OrvelLfoPhase::Ramp&, double, const double*, float*,
                            uint32_t) noexcept;

// Two at a time and, where the processor has AVX2, four at a time.
std::vector<RampWriter> rampWriters() {
    std::vector<RampWriter> writers = {OrvelLfoPhase::wrapRampFrames};
#if defined(__x86_64__)
    __builtin_cpu_init();
    // Running AVX2 instructions on a processor without them would end the test with an illegal
    // instruction, so the wider writer joins the list only after this check. Elsewhere the test
    // covers the first writer alone.
    if (__builtin_cpu_supports("avx2"))
        writers.push_back(OrvelLfoPhase::wrapRampFramesAvx2);
#endif
    return writers;
}

TEST(LfoPhaseFrames, SeveralAtATimeEqualTheFormulaFrameByFrame) {
    struct RampCase {
        double anchor;
        double perFrame;
        uint64_t elapsed;
        double offset;
    };
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // From 2^52 on doubles have no fraction left: the ramp from 2^52 - 3 in steps of 0.25 gets
    // there at frame 12. The one with elapsed 2^53 - 5 reaches, at frame 6, a count that a double
    // cannot hold exactly.
    const RampCase ramps[] = {
        {0.0, 0.5 / 48000.0, 0, 0.0},
        {0.3, 20.0 / 44100.0, 123456789, 0.25},
        {17.25, 150.0 / 60.0 / 48000.0, 5, 1.0},
        {-3.75, 0.37, 0, 0.0},
        {-0.0, 0.0, 0, -0.0},
        {-0.0, -1e-300, 0, -0.0},
        {0x1p52 - 3.0, 0.25, 0, 0.0},
        {-0x1p52 + 0.5, 0.125, 7, 0.5},
        {1e300, 1e290, 0, 0.0},
        {0.0, 0.1, (uint64_t{1} << 53) - 5, 0.0},
        {kInf, 1.0, 0, 0.0},
        {std::nan(""), 1.0, 0, 0.0},
        {2.0, -1e-7, 3, 0.999999},
    };
    std::vector<RampCase> cases(std::begin(ramps), std::end(ramps));
    TestSupport::Noise noise;
    // The exponent i % 12 - 9 cycles from -9 to 2, so the slopes range from almost flat to many
    // cycles per frame.
    for (int i = 0; i < 2000; ++i)
        cases.push_back(
            {noise.nextBipolar() * 1e6, noise.nextBipolar() * std::pow(10.0, i % 12 - 9),
             static_cast<uint64_t>(noise.next() * 0.5e12 + 0.5e12), noise.next() + 0.5});
    // Zero stands for no division and is passed as a null pointer below. Dividing by 4, 0.25 or 64
    // is exact for ordinary values; 1/3 is there because it rounds, so a different way of dividing
    // could show in the last bit.
    const double divisors[] = {0.0, 4.0, 1.0 / 3.0, 0.25, 64.0};
    for (const RampCase& c : cases) {
        for (const double divisor : divisors) {
            // 1, 7 and 255 are not multiples of two or four, so frames are left over after the
            // last full group (255 = 63 * 4 + 3) and have to match as well.
            for (const uint32_t frames : {1u, 2u, 7u, 64u, 255u}) {
                // Setting the fields directly puts the ramp into a state such as elapsed 2^53 - 5
                // without the calls that would lead to it.
                OrvelLfoPhase::Ramp ramp;
                ramp.anchor = c.anchor;
                ramp.perFrame = c.perFrame;
                ramp.elapsed = c.elapsed;
                const double* by = divisor != 0.0 ? &divisor : nullptr;
                for (const RampWriter write : rampWriters()) {
                    std::vector<float> written(frames);
                    write(ramp, c.offset, by, written.data(), frames);
                    for (uint32_t n = 0; n < frames; ++n) {
                        const double value = ramp.valueAt(n);
                        // The value is divided first and the offset added after, as in the
                        // generator's synced formula. In floating point another order could change
                        // the last bit and fail the comparison.
                        const float expected = OrvelLfoPhase::wrapPhase(
                            c.offset + (by != nullptr ? value / *by : value));
                        // Comparing bytes tells -0.0 from 0.0, which == would take as equal.
                        ASSERT_EQ(std::memcmp(&written[n], &expected, sizeof(float)), 0)
                            << "anchor " << c.anchor << ", elapsed " << c.elapsed << ", divisor "
                            << divisor << ", frame " << n << ": " << written[n] << " instead of "
                            << expected;
                    }
                }
            }
        }
    }
}
