// SPDX-License-Identifier: BSL-1.0
// The LFO phase plug-in run through lilv as a host runs it, its transport
// reports forged with the LV2 atom forge, against the ramp's formulas.
#include "AllocationCounter.hpp"
#include "Noise.hpp"
#include "PhaseDistance.hpp"
#include "PluginRig.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace {

using namespace TestSupport;

// The LFO phase plug-in's symbols.
constexpr const char* kAudioIn = "lv2_audio_in_1";
constexpr const char* kAudioOut = "lv2_audio_out_1";
constexpr const char* kPhaseOut = "lv2_audio_out_2";
constexpr const char* kEventsIn = "lv2_events_in";
using TestSupport::circular;
using TestSupport::kPhaseTolerance;
using TestSupport::worstDistance;

constexpr double kRate = 48000.0;
constexpr uint32_t kMaxBlock = 4096;

// A stretch of song from frame start: beat at that frame, then a steady
// tempo (speed 1).
struct Stretch {
    // Frames are counted in the collected output, where 0 is the first sample compared, which need
    // not be the first frame since activation.
    uint64_t start;
    double beat;
    double bpm;
};

// The synced formula over a song made of stretches, each until the next.
long double songPhase(const std::vector<Stretch>& song, double beats, double offset, uint64_t n,
                      double sampleRate = kRate) {
    // The song must not be empty, and its first stretch must start at or before n, or the unsigned
    // n - start below would wrap around.
    const Stretch* now = &song.front();
    // The last stretch that has begun wins, so the list must be in ascending order of start. A
    // stretch holds from its own start frame on, that frame included.
    for (const Stretch& s : song)
        if (s.start <= n)
            now = &s;
    // The beat is worked out afresh from the stretch's start in long double, not summed frame by
    // frame, so the reference gathers no rounding drift over long renders.
    const long double beat = now->beat + static_cast<long double>(now->bpm) *
                                             static_cast<long double>(n - now->start) / 60.0L /
                                             sampleRate;
    return offset + beat / beats;
}

class LfoPhasePlugin : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use fRig
        // without checking it for null.
        ASSERT_NE(lfoPhasePlugin(), nullptr) << "lilv does not find the plug-in in the build tree";
        // Assigning a new rig destroys the one before, which lets a test call SetUp again to begin
        // from a fresh instance.
        fRig = std::make_unique<PluginRig>(*lfoPhasePlugin(), kRate, kMaxBlock);
        fRig->activate();
    }

    // Runs frames in blocks of block, collecting the ramp.
    std::vector<float> ramp(uint64_t frames, uint32_t block = 512) {
        std::vector<float> out;
        out.reserve(frames);
        for (uint64_t done = 0; done < frames; done += block) {
            // The last block is cut to what is left: 1000 frames in blocks of 512 run as 512 and
            // 488.
            const uint32_t now = static_cast<uint32_t>(std::min<uint64_t>(block, frames - done));
            fRig->run(now);
            // The output must be copied after each run, because the next one writes to the same
            // buffer.
            out.insert(out.end(), fRig->audio(kPhaseOut), fRig->audio(kPhaseOut) + now);
        }
        return out;
    }

    std::unique_ptr<PluginRig> fRig;
};

