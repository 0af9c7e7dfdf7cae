// SPDX-License-Identifier: BSL-1.0
// Our plug-ins beside the LV2 phasers people would pick instead, each loaded
// through lilv into this one process and fed the same 48 kHz input, at the
// block lengths hosts run (1 frame for sample-accurate splitting up to 4096),
// with controls held and with controls automated on every block. Every case
// runs under both floating-point modes a host's audio thread may have
// (flush-to-zero off, or flush-to-zero and denormals-are-zero set by the
// host) and with both ways hosts connect ports (the audio inputs alone before
// each run, or every port before every run as Ardour does). Prints Google
// Benchmark's own lines, then the median cost per frame and channel of every
// plug-in, the ratio ours/peer for every installed peer, and the ratios
// Orvel phaser is judged by.
#include "FloatingPointControl.hpp"
#include "Lv2Host.hpp"
#include "Noise.hpp"
#include "PhaserLfoSettings.hpp"
#include "PhaserSettings.hpp"

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::FpControl;

constexpr double kSampleRate = 48000.0;
constexpr uint32_t kBlockLengths[] = {1, 8, 32, 64, 256, 512, 4096};
// The block length at which Orvel phaser's ratios are judged.
constexpr uint32_t kJudgedBlockLength = 256;
constexpr size_t kSignalFrames = 2 * 48000;
// Run before each measurement: two seconds at the sample rate.
constexpr uint32_t kSettleFrames = 2 * 48000;

// Held: the controls stay at their defaults. Automated: they move on every
// block, as a host playing automation curves sends them.
enum class Controls { Held, Automated };
constexpr Controls kControlModes[] = {Controls::Held, Controls::Automated};

const char* controlsName(Controls controls) {
    return controls == Controls::Held ? "held" : "automated";
}

// The host thread's flush bits while a plug-in runs: many hosts set both
// before processing, others leave the processor's default.
enum class FloatMode { FlushOff, FlushOn };

// How the host connects ports: the audio inputs alone before each run (the
// rest stays where it was connected first), or every port before every run,
// the event buffers made ready again, as Ardour does.
enum class Wiring { Inputs, EveryPort };

struct Condition {
    FloatMode mode;
    Wiring wiring;
};

constexpr Condition kConditions[] = {{FloatMode::FlushOff, Wiring::Inputs},
                                     {FloatMode::FlushOn, Wiring::Inputs},
                                     {FloatMode::FlushOff, Wiring::EveryPort},
                                     {FloatMode::FlushOn, Wiring::EveryPort}};

// For benchmark names.
std::string conditionName(Condition condition) {
    return std::string(condition.mode == FloatMode::FlushOff ? "ftz+daz:off" : "ftz+daz:on") +
           (condition.wiring == Wiring::Inputs ? "/connect:inputs" : "/connect:every-port");
}

// For table headings.
std::string conditionTitle(Condition condition) {
    return std::string(condition.mode == FloatMode::FlushOff ? "FTZ off" : "FTZ+DAZ") +
           (condition.wiring == Wiring::Inputs ? ", inputs" : ", every port");
}

// The modes alone: the status flags that processing raises change no mode.
FpControl modeBits(FpControl control) {
    return control & ~TestSupport::kStatusFlags;
}

// The thread's register for a case: the host's own modes with the flush
// bits cleared or set.
FpControl controlFor(FpControl host, FloatMode mode) {
    const FpControl plain = modeBits(host) & ~TestSupport::kAnyFlush;
    return mode == FloatMode::FlushOff ? plain : plain | TestSupport::kAnyFlush;
}

bool threadHas(FpControl control) {
    return modeBits(TestSupport::readControl()) == modeBits(control);
}

// Puts the thread's floating-point control register back as it was when the
// scope began: around a plug-in's instantiate and activate, which may change
// it for good (GxPhaser's instantiate sets flush-to-zero and never clears
// it), so that no later case runs in a mode an earlier plug-in left.
class KeptFloatMode {
public:
    KeptFloatMode() : fSaved(TestSupport::readControl()) {}
    ~KeptFloatMode() { TestSupport::writeControl(fSaved); }
    KeptFloatMode(const KeptFloatMode&) = delete;
    KeptFloatMode& operator=(const KeptFloatMode&) = delete;

