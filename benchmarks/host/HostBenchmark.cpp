// SPDX-License-Identifier: BSL-1.0
// Our plug-in beside the LV2 phasers people would pick instead, each loaded
// through lilv into this one process and fed the same 48 kHz input, at the
// block lengths hosts run (1 frame for sample-accurate splitting up to 4096),
// with controls held and with controls automated on every block. Prints
// Google Benchmark's own lines, then the median cost per frame and channel of
// every plug-in and, for every installed peer, the ratio ours/peer.
#include "Lv2Host.hpp"
#include "Noise.hpp"
#include "PhaserSettings.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kSampleRate = 48000.0;
constexpr uint32_t kBlockLengths[] = {1, 8, 32, 64, 512, 4096};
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

struct Candidate {
    const char* label;
    const char* package;
    const char* uri;
};

// Ours first, then the phasers Debian packages as LV2 plug-ins, by URI.
constexpr Candidate kCandidates[] = {
    {"Orvel phaser Ext", "this build", PhaserSettings::kUri},
    {"LFO Phaser", "swh-lv2", "http://plugin.org.uk/swh-plugins/lfoPhaser"},
    {"Auto phaser", "swh-lv2", "http://plugin.org.uk/swh-plugins/autoPhaser"},
    {"Calf Phaser", "calf-plugins", "http://calf.sourceforge.net/plugins/Phaser"},
    {"GxPhaser", "guitarix-lv2", "http://guitarix.sourceforge.net/plugins/gx_phaser#_phaser"},
};

struct Subject {
    Candidate candidate;
    const LilvPlugin* plugin; // nullptr: not installed
    std::vector<OrvelHost::PortInfo> ports;
    uint32_t channels; // audio outputs
    bool isOurs() const { return std::strcmp(candidate.uri, PhaserSettings::kUri) == 0; }
};

// A sawtooth chord with noise, and the 0.5 Hz LFO phase ramp for our plug-in.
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

