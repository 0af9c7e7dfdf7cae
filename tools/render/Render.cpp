// SPDX-License-Identifier: BSL-1.0
#include "Render.hpp"

#include "AudioFiles.hpp"
#include "Controls.hpp"
#include "DemoSource.hpp"
#include "Lfo.hpp"
#include "Lv2Host.hpp"
#include "OutputFile.hpp"
#include "PhaserSettings.hpp"
#include "Progress.hpp"
#include "RenderError.hpp"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace OrvelRender {

namespace {

using OrvelHost::PortInfo;
using OrvelHost::PortKind;

// Where the signal, the LFO phase and the result go on our plug-in.
struct PortLayout {
    uint32_t audioIn;
    uint32_t lfoIn;
    uint32_t audioOut;
};

const LilvPlugin* loadPlugin(OrvelHost::World& world, const std::string& bundle) {
    const std::string uri = PhaserSettings::kUri;
    if (bundle.empty()) {
        world.loadInstalled();
    } else {
        world.loadBundle(bundle);
    }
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

PortLayout portLayout(const std::vector<PortInfo>& ports) {
    std::vector<uint32_t> inputs;
    std::vector<uint32_t> outputs;
    for (const PortInfo& port : ports) {
        if (port.kind == PortKind::AudioInput) {
            inputs.push_back(port.index);
        } else if (port.kind == PortKind::AudioOutput) {
            outputs.push_back(port.index);
        }
    }
    if (inputs.size() != 2 || outputs.size() != 1) {
        throw RenderError(std::string("plug-in '") + PhaserSettings::kUri +
                          "' does not declare two audio inputs and one audio output");
    }
    return {inputs[0], inputs[1], outputs[0]};
}

// One channel's plug-in instance with its own buffers.
class ChannelRunner {
public:
    ChannelRunner(const LilvPlugin* plugin, const PortLayout& layout, std::vector<float> controls,
                  double sampleRate, uint32_t blockLength)
        : fInput(blockLength), fLfo(blockLength), fOutput(blockLength),
          fControls(std::move(controls)), fInstance(plugin, sampleRate, blockLength) {
        for (uint32_t port = 0; port < fControls.size(); ++port) {
            fInstance.connect(port, &fControls[port]);
        }
        fInstance.connect(layout.audioIn, fInput.data());
        fInstance.connect(layout.lfoIn, fLfo.data());
        fInstance.connect(layout.audioOut, fOutput.data());
        fInstance.activate();
    }

    float* lfo() { return fLfo.data(); }

    void run(const float* interleaved, float* interleavedOut, uint32_t channel, uint32_t channels,
             uint32_t frames) {
        for (uint32_t n = 0; n < frames; ++n) {
            fInput[n] = interleaved[static_cast<size_t>(n) * channels + channel];
        }
        fInstance.run(frames);
        for (uint32_t n = 0; n < frames; ++n) {
            interleavedOut[static_cast<size_t>(n) * channels + channel] = fOutput[n];
        }
    }

private:
    std::vector<float> fInput;
    std::vector<float> fLfo;
    std::vector<float> fOutput;
    std::vector<float> fControls; // one per port; audio entries are placeholders
    OrvelHost::Instance fInstance;
};

std::unique_ptr<AudioSource> openSource(const RenderSettings& settings) {
    if (settings.demo) {
        return std::make_unique<DemoSource>();
    }
    return std::make_unique<AudioFileReader>(settings.input, "input");
}

void renderBlocks(AudioSource& source, LfoSource& lfo,
                  std::vector<std::unique_ptr<ChannelRunner>>& runners, OutputFile& output,
                  const RenderSettings& settings) {
    const uint32_t channels = source.channels();
    std::vector<float> in(static_cast<size_t>(settings.blockLength) * channels);
    std::vector<float> out(in.size());
    std::vector<float*> phases;
    for (auto& runner : runners) {
        phases.push_back(runner->lfo());
    }
    ProgressBar progress(source.frames(), !settings.quiet);
    int64_t done = 0;
    while (const uint32_t frames = source.read(in.data(), settings.blockLength)) {
        lfo.next(frames, phases);
        for (uint32_t channel = 0; channel < channels; ++channel) {
            runners[channel]->run(in.data(), out.data(), channel, channels, frames);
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
                             const LfoSource& lfo) {
    if (source.isFile(settings.output)) {
        throw UsageError("output '" + settings.output + "' is the input file");
    }
    if (lfo.isFile(settings.output)) {
        throw UsageError("output '" + settings.output + "' is the LFO file");
    }
}

} // namespace

void render(const RenderSettings& settings) {
    const std::unique_ptr<AudioSource> source = openSource(settings);
    const std::string sourceName = settings.demo ? "the demo" : "input '" + settings.input + "'";
    const int format = outputFormatFor(settings.output, source->encoding(), source->channels(),
                                       source->sampleRate());
    LfoSource lfo(settings, *source, sourceName);
    refuseOverwritingInputs(settings, *source, lfo);

    OrvelHost::World world;
    const LilvPlugin* plugin = loadPlugin(world, settings.bundle);
    const std::vector<PortInfo> ports = world.ports(plugin);
    const PortLayout layout = portLayout(ports);
    const std::vector<float> controls = controlValues(ports, settings.controls);

    std::vector<std::unique_ptr<ChannelRunner>> runners;
    for (uint32_t channel = 0; channel < source->channels(); ++channel) {
        runners.push_back(std::make_unique<ChannelRunner>(
            plugin, layout, controls, source->sampleRate(), settings.blockLength));
    }
    OutputFile output(settings.output, format, source->channels(), source->sampleRate());
    warnAboveDesignRate(settings, sourceName, source->sampleRate());
    renderBlocks(*source, lfo, runners, output, settings);
    output.commit();
    warnAboutNonFinite(settings, output.nonFinite());
    warnAboutClipping(settings, output.clipping());
}

std::string listControls(const RenderSettings& settings) {
    OrvelHost::World world;
    return controlTable(world.ports(loadPlugin(world, settings.bundle)));
}

} // namespace OrvelRender