    FpControl saved() const { return fSaved; }

private:
    FpControl fSaved;
};

// Ours fed the LFO ramp on a second input, ours with the LFO built in, or
// another project's phaser.
enum class Role { ExternalLfo, BuiltInLfo, Peer };

struct Candidate {
    const char* label;
    const char* package;
    const char* uri;
    Role role;
};

constexpr const char* kMonoUri = PhaserLfoSettings::kMonoUri;
constexpr const char* kStereoUri = PhaserLfoSettings::kStereoUri;
constexpr char kCalfUri[] = "http://calf.sourceforge.net/plugins/Phaser";

// Ours first, then the phasers Debian packages as LV2 plug-ins, by URI.
constexpr Candidate kCandidates[] = {
    {"Orvel phaser Ext", "this build", PhaserSettings::kUri, Role::ExternalLfo},
    {"Orvel phaser", "this build", kMonoUri, Role::BuiltInLfo},
    {"Orvel phaser stereo", "this build", kStereoUri, Role::BuiltInLfo},
    {"LFO Phaser", "swh-lv2", "http://plugin.org.uk/swh-plugins/lfoPhaser", Role::Peer},
    {"Auto phaser", "swh-lv2", "http://plugin.org.uk/swh-plugins/autoPhaser", Role::Peer},
    {"Calf Phaser", "calf-plugins", kCalfUri, Role::Peer},
    {"GxPhaser", "guitarix-lv2", "http://guitarix.sourceforge.net/plugins/gx_phaser#_phaser",
     Role::Peer},
};

// The controls automated on ours: the phaser's depth, bass cut and mix, all
// that Orvel phaser Ext has besides its toggles; Orvel phaser's LFO controls
// stay put, so that the two products move the same three.
constexpr const char* kOurAutomatedSymbols[] = {"feedback_depth", "feedback_hpf_cutoff", "mix"};

struct Subject {
    Candidate candidate;
    const LilvPlugin* plugin; // nullptr: not installed
    std::vector<OrvelHost::PortInfo> ports;
    uint32_t channels; // audio outputs
    bool isPeer() const { return candidate.role == Role::Peer; }
};

// The installed subject with this URI, or nullptr.
const Subject* installed(const std::vector<Subject>& all, const char* uri) {
    for (const Subject& subject : all) {
        if (subject.plugin != nullptr && std::strcmp(subject.candidate.uri, uri) == 0) {
            return &subject;
        }
    }
    return nullptr;
}

// A sawtooth chord with noise, and the 0.5 Hz LFO phase ramp that Orvel
// phaser's built-in LFO makes at its defaults, precomputed for the Ext.
struct Signal {
    std::vector<float> audio;
    std::vector<float> lfo;

    Signal() : audio(kSignalFrames), lfo(kSignalFrames) {
        TestSupport::Noise noise(1);
        for (size_t n = 0; n < kSignalFrames; ++n) {
            double value = 0.05 * noise.nextBipolar();
            for (const double frequency : {110.0, 138.6, 164.8}) {
                const double period = kSampleRate / frequency;
                value += 0.2 * (2.0 * std::fmod(static_cast<double>(n), period) / period - 1.0);
            }
            audio[n] = static_cast<float>(value);
            const double phase = 0.5 * static_cast<double>(n) / kSampleRate;
            lfo[n] = static_cast<float>(phase - std::floor(phase));
        }
    }
};

const Signal& signal() {
    static const Signal kSignal;
    return kSignal;
}

bool isAutomated(const Subject& subject, const OrvelHost::PortInfo& port) {
    if (port.kind != OrvelHost::PortKind::ControlInput || !(port.maximum > port.minimum)) {
        return false;
    }
    if (subject.isPeer()) {
        return !port.toggled;
    }
    return std::any_of(std::begin(kOurAutomatedSymbols), std::end(kOurAutomatedSymbols),
                       [&](const char* symbol) { return port.symbol == symbol; });
}