// One formula has to fit all 20024 frames across five block sizes, so phase lost or counted twice
// at a block boundary shows up. At 3.7 Hz with the offset the phase reaches about 1.79, which
// takes the ramp through one wrap.
TEST_F(LfoPhasePlugin, FreeRampFollowsTheFormulaFromActivation) {
    fRig->setControl("rate", 3.7f);
    fRig->setControl("offset", 0.25f);
    std::vector<float> out;
    for (uint32_t block : {1u, 64u, 333u, 4096u, 512u}) {
        const std::vector<float> part = ramp(block * 4, block);
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_LT(
        worstDistance(
            out, 0, [](uint64_t n) { return 0.25L + static_cast<long double>(3.7f) * n / kRate; }),
        kPhaseTolerance);
    // The distance around the cycle is blind to this: 1.0 and 0.0 are the same point there, yet a
    // value just below one can round up to 1.0 when it becomes a float.
    for (float v : out) {
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}

TEST_F(LfoPhasePlugin, PassesTheAudioThroughUnchanged) {
    float* in = fRig->audio(kAudioIn);
    for (uint32_t i = 0; i < 300; ++i)
        in[i] = std::sin(0.01f * i) + (i == 7 ? std::numeric_limits<float>::denorm_min() : 0.0f);
    // The input is saved before the run, so the comparison does not depend on the plug-in leaving
    // its input buffer alone.
    const std::vector<float> sent(in, in + 300);
    fRig->run(300);
    EXPECT_EQ(std::vector<float>(fRig->audio(kAudioOut), fRig->audio(kAudioOut) + 300), sent);
    // In place, as hosts may run it: the input buffer is the output too.
    std::vector<float> shared = sent;
    fRig->connectAudio(kAudioIn, shared.data());
    fRig->connectAudio(kAudioOut, shared.data());
    fRig->run(300);
    EXPECT_EQ(shared, sent);
}

// With the ramp written over the input, the plug-in has to pass a sample on before its phase
// replaces it. The constant 0.75 makes an early overwrite plain, since the ramp starts near 0.
TEST_F(LfoPhasePlugin, RampCanShareTheInputBuffer) {
    std::vector<float> shared(256, 0.75f);
    fRig->connectAudio(kAudioIn, shared.data());
    fRig->connectAudio(kPhaseOut, shared.data());
    fRig->run(256);
    EXPECT_EQ(std::vector<float>(fRig->audio(kAudioOut), fRig->audio(kAudioOut) + 256),
              std::vector<float>(256, 0.75f));
    // No control is set in this test, so the expected ramp is the default one: 0.5 Hz, no offset,
    // free running.
    EXPECT_LT(worstDistance(shared, 0, [](uint64_t n) { return 0.5L * n / kRate; }),
              kPhaseTolerance);
}

TEST_F(LfoPhasePlugin, SyncedRampFollowsTheSongAt120And93Point7Bpm) {
    struct Case {
        double bpm;
        float beats;
        float offset;
        double beat0;
        bool reportEveryBlock; // as hosts that send the position with every cycle
    };
    const Case cases[] = {{120.0, 4.0f, 0.0f, 0.0, false},
                          {93.7, 4.0f, 0.0f, 0.0, false},
                          {93.7, 3.0f, 0.25f, 17.5, false},
                          {120.0, 0.25f, 0.5f, 1234.0, true},
                          {93.7, 16.0f, 0.0f, 3.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpm << " BPM, " << c.beats << " beats per cycle");
        // Each case needs a new instance, or the controls and song position of the case before
        // would carry over.
        SetUp();
        fRig->setControl("beats", c.beats);
        fRig->setControl("offset", c.offset);
        // These frames are not collected, so frame 0 of the comparison is the frame of the report.
        // They also move the free ramp off its start, so the lock has to come from the report.
        ramp(100, 100); // free running before the host reports
        fRig->sendPosition(0, position(1.0, c.bpm, c.beat0));
        // The tempo as position() sends it, in a float.
        const double bpm = static_cast<float>(c.bpm);
        std::vector<float> out;
        const uint32_t block = 512;
        for (uint64_t done = 0; done < 48000 * 5; done += block) {
            // Each repeat gives the beat the ramp should have reached by then, so repeated reports
            // must not disturb it. The first block is left out because its report is already
            // queued above.
            if (c.reportEveryBlock && done > 0)
                fRig->sendPosition(0, position(1.0, c.bpm, c.beat0 + bpm * done / 60.0 / kRate));
            fRig->run(block);
            out.insert(out.end(), fRig->audio(kPhaseOut), fRig->audio(kPhaseOut) + block);
        }
        // One stretch covers the whole render in both modes. In the third case the first phase is
        // 0.25 + 17.5 / 3 = 6.083, which is 0.083 within the cycle.
        const std::vector<Stretch> song = {{0, c.beat0, bpm}};
        EXPECT_LT(worstDistance(out, 0,
                                [&](uint64_t n) { return songPhase(song, c.beats, c.offset, n); }),
                  kPhaseTolerance);
    }
}

// One block of 4096 frames in which the host relocates, changes the tempo,
// stops and plays again: each at its own frame.
TEST_F(LfoPhasePlugin, RelocationTempoChangeAndStopStartInOneBlockEachAtItsFrame) {
    fRig->sendPosition(0, position(1.0, 120.0, 0.0));
    // This block advances the song by 512 frames at two beats a second, about 0.0213 beats, which
    // is where the first stretch of the next block begins.
    fRig->run(512);
    const double beatAt1000 = 64.0;
    // The tempo change and the stop carry the beat the song has reached by then, so neither of
    // them moves the phase: 1000 frames at 120 BPM add 1000 * 2 / 48000 = 0.0417 beats. The
    // relocation and the new start are the two real jumps.
    const double beatAt2000 = beatAt1000 + 1000.0 * 2.0 / kRate;
    const double beatAt2500 = beatAt2000 + 500.0 * 93.7 / 60.0 / kRate;
    fRig->sendPosition(1000, position(1.0, 120.0, beatAt1000)); // relocation
    fRig->sendPosition(2000, position(1.0, 93.7, beatAt2000));  // tempo change
    // The stop has no stretch of its own in the expected song: the one from frame 2000 simply goes
    // on to 3500.
    fRig->sendPosition(2500, position(0.0, 93.7, beatAt2500));  // stop
    fRig->sendPosition(3500, position(1.0, 93.7, 8.0));         // play again, elsewhere
    fRig->run(4096);
    const std::vector<float> out(fRig->audio(kPhaseOut), fRig->audio(kPhaseOut) + 4096);
    // While stopped the ramp runs on at the tempo from where it stood.
    const std::vector<Stretch> song = {{0, 512.0 * 2.0 / kRate, 120.0},
                                       {1000, beatAt1000, 120.0},
                                       {2000, beatAt2000, 93.7},
                                       {3500, 8.0, 93.7}};
    // Checking frame by frame names the first wrong frame, which tells which of the four events
    // was applied early, late or not at all.
    for (uint64_t n = 0; n < 4096; ++n)
        ASSERT_LT(circular(out[n], songPhase(song, 4.0, 0.0, n)), kPhaseTolerance) << "frame " << n;
}

TEST_F(LfoPhasePlugin, ATempoSentWhileStoppedAppliesAtOnceAndPlayRelocks) {
    fRig->sendPosition(0, position(0.0, 120.0, 4.0));
    // The host stands still and repeats beat 4, but the ramp has run on to 4 + 700 * 2 / 48000 =
    // 4.029. The expected song goes on from there, so this report may change the speed and must
    // not pull the phase back.
    fRig->sendPosition(700, position(0.0, 140.0, 4.0));
    fRig->run(1000);
    std::vector<float> out(fRig->audio(kPhaseOut), fRig->audio(kPhaseOut) + 1000);
    // Frame 10 of the second block is frame 1010 of the joined output, where the last stretch
    // starts.
    fRig->sendPosition(10, position(1.0, 140.0, 32.0));
    fRig->run(1000);
    out.insert(out.end(), fRig->audio(kPhaseOut), fRig->audio(kPhaseOut) + 1000);
    const std::vector<Stretch> song = {
        {0, 4.0, 120.0}, {700, 4.0 + 700.0 * 2.0 / kRate, 140.0}, {1010, 32.0, 140.0}};
    EXPECT_LT(worstDistance(out, 0, [&](uint64_t n) { return songPhase(song, 4.0, 0.0, n); }),
              kPhaseTolerance);
}

// A loop of two bars at 120 BPM: the host sends the loop start at the frame
// the loop ends, which falls inside a block.
TEST_F(LfoPhasePlugin, LoopsJumpBackAtTheLoopFrame) {
    const double loopStart = 8.0;
    // A beat is 24000 frames at this tempo, so the loop is 192077 frames long. With blocks of 1000
    // the three loop ends fall at frames 77, 154 and 231 of their blocks.
    const uint64_t loopFrames = 8 * 24000 + 77; // 8 beats and a little, so the ends move
    // Three beats per cycle do not divide the loop, so each return is a visible jump: the phase is
    // about 0.334 at the loop's end and 0.667 at its start. With 4 beats both would be near 0.
    fRig->setControl("beats", 3.0f);
    fRig->sendPosition(0, position(1.0, 120.0, loopStart));
    std::vector<float> out;
    const uint32_t block = 1000;
    uint64_t nextLoop = loopFrames;
    for (uint64_t done = 0; done < 3 * loopFrames + 5000; done += block) {
        // A loop end exactly at the block's end is left for the next block, as its frame 0. One
        // test per block is enough because the loop is longer than a block.
        if (nextLoop < done + block) {
            fRig->sendPosition(static_cast<uint32_t>(nextLoop - done),
                               position(1.0, 120.0, loopStart));
            nextLoop += loopFrames;
        }
        fRig->run(block);
        out.insert(out.end(), fRig->audio(kPhaseOut), fRig->audio(kPhaseOut) + block);
    }
    EXPECT_LT(worstDistance(out, 0,
                            [&](uint64_t n) {
                                // The remainder restarts the beat count at each loop end, so the
                                // jumps need no list of stretches.
                                const long double inLoop =
                                    static_cast<long double>(n % loopFrames) * 2.0L / kRate;
                                return (loopStart + inLoop) / 3.0L;
                            }),
              kPhaseTolerance);
}

TEST_F(LfoPhasePlugin, BarAndBeatInBarGiveTheSongPositionWhenThereIsNoBeat) {
    fRig->setControl("beats", 8.0f);
    // Bars count from 0, so the position is 5 * 3 + 1.5 = 16.5 beats. With 8 beats per cycle the
    // ramp starts at 2.0625, that is 0.0625.
    fRig->sendPosition(0, {{LV2_TIME__speed, asFloat(1.0f)},
                           {LV2_TIME__beatsPerMinute, asFloat(120.0f)},
                           {LV2_TIME__bar, asLong(5)},
                           {LV2_TIME__barBeat, asFloat(1.5f)},
                           {LV2_TIME__beatsPerBar, asFloat(3.0f)}});
    const std::vector<float> out = ramp(2048);
    const std::vector<Stretch> song = {{0, 16.5, 120.0}};
    EXPECT_LT(worstDistance(out, 0, [&](uint64_t n) { return songPhase(song, 8.0, 0.0, n); }),
              kPhaseTolerance);
}

TEST_F(LfoPhasePlugin, SyncOffRunsFreeWhateverTheHostSends) {
    fRig->setControl("sync", 0.0f);
    fRig->setControl("rate", 2.0f);
    // If this report were obeyed, the phase would jump to 3 / 4 = 0.75 at frame 100 and then move
    // at 0.5 Hz instead of 2 Hz.
    fRig->sendPosition(100, position(1.0, 120.0, 3.0));
    const std::vector<float> out = ramp(4000);
    EXPECT_LT(worstDistance(out, 0, [](uint64_t n) { return 2.0L * n / kRate; }), kPhaseTolerance);
}

TEST_F(LfoPhasePlugin, AReportWithoutPositionChangesTheTempoWithoutAJump) {
    fRig->sendPosition(0, position(1.0, 120.0, 2.0));
    // Without a beat the ramp keeps the place it has reached, 2 + 300 * 2 / 48000 = 2.0125 beats,
    // and just goes on faster.
    fRig->sendPosition(
        300, {{LV2_TIME__speed, asFloat(1.0f)}, {LV2_TIME__beatsPerMinute, asDouble(140.0)}});
    const std::vector<float> out = ramp(2000);
    const std::vector<Stretch> song = {{0, 2.0, 120.0}, {300, 2.0 + 300.0 * 2.0 / kRate, 140.0}};
    EXPECT_LT(worstDistance(out, 0, [&](uint64_t n) { return songPhase(song, 4.0, 0.0, n); }),
              kPhaseTolerance);
}

// A report stamped at the block's end, or sent with a run of no frames,
// belongs to the next block's first frame.
TEST_F(LfoPhasePlugin, AReportAtTheBlocksEndOrInAnEmptyRunTakesEffectAtTheNextFrame) {
    // A run of 512 frames covers frames 0 to 511, so stamp 512 lies just past it. The first block
    // must stay on the free ramp, and the second starts at 10 / 4 = 2.5, which is 0.5.
    fRig->sendPosition(512, position(1.0, 120.0, 10.0));
    std::vector<float> out = ramp(512, 512);
    EXPECT_LT(worstDistance(out, 0, [](uint64_t n) { return 0.5L * n / kRate; }), kPhaseTolerance);
    out = ramp(512, 512);
    const std::vector<Stretch> first = {{0, 10.0, 120.0}};
    EXPECT_LT(worstDistance(out, 0, [&](uint64_t n) { return songPhase(first, 4.0, 0.0, n); }),
              kPhaseTolerance);
    fRig->sendPosition(0, position(1.0, 120.0, 2.0));
    // The event is delivered with this run, which has no frame to apply it to, so the plug-in has
    // to remember it. Were it lost, the next block would go on from about 0.505 instead of
    // starting at 0.5.
    fRig->run(0);
    out = ramp(512, 512);
    const std::vector<Stretch> second = {{0, 2.0, 120.0}};
    EXPECT_LT(worstDistance(out, 0, [&](uint64_t n) { return songPhase(second, 4.0, 0.0, n); }),
              kPhaseTolerance);
}

// The ramp's speed comes from the rate the host instantiated the plug-in at.
TEST(LfoPhasePluginRates, BothRampsFollowTheHostsSampleRate) {
    ASSERT_NE(lfoPhasePlugin(), nullptr);
    // The same 1000 frames at 5 Hz cover about 0.227 of a cycle at 22050 Hz but 0.026 at 192000
    // Hz, so a fixed rate in either ramp would fail.
    for (double rate : {22050.0, 44100.0, 96000.0, 192000.0}) {
        SCOPED_TRACE(rate);
        PluginRig rig(*lfoPhasePlugin(), rate, kMaxBlock);
        rig.activate();
        rig.setControl("rate", 5.0f);
        rig.run(1000);
        std::vector<float> out(rig.audio(kPhaseOut), rig.audio(kPhaseOut) + 1000);
        EXPECT_LT(worstDistance(out, 0, [&](uint64_t n) { return 5.0L * n / rate; }),
                  kPhaseTolerance);
        // This report comes after the free frames on the same instance, so one rig checks the free
        // ramp first and then the synced one.
        rig.sendPosition(0, position(1.0, 120.0, 3.0));
        rig.run(4000);
        out.assign(rig.audio(kPhaseOut), rig.audio(kPhaseOut) + 4000);
        const std::vector<Stretch> song = {{0, 3.0, 120.0}};
        EXPECT_LT(
            worstDistance(out, 0, [&](uint64_t n) { return songPhase(song, 4.0, 0.0, n, rate); }),
            kPhaseTolerance);
    }
}

// Each report as a host may send it in any atom number type gives the ramp
// the same report in doubles gives.
TEST(LfoPhasePluginAtoms, NumbersOfEveryAtomNumberTypeAreAccepted) {
    ASSERT_NE(lfoPhasePlugin(), nullptr);
    using Make = AtomValue (*)(double);
    // The doubles must stay last, as types[3] is the reference below.
    const Make types[] = {
        [](double v) { return asInt(static_cast<int32_t>(v)); },
        [](double v) { return asLong(static_cast<int64_t>(v)); },
        [](double v) { return asFloat(static_cast<float>(v)); },
        [](double v) { return asDouble(v); },
    };
    // The values are whole numbers, so that the integer types hold them exactly. The three reports
    // give a position as a beat, a position as a bar with its beat (2 * 3 + 1 = 7), and a stop
    // with a new tempo and no position.
    auto reports = [](Make as) {
        return std::vector<std::vector<Property>>{
            {{LV2_TIME__speed, as(1)},
             {LV2_TIME__beatsPerMinute, as(150)},
             {LV2_TIME__beat, as(6)}},
            {{LV2_TIME__speed, as(1)},
             {LV2_TIME__beatsPerMinute, as(96)},
             {LV2_TIME__bar, as(2)},
             {LV2_TIME__barBeat, as(1)},
             {LV2_TIME__beatsPerBar, as(3)}},
            {{LV2_TIME__speed, as(0)}, {LV2_TIME__beatsPerMinute, as(75)}}};
    };
    auto render = [&](Make as) {
        PluginRig rig(*lfoPhasePlugin(), kRate, kMaxBlock);
        rig.activate();
        std::vector<float> out;
        for (const std::vector<Property>& report : reports(as)) {
            // Each report gets a block of its own, so the second takes effect at frame 2000 + 33
            // of the output.
            rig.sendPosition(33, report);
            rig.run(2000);
            out.insert(out.end(), rig.audio(kPhaseOut), rig.audio(kPhaseOut) + 2000);
        }
        return out;
    };
    // Comparing the types with each other would also pass if all the reports were ignored, so the
    // reference itself is checked at the frames where the two positions land.
    const std::vector<float> inDoubles = render(types[3]);
    // The reports take hold: the song's grid, not the free ramp at 0.5 Hz.
    EXPECT_LT(circular(inDoubles[33], 6.0L / 4.0L), kPhaseTolerance);
    EXPECT_LT(circular(inDoubles[2033], 7.0L / 4.0L), kPhaseTolerance);
    // The comparison is exact: each type carries the same numbers, so even the last bit of the
    // ramp must agree.
    for (Make as : types)
        EXPECT_EQ(render(as), inDoubles);
}

// What a host should never send, or another plug-in's objects on the same
// port: the plug-in skips it and runs as if the rest of the report had come
// alone (clean), or nothing at all (clean empty). One case of each table that
// owns such rules, to show the plug-in is wired to it: the framework's reader
// for the events and for the values in them (tests/lv2/TimePositionTest.cpp),
// the generator for what it does with the values it is given
// (LfoPhaseDspTest.cpp).
TEST(LfoPhasePluginAtoms, MalformedEventsAreSkippedSafely) {
    ASSERT_NE(lfoPhasePlugin(), nullptr);
    struct Case {
        const char* what;
        std::function<void(PluginRig&)> send;
        std::vector<Property> clean;
    };
    const std::vector<Property> relocate = {{LV2_TIME__speed, asFloat(1.0f)},
                                            {LV2_TIME__beat, asDouble(8.0)}};
    const Case cases[] = {
        {"an object of another type",
         [](PluginRig& r) {
             r.sendObject(100, "http://nadrel.example/ns/test#Position",
                          position(1.0, 200.0, 50.0));
         },
         {}},
        // Read as a number, its bytes would be a tempo the generator takes.
        {"a tempo sent as a text",
         [&](PluginRig& r) {
             std::vector<Property> report = relocate;
             report.push_back({LV2_TIME__beatsPerMinute, asString("140")});
             r.sendPosition(100, report);
         },
         relocate},
        {"a bar without its beat in the bar",
         [](PluginRig& r) {
             r.sendPosition(100, {{LV2_TIME__speed, asFloat(1.0f)},
                                  {LV2_TIME__bar, asLong(3)},
                                  {LV2_TIME__beatsPerBar, asFloat(4.0f)}});
         },
         {{LV2_TIME__speed, asFloat(1.0f)}}},
    };
    auto render = [](const std::function<void(PluginRig&)>& second) {
        PluginRig rig(*lfoPhasePlugin(), kRate, kMaxBlock);
        rig.activate();
        rig.sendPosition(0, position(1.0, 120.0, 0.0));
        rig.run(512);
        second(rig);
        std::vector<float> out;
        for (int block = 0; block < 4; ++block) {
            rig.run(512);
            out.insert(out.end(), rig.audio(kPhaseOut), rig.audio(kPhaseOut) + 512);
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Property> clean = c.clean;
        const std::vector<float> expected = render([&](PluginRig& r) {
            if (!clean.empty())
                r.sendPosition(100, clean);
        });
        EXPECT_EQ(render(c.send), expected);
    }
}

TEST(LfoPhasePluginRealTime, RunAllocatesNothingWithReportsInEveryBlock) {
    ASSERT_NE(lfoPhasePlugin(), nullptr);
    PluginRig rig(*lfoPhasePlugin(), kRate, kMaxBlock);
    rig.activate();
    size_t allocations = 0;
    for (int block = 0; block < 64; ++block) {
        // The stamps move from frame 0 to 441, inside the block of 512. Every fifth block reports
        // a stop, and the tempo changes each time, so the run has to handle starts, stops and new
        // tempos.
        rig.sendPosition(static_cast<uint32_t>(block * 7),
                         position(block % 5 ? 1.0 : 0.0, 90.0 + block, block));
        rig.sendObject(300, "http://nadrel.example/ns/test#Other", position(1.0, 10.0, 1.0));
        rig.setControl("rate", 0.1f * block);
        // Sync is off in even blocks and on in odd ones, so both ramps and the switch between them
        // are measured.
        rig.setControl("sync", static_cast<float>(block % 2));
        // The events are made ready before the counter exists, so what the rig itself allocates
        // for them is not charged to the plug-in.
        rig.prepareEvents();
        const TestSupport::AllocationCounter counter;
        rig.runPrepared(512);
        allocations += counter.allocations();
    }
    EXPECT_EQ(allocations, 0u);
}

// A phaser whose LFO input comes from the generator sounds as one fed the
// ramp's formula: the chain a host builds gives the sweep it should.
TEST(LfoPhasePluginChain, PhaserFedFromTheGeneratorEqualsPhaserFedFromTheFormula) {
    ASSERT_NE(lfoPhasePlugin(), nullptr);
    ASSERT_NE(phaserPlugin(), nullptr);
    const uint32_t block = 256;
    PluginRig lfo(*lfoPhasePlugin(), kRate, kMaxBlock);
    PluginRig chained(*phaserPlugin(), kRate, kMaxBlock);
    PluginRig reference(*phaserPlugin(), kRate, kMaxBlock);
    // The phaser reads the generator's output buffers directly, so the generator has to run first
    // in each block, with the same number of frames. Its audio comes through the generator too,
    // which makes the pass-through part of the check.
    chained.connectAudio("lv2_audio_in_1", lfo.audio(kAudioOut));
    chained.connectAudio("lv2_audio_in_2", lfo.audio(kPhaseOut));
    std::vector<float> formula(block);
    reference.connectAudio("lv2_audio_in_2", formula.data());
    for (PluginRig* rig : {&lfo, &chained, &reference})
        rig->activate();
    lfo.setControl("offset", 0.25f);
    // One report at the start has to carry the whole three seconds, about 4.7 beats. With the
    // offset the phase goes from 0.25 to about 1.42, so the sweep includes a wrap.
    lfo.sendPosition(0, position(1.0, 93.7, 0.0));
    TestSupport::Noise noise(99);
    double worstDifference = 0.0;
    double peak = 0.0;
    for (uint64_t done = 0; done < 48000 * 3; done += block) {
        for (uint32_t i = 0; i < block; ++i) {
            // The sample is drawn once and stored for both chains, because a second call to the
            // noise would give the reference a different input.
            const float sample =
                0.5f * std::sin(0.05f * static_cast<float>(done + i)) + 0.3f * noise.nextFloat();
            lfo.audio(kAudioIn)[i] = sample;
            reference.audio("lv2_audio_in_1")[i] = sample;
            const long double beat = 93.7L * static_cast<long double>(done + i) / 60.0L / kRate;
            const long double phase = 0.25L + beat / 4.0L;
            // The phase is brought into [0, 1) as the generator's output is, while the precision
            // is still long double, so the reference loses accuracy just once, in the cast to
            // float.
            formula[i] = static_cast<float>(phase - std::floor(phase));
        }
        lfo.run(block);
        chained.run(block);
        reference.run(block);
        for (uint32_t i = 0; i < block; ++i) {
            const double a = chained.audio("lv2_audio_out_1")[i];
            const double b = reference.audio("lv2_audio_out_1")[i];
            worstDifference = std::max(worstDifference, std::fabs(a - b));
            peak = std::max(peak, std::fabs(b));
        }
    }
    // Two silent phasers would also be equal, so the reference must be heard for the comparison to
    // mean something.
    EXPECT_GT(peak, 0.1);
    // The limit is 1e-5 for peaks up to 1 and grows with the peak above that, as the rounding of
    // float samples does.
    EXPECT_LT(worstDifference, 1e-5 * std::max(1.0, peak));
}

} // namespace
