// SPDX-License-Identifier: BSL-1.0
#include "Render.hpp"

#include "AudioFiles.hpp"
#include "Controls.hpp"
#include "DemoSource.hpp"
#include "EventInput.hpp"
#include "Lfo.hpp"
#include "Lv2Host.hpp"
#include "OutputFile.hpp"
#include "Plugins.hpp"
#include "Progress.hpp"
#include "RenderError.hpp"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace OrvelRender {

namespace {

using OrvelHost::PortInfo;
using OrvelHost::PortKind;

// The event input of a plug-in that follows the host's transport.
constexpr char kEventsSymbol[] = "lv2_events_in";

// Where an instance takes its audio channels, the LFO phase (a plug-in with an
// LFO input) and the host's transport (one without), and where it puts the
// result.
struct PortLayout {
    // Port indices in the order the ports are listed: entry i carries the instance's i-th file
    // channel. The LFO input is not among them once portLayout has returned.
    std::vector<uint32_t> audioIn;
    std::vector<uint32_t> audioOut;
    std::optional<uint32_t> lfoIn;
    std::optional<uint32_t> eventsIn;
};

void loadWorld(OrvelHost::World& world, const std::string& bundle) {
    if (bundle.empty()) {
        world.loadInstalled();
    } else {
        world.loadBundle(bundle);
    }
}

const LilvPlugin* requirePlugin(const OrvelHost::World& world, const std::string& bundle,
                                const std::string& uri) {
    const LilvPlugin* plugin = world.findPlugin(uri);
    if (plugin == nullptr) {
        throw RenderError(bundle.empty()
                              ? "plug-in '" + uri +
                                    "' not found in the LV2 path (install it, set "
                                    "LV2_PATH or use --bundle)"
                              : "plug-in '" + uri + "' not found in bundle '" + bundle + "'");
    }
    world.checkDescription(plugin);
    return plugin;
}

// Sorts the ports by kind, then holds their counts against the edition. A layout that gets through
// has as many audio inputs as outputs and at least one of each, which InstanceRunner and the
// channel loop in render rely on.
PortLayout portLayout(const std::vector<PortInfo>& ports, const Edition& edition) {
    PortLayout layout;
    for (const PortInfo& port : ports) {
        if (port.kind == PortKind::AudioInput) {
            layout.audioIn.push_back(port.index);
        } else if (port.kind == PortKind::AudioOutput) {
            layout.audioOut.push_back(port.index);
        } else if (port.kind == PortKind::Other && port.symbol == kEventsSymbol) {
            layout.eventsIn = port.index;
        }
    }
    const std::string uri = edition.uri;
    if (edition.lfoInput) {
        if (layout.audioIn.size() != 2 || layout.audioOut.size() != 1) {
            throw RenderError("plug-in '" + uri +
                              "' does not declare two audio inputs and one audio output");
        }
        // The phase input is declared as plain audio, so only its place tells it apart: the last
        // audio input is the phase. Taking it off the list leaves one audio input, so render makes
        // one instance per file channel.
        layout.lfoIn = layout.audioIn.back();
        layout.audioIn.pop_back();
        return layout;
    }
    if (layout.audioIn.size() != edition.channels || layout.audioOut.size() != edition.channels ||
        !layout.eventsIn) {
        const std::string count = std::to_string(edition.channels);
        throw RenderError("plug-in '" + uri + "' does not declare " + count + " audio inputs, " +
                          count + " audio outputs and the event input " + kEventsSymbol);
    }
    return layout;
}

// One plug-in instance with its own buffers, for the file channels from
// firstChannel on, as many as it has audio inputs.
class InstanceRunner {
public:
    // The ports keep pointers into the vectors sized here, so none of these may be resized later.
    // blockLength is also the most frames a single run can take.
    InstanceRunner(const LilvPlugin* plugin, const PortLayout& layout, std::vector<float> controls,
                   double sampleRate, uint32_t blockLength, uint32_t firstChannel)
        : fFirstChannel(firstChannel),
          fInputs(layout.audioIn.size(), std::vector<float>(blockLength)),
          fOutputs(layout.audioOut.size(), std::vector<float>(blockLength)),
          fLfo(layout.lfoIn ? blockLength : 0), fControls(std::move(controls)),
          fInstance(plugin, sampleRate, blockLength) {
        // Every port index first gets its slot in controls, whatever its kind; the audio, LFO and
        // event ports are then connected again to their real buffers. The order matters: run last,
        // this loop would point the audio ports at single floats.
        for (uint32_t port = 0; port < fControls.size(); ++port) {
            fInstance.connect(port, &fControls[port]);
        }
        for (size_t i = 0; i < fInputs.size(); ++i) {
            fInstance.connect(layout.audioIn[i], fInputs[i].data());
        }
        for (size_t i = 0; i < fOutputs.size(); ++i) {
            fInstance.connect(layout.audioOut[i], fOutputs[i].data());
        }
        if (layout.lfoIn) {
            fInstance.connect(*layout.lfoIn, fLfo.data());
        }
        if (layout.eventsIn) {
            fEvents = std::make_unique<OrvelHost::EventInput>(fInstance.urids());
            fInstance.connect(*layout.eventsIn, fEvents->data());
        }
        fInstance.activate();
    }