// Moves the automated controls along a triangle across the middle half of
// their ranges, one step per block: integer controls by 1, others by a 64th
// of the swing, so that every block sees new values. A peer's automated
// controls are all that are not toggles.
class Automation {
public:
    explicit Automation(const Subject& subject) {
        for (const OrvelHost::PortInfo& port : subject.ports) {
            if (isAutomated(subject, port)) {
                fLanes.push_back(laneFor(port));
            }
        }
    }

    // Audio class: writes the next block's values; allocates nothing.
    void advance(std::vector<float>& controls) {
        ++fBlock;
        for (const Lane& lane : fLanes) {
            const uint32_t position = fBlock % (2 * lane.steps);
            const uint32_t step = position < lane.steps ? position : 2 * lane.steps - position;
            controls[lane.index] = lane.low + static_cast<float>(step) * lane.increment;
        }
    }

private:
    struct Lane {
        uint32_t index;
        float low;
        float increment;
        uint32_t steps; // from low to the top of the swing
    };

    static Lane laneFor(const OrvelHost::PortInfo& port) {
        const float range = port.maximum - port.minimum;
        if (port.integer) {
            const float low = std::round(port.minimum + 0.25f * range);
            const float steps = std::max(1.0f, std::round(0.5f * range));
            return {port.index, low, 1.0f, static_cast<uint32_t>(steps)};
        }
        constexpr uint32_t kSteps = 64;
        return {port.index, port.minimum + 0.25f * range, 0.5f * range / kSteps, kSteps};
    }

    std::vector<Lane> fLanes;
    uint32_t fBlock = 0;
};

// One instance with every port connected as a host would: controls at their
// defaults, audio inputs to the signal (the Ext's second input to the LFO
// ramp), event ports to buffers made ready as hosts do, anything else to a
// zeroed buffer.
class Rig {
public:
    Rig(const Subject& subject, uint32_t blockLength, Controls controls, Wiring wiring)
        : fControls(subject.ports.size()), fBuffers(subject.ports.size()), fAutomation(subject),
          fAutomated(controls == Controls::Automated), fEveryPort(wiring == Wiring::EveryPort) {
        const KeptFloatMode hostMode;
        fInstance = std::make_unique<OrvelHost::Instance>(subject.plugin, kSampleRate, blockLength);
        fSequenceType = fInstance->urids().map(LV2_ATOM__Sequence);
        fChunkType = fInstance->urids().map(LV2_ATOM__Chunk);
        bool audioInputSeen = false;
        for (const OrvelHost::PortInfo& port : subject.ports) {
            fControls[port.index] = port.defaultValue;
            std::vector<float>& buffer = fBuffers[port.index];
            buffer.assign(std::max<uint32_t>(blockLength, 2048), 0.0f);
            switch (port.kind) {
            case OrvelHost::PortKind::ControlInput:
            case OrvelHost::PortKind::ControlOutput:
                fPorts.push_back({port.index, &fControls[port.index], false});
                break;
            case OrvelHost::PortKind::AudioInput: {
                const bool lfoInput = audioInputSeen && subject.candidate.role == Role::ExternalLfo;
                const float* source = lfoInput ? signal().lfo.data() : signal().audio.data();
                fPorts.push_back({port.index, const_cast<float*>(source), true});
                audioInputSeen = true;
                break;
            }
            case OrvelHost::PortKind::AudioOutput:
                fPorts.push_back({port.index, buffer.data(), false});
                break;
            case OrvelHost::PortKind::Other:
                fPorts.push_back({port.index, buffer.data(), false});
                fEvents.push_back({buffer.data(),
                                   static_cast<uint32_t>(sizeof(float) * buffer.size()),
                                   port.input});
                break;
            }
        }
        readyEvents();
        connect(0, false);
        fInstance->activate();
    }

    // Audio class: moves the automated controls, connects the ports (the
    // inputs to the block at position) and runs the block. The same few steps
    // for every plug-in.
    void run(size_t position, uint32_t frames) {
        if (fAutomated) {
            fAutomation.advance(fControls);
        }
        if (fEveryPort) {
            readyEvents();
        }
        connect(position, !fEveryPort);
        fInstance->run(frames);
    }

private:
    struct Port {
        uint32_t index;
        float* data;
        bool followsBlock; // an audio input: connected at the block's position
    };

