// SPDX-License-Identifier: BSL-1.0
// Our plug-in beside the LV2 phasers people would pick instead, each loaded
// through lilv into this one process and fed the same 48 kHz input. Prints
// Google Benchmark's own lines, then a table of the median cost per frame and
// per channel with the ratio ours/peer.
#include "Lv2Host.hpp"
#include "PluginSettings.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kSampleRate = 48000.0;
constexpr uint32_t kBlockLengths[] = {64, 512};
constexpr size_t kSignalFrames = 2 * 48000;

struct Candidate {
    const char* label;
    const char* package;
    const char* uri;
};

// Ours first, then the phasers Debian packages as LV2 plug-ins, by URI.
constexpr Candidate kCandidates[] = {
    {"Orvel phaser Ext", "this build", PlugKit::kPluginUri},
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
    bool isOurs() const { return candidate.uri == PlugKit::kPluginUri; }
};

// A sawtooth chord with noise, and the 0.5 Hz LFO phase ramp for our plug-in.
struct Signal {
    std::vector<float> audio;
    std::vector<float> lfo;

    Signal() : audio(kSignalFrames), lfo(kSignalFrames) {
        uint32_t seed = 1u;
        for (size_t n = 0; n < kSignalFrames; ++n) {
            seed = seed * 1664525u + 1013904223u;
            double value = 0.05 * (static_cast<double>(seed >> 8) / 8388608.0 - 1.0);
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

// One instance with every port connected as a host would: controls at their
// defaults, audio inputs to the signal (our second input to the LFO ramp),
// anything else to a zeroed buffer.
class Rig {
public:
    Rig(const Subject& subject, uint32_t blockLength)
        : fSubject(subject), fInstance(subject.plugin, kSampleRate, blockLength),
          fControls(subject.ports.size()), fScratch(subject.ports.size()) {
        for (const OrvelHost::PortInfo& port : subject.ports) {
            fControls[port.index] = port.defaultValue;
            fScratch[port.index].assign(blockLength < 2048 ? 2048 : blockLength, 0.0f);
            const bool control = port.kind == OrvelHost::PortKind::ControlInput ||
                                 port.kind == OrvelHost::PortKind::ControlOutput;
            fInstance.connect(port.index,
                              control ? &fControls[port.index] : fScratch[port.index].data());
        }
        fInstance.activate();
    }

    // Audio class: connects the inputs to the block at position and runs it.
    void run(size_t position, uint32_t frames) {
        bool firstInput = true;
        for (const OrvelHost::PortInfo& port : fSubject.ports) {
            if (port.kind != OrvelHost::PortKind::AudioInput) {
                continue;
            }
            const bool lfoInput = !firstInput && fSubject.isOurs();
            const std::vector<float>& source = lfoInput ? signal().lfo : signal().audio;
            fInstance.connect(port.index, const_cast<float*>(source.data() + position));
            firstInput = false;
        }
        fInstance.run(frames);
    }

private:
    const Subject& fSubject;
    OrvelHost::Instance fInstance;
    std::vector<float> fControls;
    std::vector<std::vector<float>> fScratch;
};

void runSubject(benchmark::State& state, const Subject* subject, uint32_t blockLength) {
    Rig rig(*subject, blockLength);
    size_t position = 0;
    const auto advance = [&] {
        position += blockLength;
        position = position + blockLength > kSignalFrames ? 0 : position;
    };
    // Half a second first, so that smoothers and filters have settled.
    for (uint32_t done = 0; done < 24000; done += blockLength) {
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

std::string benchmarkName(const Subject& subject, uint32_t blockLength) {
    return std::string(subject.candidate.label) + "/block:" + std::to_string(blockLength);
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
    bool median(const std::string& name, double& nanoseconds) const {
        const auto found = fMedians.find(name);
        if (found == fMedians.end()) {
            return false;
        }
        nanoseconds = found->second;
        return true;
    }

private:
    std::map<std::string, double> fMedians;
};

void printTable(const std::vector<Subject>& all, const MedianReporter& reporter) {
    std::printf("\nMedian cost at %.0f Hz (ns per frame, and per frame and channel)\n\n",
                kSampleRate);
    std::printf("%-18s %-14s %6s %10s %12s %10s\n", "plug-in", "package", "block", "ns/frame",
                "ns/frame/ch", "ours/peer");
    for (const uint32_t blockLength : kBlockLengths) {
        double ours = 0.0;
        const bool haveOurs = reporter.median(benchmarkName(all.front(), blockLength), ours);
        ours /= blockLength * all.front().channels;
        for (const Subject& subject : all) {
            double perBlock = 0.0;
            if (subject.plugin == nullptr ||
                !reporter.median(benchmarkName(subject, blockLength), perBlock)) {
                std::printf("%-18s %-14s %6u   skipped: not installed\n", subject.candidate.label,
                            subject.candidate.package, blockLength);
                continue;
            }
            const double perFrame = perBlock / blockLength;
            const double perChannel = perFrame / subject.channels;
            char ratio[32] = "-";
            if (!subject.isOurs() && haveOurs) {
                std::snprintf(ratio, sizeof ratio, "%.2f", ours / perChannel);
            }
            std::printf("%-18s %-14s %6u %10.2f %12.2f %10s\n", subject.candidate.label,
                        subject.candidate.package, blockLength, perFrame, perChannel, ratio);
        }
    }
}

// Interleaved repetitions and medians unless the command line says otherwise.
std::vector<char*> withDefaults(int argc, char** argv) {
    static char repetitions[] = "--benchmark_repetitions=15";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args{argv[0], repetitions, interleave, aggregates};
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
        for (const uint32_t blockLength : kBlockLengths) {
            benchmark::RegisterBenchmark(benchmarkName(subject, blockLength).c_str(), runSubject,
                                         &subject, blockLength)
                ->Unit(benchmark::kNanosecond)
                ->UseRealTime();
        }
    }
    std::vector<char*> args = withDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printTable(all, reporter);
    return 0;
}