// Moves every control input that is not a toggle along a triangle across the
// middle half of its range, one step per block: integer controls by 1, others
// by a 64th of the swing, so that every block sees new values. For our
// plug-in that is depth, bass cut and mix; bypass and colour stay put.
class Automation {
public:
    explicit Automation(const std::vector<OrvelHost::PortInfo>& ports) {
        for (const OrvelHost::PortInfo& port : ports) {
            if (port.kind == OrvelHost::PortKind::ControlInput && !port.toggled &&
                port.maximum > port.minimum) {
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
// defaults, audio inputs to the signal (our second input to the LFO ramp),
// anything else to a zeroed buffer.
class Rig {
public:
    Rig(const Subject& subject, uint32_t blockLength, Controls controls)
        : fInstance(subject.plugin, kSampleRate, blockLength), fControls(subject.ports.size()),
          fScratch(subject.ports.size()), fAutomation(subject.ports),
          fAutomated(controls == Controls::Automated) {
        for (const OrvelHost::PortInfo& port : subject.ports) {
            fControls[port.index] = port.defaultValue;
            fScratch[port.index].assign(std::max<uint32_t>(blockLength, 2048), 0.0f);
            const bool control = port.kind == OrvelHost::PortKind::ControlInput ||
                                 port.kind == OrvelHost::PortKind::ControlOutput;
            fInstance.connect(port.index,
                              control ? &fControls[port.index] : fScratch[port.index].data());
            if (port.kind == OrvelHost::PortKind::AudioInput) {
                const bool lfoInput = !fInputs.empty() && subject.isOurs();
                fInputs.push_back(
                    {port.index, lfoInput ? signal().lfo.data() : signal().audio.data()});
            }
        }
        fInstance.activate();
    }

    // Audio class: moves the automated controls, connects the inputs to the
    // block at position and runs it. The same few steps for every plug-in.
    void run(size_t position, uint32_t frames) {
        if (fAutomated) {
            fAutomation.advance(fControls);
        }
        for (const Input& input : fInputs) {
            fInstance.connect(input.port, const_cast<float*>(input.source + position));
        }
        fInstance.run(frames);
    }

private:
    struct Input {
        uint32_t port;
        const float* source;
    };

    OrvelHost::Instance fInstance;
    std::vector<float> fControls;
    std::vector<std::vector<float>> fScratch;
    std::vector<Input> fInputs;
    Automation fAutomation;
    bool fAutomated;
};

struct Case {
    const Subject* subject;
    uint32_t blockLength;
    Controls controls;
};

void runCase(benchmark::State& state, Case run) {
    const uint32_t blockLength = run.blockLength;
    Rig rig(*run.subject, blockLength, run.controls);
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
    for (auto _ : state) {
        rig.run(position, blockLength);
        benchmark::ClobberMemory();
        advance();
    }
    state.SetItemsProcessed(state.iterations() * blockLength);
}

std::string benchmarkName(const Subject& subject, uint32_t blockLength, Controls controls) {
    return std::string(subject.candidate.label) + "/block:" + std::to_string(blockLength) + "/" +
           controlsName(controls);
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

    // The median ns per frame and channel, or a negative value when the
    // benchmark did not run.
    double perFrameAndChannel(const Subject& subject, uint32_t blockLength,
                              Controls controls) const {
        const auto found = fMedians.find(benchmarkName(subject, blockLength, controls));
        if (subject.plugin == nullptr || found == fMedians.end()) {
            return -1.0;
        }
        return found->second / blockLength / subject.channels;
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

// Every installed plug-in's cost, one column per plug-in, as a Markdown table.
void printCosts(const std::vector<const Subject*>& installed, const MedianReporter& reporter) {
    std::printf("\nMedian ns per frame and channel at %.0f Hz\n\n| block | controls |",
                kSampleRate);
    for (const Subject* subject : installed) {
        std::printf(" %s |", subject->candidate.label);
    }
    std::printf("\n|---|---|");
    for (size_t i = 0; i < installed.size(); ++i) {
        std::printf("---|");
    }
    std::printf("\n");
    for (const Controls controls : kControlModes) {
        for (const uint32_t blockLength : kBlockLengths) {
            std::printf("| %u | %s |", blockLength, controlsName(controls));
            for (const Subject* subject : installed) {
                std::printf(
                    " %s |",
                    figure(reporter.perFrameAndChannel(*subject, blockLength, controls)).c_str());
            }
            std::printf("\n");
        }
    }
}

// Per peer: ours/peer with both held, with both automated, and ours automated
// against the peer held (what a host pays for our automation).
void printRatios(const Subject& ours, const Subject& peer, const MedianReporter& reporter) {
    std::printf("\nours/%s (%s), same run\n\n", peer.candidate.label, peer.candidate.package);
    std::printf("| block | held | automated | ours automated / peer held |\n|---|---|---|---|\n");
    for (const uint32_t blockLength : kBlockLengths) {
        const auto cost = [&](const Subject& subject, Controls controls) {
            return reporter.perFrameAndChannel(subject, blockLength, controls);
        };
        std::printf("| %u | %s | %s | %s |\n", blockLength,
                    ratio(cost(ours, Controls::Held), cost(peer, Controls::Held)).c_str(),
                    ratio(cost(ours, Controls::Automated), cost(peer, Controls::Automated)).c_str(),
                    ratio(cost(ours, Controls::Automated), cost(peer, Controls::Held)).c_str());
    }
}

void printTables(const std::vector<Subject>& all, const MedianReporter& reporter) {
    std::vector<const Subject*> installed;
    for (const Subject& subject : all) {
        if (subject.plugin != nullptr) {
            installed.push_back(&subject);
        } else {
            std::printf("%s (%s): not installed, skipped\n", subject.candidate.label,
                        subject.candidate.package);
        }
    }
    printCosts(installed, reporter);
    const Subject& ours = all.front();
    if (ours.plugin == nullptr) {
        return;
    }
    for (const Subject* peer : installed) {
        if (!peer->isOurs()) {
            printRatios(ours, *peer, reporter);
        }
    }
}

// Short interleaved repetitions and medians unless the command line says
// otherwise: 48 benchmarks of 15 repetitions still finish in a few minutes.
std::vector<char*> withDefaults(int argc, char** argv) {
    static char repetitions[] = "--benchmark_repetitions=15";
    static char minTime[] = "--benchmark_min_time=0.1";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args{argv[0], repetitions, minTime, interleave, aggregates};
    args.insert(args.end(), argv + 1, argv + argc);
    return args;
}

} // namespace

int main(int argc, char** argv) {
    OrvelHost::World world;
    // The build tree's bundle first: lilv keeps the first copy of a URI it sees.
    world.loadBundle(ORVEL_BUNDLE_DIR);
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
        for (const Controls controls : kControlModes) {
            for (const uint32_t blockLength : kBlockLengths) {
                benchmark::RegisterBenchmark(benchmarkName(subject, blockLength, controls).c_str(),
                                             runCase, Case{&subject, blockLength, controls})
                    ->Unit(benchmark::kNanosecond)
                    ->UseRealTime();
            }
        }
    }
    std::vector<char*> args = withDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printTables(all, reporter);
    return 0;
}