    // An event port's buffer: an input gets an empty sequence, an output the
    // whole buffer to fill, as hosts hand them over before each run.
    struct Event {
        float* buffer;
        uint32_t capacity; // bytes
        bool input;
    };

    // In index order, as hosts walk the ports; inputsOnly leaves every port
    // but the audio inputs where it is.
    void connect(size_t position, bool inputsOnly) {
        for (const Port& port : fPorts) {
            if (port.followsBlock) {
                fInstance->connect(port.index, port.data + position);
            } else if (!inputsOnly) {
                fInstance->connect(port.index, port.data);
            }
        }
    }

    void readyEvents() {
        for (const Event& event : fEvents) {
            const LV2_Atom header =
                event.input ? LV2_Atom{sizeof(LV2_Atom_Sequence_Body), fSequenceType}
                            : LV2_Atom{static_cast<uint32_t>(event.capacity - sizeof(LV2_Atom)),
                                       fChunkType};
            std::memcpy(event.buffer, &header, sizeof header);
        }
    }

    std::unique_ptr<OrvelHost::Instance> fInstance;
    std::vector<float> fControls;
    std::vector<std::vector<float>> fBuffers;
    std::vector<Port> fPorts;
    std::vector<Event> fEvents;
    LV2_URID fSequenceType = 0;
    LV2_URID fChunkType = 0;
    Automation fAutomation;
    bool fAutomated;
    bool fEveryPort;
};

struct Case {
    const Subject* subject;
    uint32_t blockLength;
    Controls controls;
    Wiring wiring;
    FpControl control; // the host thread's register while the plug-in runs
};

void runCase(benchmark::State& state, Case run) {
    const KeptFloatMode hostMode;
    const uint32_t blockLength = run.blockLength;
    Rig rig(*run.subject, blockLength, run.controls, run.wiring);
    if (!threadHas(hostMode.saved())) {
        state.SkipWithError("the host thread's floating-point mode was not restored");
        return;
    }
    TestSupport::writeControl(run.control);
    size_t position = 0;
    const auto advance = [&] {
        position += blockLength;
        position = position + blockLength > kSignalFrames ? 0 : position;
    };
    // Two seconds first: the smoothers come to rest after about one, and a
    // held row should measure the held path from its first iteration.
    for (uint32_t done = 0; done < kSettleFrames; done += blockLength) {
        rig.run(position, blockLength);
        advance();
    }
    if (!threadHas(run.control)) {
        state.SkipWithError("the plug-in's run changed the thread's floating-point mode");
        return;
    }
    for (auto _ : state) {
        rig.run(position, blockLength);
        benchmark::ClobberMemory();
        advance();
    }
    if (!threadHas(run.control)) {
        state.SkipWithError("the plug-in's run changed the thread's floating-point mode");
    }
    state.SetItemsProcessed(state.iterations() * blockLength);
}

std::string benchmarkName(const Subject& subject, uint32_t blockLength, Controls controls,
                          Condition condition) {
    return std::string(subject.candidate.label) + "/block:" + std::to_string(blockLength) + "/" +
           controlsName(controls) + "/" + conditionName(condition);
}

// Keeps the median time per iteration of every benchmark besides printing.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                fMedians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }

    // The median ns per frame, all channels together, or a negative value
    // when the benchmark did not run.
    double perFrame(const Subject& subject, uint32_t blockLength, Controls controls,
                    Condition condition) const {
        const auto found = fMedians.find(benchmarkName(subject, blockLength, controls, condition));
        if (subject.plugin == nullptr || found == fMedians.end()) {
            return -1.0;
        }
        return found->second / blockLength;
    }

    double perFrameAndChannel(const Subject& subject, uint32_t blockLength, Controls controls,
                              Condition condition) const {
        return perFrame(subject, blockLength, controls, condition) / subject.channels;
    }

private:
    std::map<std::string, double> fMedians;
};

std::string figure(double nanoseconds) {
    char text[32] = "-";
    if (nanoseconds > 0.0) {
        std::snprintf(text, sizeof text, "%.2f", nanoseconds);
    }
    return text;
}

