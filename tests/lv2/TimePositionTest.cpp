// SPDX-License-Identifier: BSL-1.0
// The host's transport through the binding, on a probe with one input, three
// outputs and the time position: time:Position objects forged with the LV2
// atom forge as hosts forge them, sound and spoiled, and the block split at
// the frame of every report.
#include "AllocationCounter.hpp"
#include "AtomEvents.hpp"
#include "Lv2TestHost.hpp"
#include "probes/time/TimeProbePorts.hpp"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>
#pragma GCC diagnostic pop

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace Lv2TestHost {
namespace {

constexpr uint32_t kFrames = 64;

using namespace TimeProbe;

using namespace TestSupport; // Property and the atom values: asInt, asDouble, ...

// One block's event sequence, forged the way hosts forge it.
class Events : public TestSupport::AtomEvents {
public:
    explicit Events(UridMap& map) : AtomEvents(map.feature(), 4096) {}

    void beatAt(int64_t frame, double beat) {
        addPosition(frame, {{LV2_TIME__beat, asDouble(beat)}});
    }

    // A three-byte MIDI note-on, which the binding has no use for.
    void midiAt(int64_t frame) {
        const uint8_t note[] = {0x90, 60, 100};
        LV2_Atom_Forge& forge = beginEvent(frame);
        lv2_atom_forge_atom(&forge, sizeof note, map(LV2_MIDI__MidiEvent));
        lv2_atom_forge_write(&forge, note, sizeof note);
    }
};

// The probe with every port connected; the input is a ramp, so that each
// slice's buffers can be seen to start at the right frame.
class TimeRig {
public:
    explicit TimeRig(Module module = Module::TimeProbe)
        : fInstance(48000.0, fHost.features.array(), module) {
        for (uint32_t i = 0; i < kFrames; ++i)
            fInput[i] = 0.5f * static_cast<float>(i);
        fInstance.connect(kInputPort, fInput.data());
        for (uint32_t i = 0; i < fOutputs.size(); ++i)
            fInstance.connect(kFirstOutputPort + i, fOutputs[i].data());
        for (uint32_t i = 0; i < kControlCount; ++i)
            fInstance.connect(kFirstControlPort + i, &fControls[i]);
    }

    bool valid() const { return fInstance.valid(); }
    UridMap& map() { return fHost.map; }

    void run(LV2_Atom_Sequence* events, uint32_t frames = kFrames) {
        fInstance.connect(kEventPort, events);
        fInstance.run(frames);
    }
    void run(Events& events, uint32_t frames = kFrames) { run(events.sequence(), frames); }
    // A block without any event.
    void runQuiet() {
        Events none(fHost.map);
        run(none);
    }

    float control(Control field) const { return fControls[field]; }
    uint32_t validBits() const { return static_cast<uint32_t>(fControls[kValid]); }
    const std::array<float, kFrames>& passedThrough() const { return fOutputs[0]; }
    const std::array<float, kFrames>& input() const { return fInput; }
    const std::array<std::array<float, kFrames>, kOutputCount>& outputs() const { return fOutputs; }
    const std::array<float, kControlCount>& controls() const { return fControls; }

    // The first frame of every run call the block was split into, and what
    // output 2 said there about a new report.
    struct Slice {
        uint32_t start;
        float newBeat;
        bool operator==(const Slice& other) const {
            return start == other.start && newBeat == other.newBeat;
        }
    };
    std::vector<Slice> slices(uint32_t frames = kFrames) const {
        std::vector<Slice> found;
        for (uint32_t i = 0; i < frames; ++i)
            if (i == 0 || fOutputs[1][i] != fOutputs[1][i - 1])
                found.push_back({i, fOutputs[2][i]});
        return found;
    }

private:
    StandardHost fHost;
    Instance fInstance;
    std::array<float, kFrames> fInput{};
    std::array<std::array<float, kFrames>, kOutputCount> fOutputs{};
    std::array<float, kControlCount> fControls{};
};

void PrintTo(const TimeRig::Slice& slice, std::ostream* stream) {
    *stream << "{frame " << slice.start << ", new beat " << slice.newBeat << "}";
}

using Slices = std::vector<TimeRig::Slice>;

struct FieldCase {
    const char* name;
    Property property;
    Control field;
    float expected;
};

// Every field from every number type; real values for the integer fields
// count from the start of their unit.
const FieldCase kFieldCases[] = {
    {"FrameLong", {LV2_TIME__frame, asLong(96000)}, kFrame, 96000.0f},
    {"FrameInt", {LV2_TIME__frame, asInt(480)}, kFrame, 480.0f},
    {"FrameDouble", {LV2_TIME__frame, asDouble(1234.75)}, kFrame, 1234.0f},
    {"BarLong", {LV2_TIME__bar, asLong(7)}, kBar, 7.0f},
    {"BarFloat", {LV2_TIME__bar, asFloat(-0.5f)}, kBar, -1.0f},
    {"BeatDouble", {LV2_TIME__beat, asDouble(17.25)}, kBeat, 17.25f},
    {"BeatInt", {LV2_TIME__beat, asInt(9)}, kBeat, 9.0f},
    {"BarBeatFloat", {LV2_TIME__barBeat, asFloat(2.5f)}, kBarBeat, 2.5f},
    {"BarBeatLong", {LV2_TIME__barBeat, asLong(3)}, kBarBeat, 3.0f},
    {"BeatsPerBarFloat", {LV2_TIME__beatsPerBar, asFloat(7.0f)}, kBeatsPerBar, 7.0f},
    {"BeatsPerBarDouble", {LV2_TIME__beatsPerBar, asDouble(3.5)}, kBeatsPerBar, 3.5f},
    {"BeatUnitInt", {LV2_TIME__beatUnit, asInt(8)}, kBeatUnit, 8.0f},
    {"BeatUnitDouble", {LV2_TIME__beatUnit, asDouble(4.0)}, kBeatUnit, 4.0f},
    {"TempoFloat", {LV2_TIME__beatsPerMinute, asFloat(93.7f)}, kBeatsPerMinute, 93.7f},
    {"TempoDouble", {LV2_TIME__beatsPerMinute, asDouble(120.0)}, kBeatsPerMinute, 120.0f},
    {"TempoInt", {LV2_TIME__beatsPerMinute, asInt(140)}, kBeatsPerMinute, 140.0f},
    {"SpeedFloat", {LV2_TIME__speed, asFloat(1.0f)}, kSpeed, 1.0f},
    {"SpeedLong", {LV2_TIME__speed, asLong(2)}, kSpeed, 2.0f},
    {"SpeedDouble", {LV2_TIME__speed, asDouble(-0.5)}, kSpeed, -0.5f},
};

// One instance takes every case in turn: each report replaces the record,
// so only the one field it carries is valid afterwards.
TEST(TimePosition, EveryFieldFromEveryNumberTypeAndNothingElse) {
    TimeRig rig;
    ASSERT_TRUE(rig.valid());
    for (const FieldCase& c : kFieldCases) {
        SCOPED_TRACE(c.name);
        Events events(rig.map());
        events.addPosition(0, {c.property});
        rig.run(events);
        const uint32_t speedBits = bitOf(kSpeed) | bitOf(kPlaying);
        EXPECT_EQ(rig.validBits(), c.field == kSpeed ? speedBits : bitOf(c.field));
        EXPECT_EQ(rig.control(c.field), c.expected);
        if (c.field == kSpeed) {
            EXPECT_EQ(rig.control(kPlaying), 1.0f);
        }
    }
}

TEST(TimePosition, FullReportFillsTheRecordAndSpeedZeroIsStopped) {
    TimeRig rig;
    ASSERT_TRUE(rig.valid());
    Events events(rig.map());
    events.addPosition(0, {{LV2_TIME__frame, asLong(44100)},
                           {LV2_TIME__speed, asFloat(0.0f)},
                           {LV2_TIME__bar, asLong(3)},
                           {LV2_TIME__barBeat, asFloat(1.5f)},
                           {LV2_TIME__beat, asDouble(13.5)},
                           {LV2_TIME__beatUnit, asInt(4)},
                           {LV2_TIME__beatsPerBar, asFloat(4.0f)},
                           {LV2_TIME__beatsPerMinute, asFloat(120.0f)}});
    rig.run(events);
    EXPECT_EQ(rig.validBits(), 0x1FFu);
    const std::array<float, kControlCount> expected = {511.0f, 0.0f, 44100.0f, 3.0f,   13.5f,
                                                       1.5f,   4.0f, 4.0f,     120.0f, 0.0f};
    for (uint32_t i = 0; i < kControlCount; ++i)
        EXPECT_EQ(rig.control(static_cast<Control>(i)), expected[i]) << "control " << i;
}

struct SkipCase {
    const char* name;
    std::vector<Property> properties;
    uint32_t validBits; // beat 2 always comes along, so the report is seen
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// The reader owns these rules for every plug-in on the framework: a plug-in's
// own tests send one of them, to show it reads its reports through it.
const SkipCase kSkipCases[] = {
    {"TempoAsText", {{LV2_TIME__beatsPerMinute, asString("120")}}, 0},
    {"TempoAsVector", {{LV2_TIME__beatsPerMinute, asVector()}}, 0},
    {"TempoAsBool", {{LV2_TIME__beatsPerMinute, asBool(true)}}, 0},
    {"TempoNaN", {{LV2_TIME__beatsPerMinute, asDouble(kNaN)}}, 0},
    {"TempoInfinite", {{LV2_TIME__beatsPerMinute, asFloat(kInfinity)}}, 0},
    {"TempoMinusInfinity", {{LV2_TIME__beatsPerMinute, asDouble(-kInfinity)}}, 0},
    {"SpeedNaN", {{LV2_TIME__speed, asFloat(kNaN)}}, 0},
    {"SpeedMinusInfinity", {{LV2_TIME__speed, asDouble(-kInfinity)}}, 0},
    {"BarBeatInfinite", {{LV2_TIME__barBeat, asDouble(kInfinity)}}, 0},
    {"FrameBeyondItsRange", {{LV2_TIME__frame, asDouble(1e300)}}, 0},
    {"FrameNaN", {{LV2_TIME__frame, asFloat(kNaN)}}, 0},
    {"BeatUnitBeyondItsRange", {{LV2_TIME__beatUnit, asLong(1099511627776)}}, 0},
    {"UnknownKey", {{LV2_TIME__framesPerSecond, asFloat(48000.0f)}}, 0},
    {"KeyOfAnotherVocabulary", {{LV2_ATOM__Float, asFloat(1.0f)}}, 0},
    // The usable one of two values for one key stands.
    {"TextThenNumber",
     {{LV2_TIME__beatsPerMinute, asString("120")}, {LV2_TIME__beatsPerMinute, asInt(90)}},
     bitOf(kBeatsPerMinute)},
    {"NumberThenNaN",
     {{LV2_TIME__beatsPerMinute, asFloat(90.0f)}, {LV2_TIME__beatsPerMinute, asFloat(kNaN)}},
     bitOf(kBeatsPerMinute)},
};

TEST(TimePosition, UnusableValuesAndUnknownKeysAreSkipped) {
    TimeRig rig;
    ASSERT_TRUE(rig.valid());
    for (const SkipCase& c : kSkipCases) {
        SCOPED_TRACE(c.name);
        std::vector<Property> properties = c.properties;
        properties.push_back({LV2_TIME__beat, asDouble(2.0)});
        Events events(rig.map());
        events.addPosition(0, properties);
        rig.run(events);
        EXPECT_EQ(rig.validBits(), c.validBits | bitOf(kBeat));
        EXPECT_EQ(rig.slices(), (Slices{{0, 2.0f}}));
        if (c.validBits == bitOf(kBeatsPerMinute)) {
            EXPECT_EQ(rig.control(kBeatsPerMinute), 90.0f);
        }
    }
}

// Reports at these frames, each with its own beat, in this order.
struct Stamp {
    int64_t frame;
    double beat;
};

struct SplitCase {
    const char* name;
    std::vector<Stamp> stamps;
    Slices slices;
};

const SplitCase kSplitCases[] = {
    {"None", {}, {{0, kNoNewReport}}},
    {"AtTheFirstFrame", {{0, 1.0}}, {{0, 1.0f}}},
    {"InsideTheBlock", {{10, 1.0}, {40, 2.0}}, {{0, kNoNewReport}, {10, 1.0f}, {40, 2.0f}}},
    {"AtTheLastFrame", {{63, 5.0}}, {{0, kNoNewReport}, {63, 5.0f}}},
    // One run call for several reports at one frame: the last one wins.
    {"TwoAtOneFrame", {{20, 1.0}, {20, 3.0}}, {{0, kNoNewReport}, {20, 3.0f}}},
    // Time does not run backwards: a late report takes effect where the
    // block has got to.
    {"OutOfOrder", {{40, 1.0}, {10, 2.0}}, {{0, kNoNewReport}, {40, 2.0f}}},
    {"BeforeTheBlock", {{-5, 4.0}}, {{0, 4.0f}}},
};

TEST(TimePosition, BlockIsSplitWhereReportsTakeEffect) {
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.name);
        TimeRig rig;
        ASSERT_TRUE(rig.valid());
        Events events(rig.map());
        for (const Stamp& stamp : c.stamps)
            events.beatAt(stamp.frame, stamp.beat);
        rig.run(events);
        EXPECT_EQ(rig.slices(), c.slices);
        // Every slice got the buffers from its own first frame on.
        EXPECT_EQ(rig.passedThrough(), rig.input());
        // The record is the last report's; a report is new to one call only.
        if (!c.stamps.empty()) {
            EXPECT_EQ(rig.control(kBeat), c.slices.back().newBeat);
        }
        rig.runQuiet();
        EXPECT_EQ(rig.slices(), (Slices{{0, kNoNewReport}}));
        EXPECT_EQ(rig.control(kBeat), c.stamps.empty() ? 0.0f : c.slices.back().newBeat);
    }
}

// Reports that the block cannot show reach the plug-in at the first frame
// of the next run call.
TEST(TimePosition, ReportAtTheBlockEndOrWithoutFramesIsNewInTheNextRun) {
    TimeRig rig;
    ASSERT_TRUE(rig.valid());
    {
        Events events(rig.map());
        events.beatAt(kFrames, 6.0);
        events.beatAt(kFrames + 100, 7.0);
        rig.run(events);
        EXPECT_EQ(rig.slices(), (Slices{{0, kNoNewReport}}));
    }
    rig.runQuiet();
    EXPECT_EQ(rig.slices(), (Slices{{0, 7.0f}}));
    {
        Events events(rig.map());
        events.beatAt(0, 8.0);
        rig.run(events, 0);
    }
    rig.runQuiet();
    EXPECT_EQ(rig.slices(), (Slices{{0, 8.0f}}));
}

// A plug-in that takes its blocks whole reads each report at the frame where
// a split block would have started a run call, and sees the same records:
// the same block sequences, through the probe built both ways, write the same.
TEST(TimePosition, WholeBlocksSeeTheReportsWhereSplitBlocksStart) {
    std::vector<std::vector<Stamp>> blocks;
    for (const SplitCase& c : kSplitCases)
        blocks.push_back(c.stamps);
    blocks.push_back({{kFrames, 6.0}, {kFrames + 100, 7.0}}); // both at the end: the next block's
    blocks.push_back({});
    blocks.push_back({{kFrames, 8.0}});
    blocks.push_back({{0, 9.0}, {30, 10.0}}); // replaces the one carried over
    TimeRig split(Module::TimeProbe);
    TimeRig whole(Module::WholeBlockTimeProbe);
    ASSERT_TRUE(split.valid());
    ASSERT_TRUE(whole.valid());
    for (size_t b = 0; b < blocks.size(); ++b) {
        SCOPED_TRACE(b);
        for (TimeRig* rig : {&split, &whole}) {
            Events events(rig->map());
            for (const Stamp& stamp : blocks[b])
                events.beatAt(stamp.frame, stamp.beat);
            rig->run(events);
        }
        EXPECT_EQ(whole.slices(), split.slices());
        EXPECT_EQ(whole.outputs(), split.outputs());
        EXPECT_EQ(whole.controls(), split.controls());
    }
}

// What a careless or hostile host may send; nothing of it may be read
// beyond the sizes the host declared, or pass for a report.
TEST(TimePosition, MalformedAtomsAreSkippedSafely) {
    TimeRig rig;
    ASSERT_TRUE(rig.valid());
    UridMap& map = rig.map();
    const auto expectOnlyBeat = [&](float beat) {
        EXPECT_EQ(rig.validBits(), bitOf(kBeat));
        EXPECT_EQ(rig.control(kBeat), beat);
    };
    {
        SCOPED_TRACE("an object of another type, a MIDI event, a text and a number");
        Events events(map);
        events.addObject(10, LV2_ATOM__Object, {{LV2_TIME__beat, asDouble(1.0)}});
        events.midiAt(20);
        events.addAtom(22, asString("120 BPM"));
        // Its bytes are an object's head of type time:Position.
        events.addAtom(24, asLong(int64_t{map.map(LV2_TIME__Position)} << 32));
        events.beatAt(30, 2.0);
        rig.run(events);
        EXPECT_EQ(rig.slices(), (Slices{{0, kNoNewReport}, {30, 2.0f}}));
        expectOnlyBeat(2.0f);
    }
    {
        SCOPED_TRACE("a blank object, as older hosts send");
        Events events(map);
        LV2_Atom_Object* object = events.addPosition(5, {{LV2_TIME__beat, asDouble(3.0)}});
        object->atom.type = map.map(LV2_ATOM__Blank);
        rig.run(events);
        EXPECT_EQ(rig.slices(), (Slices{{0, kNoNewReport}, {5, 3.0f}}));
    }
    {
        SCOPED_TRACE("a property that claims more than its object holds");
        Events events(map);
        LV2_Atom_Object* object =
            events.addPosition(0, {{LV2_TIME__beat, asDouble(4.0)}, {LV2_TIME__bar, asLong(2)}});
        LV2_Atom_Property_Body* bar = lv2_atom_object_next(lv2_atom_object_begin(&object->body));
        bar->value.size = 1u << 20;
        rig.run(events);
        EXPECT_EQ(rig.slices(), (Slices{{0, 4.0f}}));
        expectOnlyBeat(4.0f);
    }
    {
        SCOPED_TRACE("a number shorter than its type");
        Events events(map);
        LV2_Atom_Object* object =
            events.addPosition(0, {{LV2_TIME__bar, asLong(2)}, {LV2_TIME__beat, asDouble(5.0)}});
        lv2_atom_object_begin(&object->body)->value.size = 4;
        rig.run(events);
        // The short value is skipped; the next property starts where the
        // declared size ends, padded, which is where the forge put it.
        expectOnlyBeat(5.0f);
    }
    {
        SCOPED_TRACE("an object too short for its header");
        Events events(map);
        events.addPosition(0, {})->atom.size = 4;
        rig.run(events);
        EXPECT_EQ(rig.slices(), (Slices{{0, kNoNewReport}}));
    }
    {
        SCOPED_TRACE("an event that claims more than the sequence holds");
        Events events(map);
        events.beatAt(10, 6.0);
        events.beatAt(20, 7.0);
        lv2_atom_sequence_begin(&events.sequence()->body)->body.size = 1u << 20;
        rig.run(events);
        EXPECT_EQ(rig.slices(), (Slices{{0, kNoNewReport}}));
        expectOnlyBeat(5.0f); // the last sound report stands
    }
    {
        SCOPED_TRACE("a sequence too short for its header, or of another type");
        Events events(map);
        events.beatAt(10, 8.0);
        events.sequence()->atom.size = 4;
        rig.run(events);
        EXPECT_EQ(rig.slices(), (Slices{{0, kNoNewReport}}));
        Events chunk(map);
        chunk.beatAt(10, 8.0);
        chunk.sequence()->atom.type = map.map(LV2_ATOM__Chunk);
        rig.run(chunk);
        EXPECT_EQ(rig.slices(), (Slices{{0, kNoNewReport}}));
    }
    {
        SCOPED_TRACE("a sequence stamped in beats");
        Events events(map);
        events.beatAt(30, 9.0);
        events.sequence()->body.unit = map.map(LV2_ATOM__beatTime);
        rig.run(events);
        EXPECT_EQ(rig.slices(), (Slices{{0, 9.0f}}));
    }
    {
        SCOPED_TRACE("no event port connected");
        rig.run(nullptr);
        EXPECT_EQ(rig.slices(), (Slices{{0, kNoNewReport}}));
        EXPECT_EQ(rig.passedThrough(), rig.input());
    }
}

// Audio thread: reading reports and splitting the block allocate nothing.
TEST(TimePosition, RunWithReportsAllocatesNothing) {
    TimeRig rig;
    ASSERT_TRUE(rig.valid());
    Events events(rig.map());
    events.addPosition(3, {{LV2_TIME__frame, asLong(480)},
                           {LV2_TIME__speed, asFloat(1.0f)},
                           {LV2_TIME__beatsPerMinute, asString("120")}});
    events.midiAt(7);
    events.beatAt(17, 1.0);
    events.beatAt(17, 2.0);
    rig.run(events); // the first run may set up what it needs once
    const TestSupport::AllocationCounter counter;
    for (int i = 0; i < 8; ++i)
        rig.run(events);
    EXPECT_EQ(counter.allocations(), 0u);
    EXPECT_EQ(rig.slices(), (Slices{{0, kNoNewReport}, {3, 0.0f}, {17, 2.0f}}));
}

} // namespace
} // namespace Lv2TestHost