    float* lfo() { return fLfo.data(); }
    // The events for the next run; null without an event input.
    OrvelHost::EventInput* events() { return fEvents.get(); }

    // Picks this instance's channels out of the interleaved block, runs the plug-in and puts the
    // results back in the same places. With 2 channels and firstChannel 1, frame 3 is read from
    // and written to index 3 * 2 + 1 = 7. Other channels of interleavedOut are left alone, so the
    // runners fill one block between them. frames must not exceed the block length, and the phase
    // must already be in the LFO buffer.
    void run(const float* interleaved, float* interleavedOut, uint32_t channels, uint32_t frames) {
        for (size_t i = 0; i < fInputs.size(); ++i) {
            for (uint32_t n = 0; n < frames; ++n) {
                fInputs[i][n] = interleaved[static_cast<size_t>(n) * channels + fFirstChannel + i];
            }
        }
        fInstance.run(frames);
        // Events hold for one run only. Left in place, the start position queued before the first
        // block would reach the plug-in again with every later block.
        if (fEvents) {
            fEvents->clear();
        }
        for (size_t i = 0; i < fOutputs.size(); ++i) {
            for (uint32_t n = 0; n < frames; ++n) {
                interleavedOut[static_cast<size_t>(n) * channels + fFirstChannel + i] =
                    fOutputs[i][n];
            }
        }
    }

private:
    uint32_t fFirstChannel;
    std::vector<std::vector<float>> fInputs;
    std::vector<std::vector<float>> fOutputs;
    std::vector<float> fLfo;
    std::vector<float> fControls; // one per port; audio and event entries are placeholders
    std::unique_ptr<OrvelHost::EventInput> fEvents;
    // Declared last, so it is built after the buffers its ports point to and destroyed before
    // them.
    OrvelHost::Instance fInstance;
};

std::unique_ptr<AudioSource> openSource(const RenderSettings& settings) {
    if (settings.demo) {
        return std::make_unique<DemoSource>();
    }
    return std::make_unique<AudioFileReader>(settings.input, "input");
}

// Pulls the source through the runners block by block until it has no more frames. lfo is null for
// an edition without an LFO input. The runners must cover every channel between them, since out is
// not cleared from one block to the next.
void renderBlocks(AudioSource& source, LfoSource* lfo,
                  std::vector<std::unique_ptr<InstanceRunner>>& runners, OutputFile& output,
                  const RenderSettings& settings) {
    const uint32_t channels = source.channels();
    std::vector<float> in(static_cast<size_t>(settings.blockLength) * channels);
    std::vector<float> out(in.size());
    std::vector<float*> phases;
    for (auto& runner : runners) {
        // Entry k is runner k's own LFO buffer, so the LFO writes channel k's phase right where
        // the plug-in reads it. This needs one runner per channel, in channel order; without an
        // LFO input the entries go unused.
        phases.push_back(runner->lfo());
    }
    ProgressBar progress(source.frames(), !settings.quiet);
    int64_t done = 0;
    // The last block may be shorter than blockLength; a read of 0 frames ends the loop.
    while (const uint32_t frames = source.read(in.data(), settings.blockLength)) {
        if (lfo != nullptr) {
            // Has to come before the runs of the same block, and once per block only, since each
            // call moves the LFO on by frames.
            lfo->next(frames, phases);
        }
        for (auto& runner : runners) {
            runner->run(in.data(), out.data(), channels, frames);
        }
        output.write(out.data(), frames);
        done += frames;
        progress.update(done);
    }
}

// The plug-in computes its constants for at most this rate.
constexpr int kHighestDesignRate = 192000;

void warn(const RenderSettings& settings, const std::string& message) {
    if (!settings.quiet) {
        std::fprintf(stderr, "orvel-phaser-render: warning: %s\n", message.c_str());
    }
}

void warnAboveDesignRate(const RenderSettings& settings, const std::string& sourceName,
                         int sampleRate) {
    // Exactly 192000 Hz passes without a word; 384000 Hz warns with a factor of 2.
    if (sampleRate > kHighestDesignRate) {
        warn(settings, sourceName + " runs at " + std::to_string(sampleRate) +
                           " Hz; above 192000 Hz the plug-in keeps its 192000 Hz constants, so "
                           "the sweep and the filters move up by rate/192000 = " +
                           numberText(static_cast<double>(sampleRate) / kHighestDesignRate));
    }
}

std::string sampleCount(int64_t samples) {
    return std::to_string(samples) + (samples == 1 ? " sample" : " samples");
}

void warnAboutNonFinite(const RenderSettings& settings, const NonFinite& nonFinite) {
    if (nonFinite.samples > 0) {
        warn(settings, "output '" + settings.output + "': " + sampleCount(nonFinite.samples) +
                           " NaN or infinite, written as 0 (" +
                           (nonFinite.samples == 1 ? "at" : "the first at") + " frame " +
                           std::to_string(nonFinite.firstFrame) + ")");
    }
}

void warnAboutClipping(const RenderSettings& settings, const Clipping& clipping) {
    // A count above 0 means some magnitude was beyond 1, so the logarithm below is of a peak above
    // 1 and comes out positive: a peak of 1.5 prints as "1.5, +3.5 dBFS".
    if (clipping.samples > 0) {
        char peak[64];
        std::snprintf(peak, sizeof peak, "%.3g, %+.1f dBFS", clipping.peak,
                      20.0 * std::log10(clipping.peak));
        warn(settings, "output '" + settings.output + "': " + sampleCount(clipping.samples) +
                           " clipped (peak " + peak + ")");
    }
}

// Replacing a file the render is still reading would lose it.
void refuseOverwritingInputs(const RenderSettings& settings, const AudioSource& source,
                             const LfoSource* lfo) {
    if (source.isFile(settings.output)) {
        throw UsageError("output '" + settings.output + "' is the input file");
    }
    if (lfo != nullptr && lfo->isFile(settings.output)) {
        throw UsageError("output '" + settings.output + "' is the LFO file");
    }
}

// The --set requests, after --beats for a plug-in whose LFO has a beats
// control of its own.
std::vector<ControlSetting> controlRequests(const RenderSettings& settings,
                                            const Edition& edition) {
    std::vector<ControlSetting> requests;
    // For an edition with an LFO input, --beats shapes the ramp that LfoSource generates instead,
    // so no control is asked for.
    if (!edition.lfoInput && settings.beats) {
        requests.push_back({"beats", static_cast<float>(*settings.beats)});
    }
    requests.insert(requests.end(), settings.controls.begin(), settings.controls.end());
    return requests;
}

// Each port's value: the defaults, the --preset's values, the requests.
std::vector<float> startingControls(const OrvelHost::World& world, const LilvPlugin* plugin,
                                    const std::vector<PortInfo>& ports,
                                    const RenderSettings& settings, const Edition& edition) {
    const std::vector<OrvelHost::PresetInfo> presets =
        settings.preset.empty() ? std::vector<OrvelHost::PresetInfo>() : world.presets(plugin);
    // Points at an entry of presets, which therefore has to live until controlValues returns.
    const OrvelHost::PresetInfo* preset =
        settings.preset.empty() ? nullptr : &findPreset(presets, settings.preset, edition.uri);
    return controlValues(ports, preset, controlRequests(settings, edition));
}

// What a host playing from the song's start at the tempo tells the plug-in at
// the first frame; the plug-in's LFO counts the beats on from there.
void sendTransport(InstanceRunner& runner, double beatsPerMinute) {
    // The runner must have an event input, as events() is used without a check; render asks the
    // layout first. Frame 0 is the first frame of the runner's next run.
    OrvelHost::TransportPosition start;
    start.beatsPerMinute = beatsPerMinute;
    runner.events()->addPosition(0, start);
}

// Each edition's listing, under a heading that names it when the plug-in has
// several.
std::string listEditions(const RenderSettings& settings,
                         std::string (*list)(const OrvelHost::World&, const LilvPlugin*)) {
    OrvelHost::World world;
    loadWorld(world, settings.bundle);
    const std::vector<Edition> all = editions(settings.plugin);
    std::string text;
    for (const Edition& edition : all) {
        const LilvPlugin* plugin = requirePlugin(world, settings.bundle, edition.uri);
        // A plug-in with one edition gets its bare table. With two, each table has its URI and
        // "mono" or "stereo" above it, and an empty line parts them.
        if (all.size() > 1) {
            text += std::string(text.empty() ? "" : "\n") + edition.uri + " (" +
                    (edition.channels == 1 ? "mono" : "stereo") + " files):\n";
        }
        text += list(world, plugin);
    }
    return text;
}

} // namespace