std::string ratio(double ours, double peer) {
    char text[32] = "-";
    if (ours > 0.0 && peer > 0.0) {
        std::snprintf(text, sizeof text, "%.2f", ours / peer);
    }
    return text;
}

// A Markdown header row and its rule, given the leading and the repeated
// column names.
void printHeader(const std::vector<std::string>& columns) {
    std::printf("\n|");
    for (const std::string& column : columns) {
        std::printf(" %s |", column.c_str());
    }
    std::printf("\n|");
    for (size_t i = 0; i < columns.size(); ++i) {
        std::printf("---|");
    }
    std::printf("\n");
}

// Held and automated for every condition, as column names.
std::vector<std::string> conditionColumns(std::vector<std::string> columns) {
    for (const Condition condition : kConditions) {
        for (const Controls controls : kControlModes) {
            columns.push_back(conditionTitle(condition) + ": " + controlsName(controls));
        }
    }
    return columns;
}

// Every installed plug-in's cost under one condition, one column per plug-in.
void printCosts(const std::vector<const Subject*>& subjects, const MedianReporter& reporter,
                Condition condition) {
    std::printf("\nMedian ns per frame and channel at %.0f Hz, %s\n", kSampleRate,
                conditionTitle(condition).c_str());
    std::vector<std::string> columns{"block", "controls"};
    for (const Subject* subject : subjects) {
        columns.emplace_back(subject->candidate.label);
    }
    printHeader(columns);
    for (const Controls controls : kControlModes) {
        for (const uint32_t blockLength : kBlockLengths) {
            std::printf("| %u | %s |", blockLength, controlsName(controls));
            for (const Subject* subject : subjects) {
                std::printf(" %s |", figure(reporter.perFrameAndChannel(*subject, blockLength,
                                                                        controls, condition))
                                         .c_str());
            }
            std::printf("\n");
        }
    }
}

// Per peer and per frame and channel: each of ours against the peer with its
// controls held, ours held (held) and ours automated (automated), under
// every condition.
void printRatios(const std::vector<const Subject*>& ours, const Subject& peer,
                 const MedianReporter& reporter) {
    std::printf("\nours/%s (%s) per frame and channel, same run; automated: ours automated, "
                "%s held\n",
                peer.candidate.label, peer.candidate.package, peer.candidate.label);
    printHeader(conditionColumns({"block", "ours"}));
    for (const uint32_t blockLength : kBlockLengths) {
        for (const Subject* subject : ours) {
            std::printf("| %u | %s |", blockLength, subject->candidate.label);
            for (const Condition condition : kConditions) {
                const double held =
                    reporter.perFrameAndChannel(peer, blockLength, Controls::Held, condition);
                for (const Controls controls : kControlModes) {
                    const double cost =
                        reporter.perFrameAndChannel(*subject, blockLength, controls, condition);
                    std::printf(" %s |", ratio(cost, held).c_str());
                }
            }
            std::printf("\n");
        }
    }
}

// A ratio Orvel phaser is judged by: per frame, all channels together.
struct Judged {
    const char* name;
    const char* goal;
    const Subject* ours;
    const Subject* base;
    bool baseAtDefaults; // the base held when ours is automated
};

void printJudged(const std::vector<Judged>& judged, const MedianReporter& reporter) {
    std::printf("\nOrvel phaser's ratios at %u frames per block, ns per frame over all "
                "channels, medians of the same run\n",
                kJudgedBlockLength);
    printHeader(conditionColumns({"ratio", "goal"}));
    for (const Judged& row : judged) {
        std::printf("| %s | %s |", row.name, row.goal);
        for (const Condition condition : kConditions) {
            for (const Controls controls : kControlModes) {
                const auto cost = [&](const Subject* subject, Controls mode) {
                    return subject != nullptr
                               ? reporter.perFrame(*subject, kJudgedBlockLength, mode, condition)
                               : -1.0;
                };
                const Controls baseControls = row.baseAtDefaults ? Controls::Held : controls;
                std::printf(" %s |",
                            ratio(cost(row.ours, controls), cost(row.base, baseControls)).c_str());
            }
        }
        std::printf("\n");
    }
}

void printTables(const std::vector<Subject>& all, const MedianReporter& reporter) {
    std::vector<const Subject*> present;
    std::vector<const Subject*> ours;
    for (const Subject& subject : all) {
        if (subject.plugin == nullptr) {
            std::printf("%s (%s): not installed, skipped\n", subject.candidate.label,
                        subject.candidate.package);
            continue;
        }
        present.push_back(&subject);
        if (!subject.isPeer()) {
            ours.push_back(&subject);
        }
    }
    for (const Condition condition : kConditions) {
        printCosts(present, reporter, condition);
    }
    for (const Subject* peer : present) {
        if (peer->isPeer()) {
            printRatios(ours, *peer, reporter);
        }
    }
    const Subject* ext = installed(all, PhaserSettings::kUri);
    const Subject* mono = installed(all, kMonoUri);
    const Subject* stereo = installed(all, kStereoUri);
    printJudged(
        {{"mono edition / Orvel phaser Ext fed a precomputed ramp", "<= 1.1", mono, ext, false},
         {"stereo edition / mono edition", "<= 2.1", stereo, mono, false},
         {"stereo edition per stereo frame / Calf Phaser at its defaults", "<= 0.35", stereo,
          installed(all, kCalfUri), true}},
        reporter);
}

// Says which plug-ins change the creating thread's floating-point modes for
// good, as the host sees them when it does not put them back.
void reportModeChanges(const std::vector<Subject>& all) {
    for (const Subject& subject : all) {
        if (subject.plugin == nullptr) {
            continue;
        }
        const KeptFloatMode hostMode;
        OrvelHost::Instance instance(subject.plugin, kSampleRate, kBlockLengths[0]);
        const FpControl after = TestSupport::readControl();
        if (modeBits(after) != modeBits(hostMode.saved())) {
            std::printf("%s: instantiate changed the thread's floating-point control register "
                        "from %#x to %#x; restored after every instantiate\n",
                        subject.candidate.label, static_cast<unsigned>(hostMode.saved()),
                        static_cast<unsigned>(after));
        }
    }
}

// Short interleaved repetitions and medians unless the command line says
// otherwise.
std::vector<char*> withDefaults(int argc, char** argv) {
    static char repetitions[] = "--benchmark_repetitions=15";
    static char minTime[] = "--benchmark_min_time=0.05";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args{argv[0], repetitions, minTime, interleave, aggregates};
    args.insert(args.end(), argv + 1, argv + argc);
    return args;
}

} // namespace

int main(int argc, char** argv) {
    // The modes the host's thread starts with, before any plug-in exists.
    const FpControl hostControl = TestSupport::readControl();
    OrvelHost::World world;
    // The build tree's bundles first: lilv keeps the first copy of a URI it sees.
    world.loadBundle(ORVEL_BUNDLE_DIR);
    world.loadBundle(ORVEL_PHASER_LFO_BUNDLE_DIR);
    world.loadInstalled();
    std::vector<Subject> all;
    for (const Candidate& candidate : kCandidates) {
        all.push_back({candidate, world.findPlugin(candidate.uri), {}, 0});
    }
    for (Subject& subject : all) {
        if (subject.plugin == nullptr) {
            continue;
        }
        subject.ports = world.ports(subject.plugin);
        for (const OrvelHost::PortInfo& port : subject.ports) {
            subject.channels += port.kind == OrvelHost::PortKind::AudioOutput ? 1 : 0;
        }
        for (const Condition condition : kConditions) {
            for (const Controls controls : kControlModes) {
                for (const uint32_t blockLength : kBlockLengths) {
                    const Case run{&subject, blockLength, controls, condition.wiring,
                                   controlFor(hostControl, condition.mode)};
                    benchmark::RegisterBenchmark(
                        benchmarkName(subject, blockLength, controls, condition).c_str(), runCase,
                        run)
                        ->Unit(benchmark::kNanosecond)
                        ->UseRealTime();
                }
            }
        }
    }
    reportModeChanges(all);
    std::vector<char*> args = withDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printTables(all, reporter);
    return 0;
}