// Opens the inputs, checks them against the plug-in and builds the instances before the output's
// temporary file is created, so a refused setting leaves nothing on disk. A failure during the
// blocks leaves an existing output as it was, because only commit replaces it.
void render(const RenderSettings& settings) {
    const std::unique_ptr<AudioSource> source = openSource(settings);
    const std::string sourceName = settings.demo ? "the demo" : "input '" + settings.input + "'";
    const Edition edition = editionFor(settings.plugin, source->channels(), sourceName);
    const int format = outputFormatFor(settings.output, source->encoding(), source->channels(),
                                       source->sampleRate());
    // Only a plug-in with an LFO input is fed the renderer's ramp.
    const std::unique_ptr<LfoSource> lfo =
        edition.lfoInput ? std::make_unique<LfoSource>(settings, *source, sourceName) : nullptr;
    // Needs the sources open, since they do the comparing, and has to come before commit can
    // replace the file.
    refuseOverwritingInputs(settings, *source, lfo.get());

    // Declared before the runners so that it outlives them: plugin belongs to this world.
    OrvelHost::World world;
    loadWorld(world, settings.bundle);
    const LilvPlugin* plugin = requirePlugin(world, settings.bundle, edition.uri);
    const std::vector<PortInfo> ports = world.ports(plugin);
    const PortLayout layout = portLayout(ports, edition);
    const std::vector<float> controls = startingControls(world, plugin, ports, settings, edition);

    std::vector<std::unique_ptr<InstanceRunner>> runners;
    const auto instanceChannels = static_cast<uint32_t>(layout.audioIn.size());
    // portLayout guarantees at least one audio input, so the step is never 0. A 6-channel file
    // through a one-channel edition makes runners at channels 0 to 5; a stereo file through the
    // stereo edition makes one, at channel 0.
    for (uint32_t channel = 0; channel < source->channels(); channel += instanceChannels) {
        runners.push_back(std::make_unique<InstanceRunner>(
            plugin, layout, controls, source->sampleRate(), settings.blockLength, channel));
    }
    if (settings.bpm && layout.eventsIn) {
        // An edition without an LFO input takes all the file's channels in one instance, so the
        // front runner is the only one. The position waits in its events until the first block
        // runs.
        sendTransport(*runners.front(), *settings.bpm);
    }
    OutputFile output(settings.output, format, source->channels(), source->sampleRate());
    warnAboveDesignRate(settings, sourceName, source->sampleRate());
    renderBlocks(*source, lfo.get(), runners, output, settings);
    output.commit();
    // The counts are complete only after the last write, and a commit that throws reports its own
    // error instead of these warnings.
    warnAboutNonFinite(settings, output.nonFinite());
    warnAboutClipping(settings, output.clipping());
}

std::string listControls(const RenderSettings& settings) {
    // list is a plain function pointer, so this lambda and the one in listPresets can capture
    // nothing; what they need has to come in through their arguments.
    return listEditions(settings, [](const OrvelHost::World& world, const LilvPlugin* plugin) {
        return controlTable(world.ports(plugin));
    });
}

std::string listPresets(const RenderSettings& settings) {
    return listEditions(settings, [](const OrvelHost::World& world, const LilvPlugin* plugin) {
        return presetTable(world.presets(plugin), world.ports(plugin));
    });
}

} // namespace OrvelRender
