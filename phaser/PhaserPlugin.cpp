// SPDX-License-Identifier: BSL-1.0
#include "PhaserPlugin.hpp"

#include "FlushToZero.hpp"
#include "PhaserSettings.hpp"
#include "PhaserShared.hpp"
#include "PluginEntry.hpp"

#include <cstring>

namespace {

constexpr char kName[] = "Orvel phaser Ext";

} // namespace

PhaserPlugin::PhaserPlugin() : Plugin(OrvelPhaserDsp::NumActives, 0, 0), fDsp(), fBypass() {
    fDsp.init(static_cast<float>(getSampleRate()));
}

PhaserPlugin::~PhaserPlugin() = default;

const char* PhaserPlugin::getLabel() const {
    return "orvel-phaser-ext";
}

const char* PhaserPlugin::getDescription() const {
    return "A classic analog phaser effect, external LFO input";
}

const char* PhaserPlugin::getMaker() const {
    return "Nadrel";
}

const char* PhaserPlugin::getHomePage() const {
    return PhaserSettings::kHomePage;
}

const char* PhaserPlugin::getLicense() const {
    return PhaserSettings::kLicenseUri;
}

uint32_t PhaserPlugin::getVersion() const {
    return PlugKit::d_packVersion(PhaserSettings::kVersionMajor, PhaserSettings::kVersionMinor,
                                  PhaserSettings::kVersionMicro);
}

int64_t PhaserPlugin::getUniqueId() const {
    return PlugKit::d_packId("tqx2");
}

void PhaserPlugin::initParameter(uint32_t index, PlugKit::Parameter& parameter) {
    PhaserShared::initPhaserParameter(index, parameter);
}

float PhaserPlugin::getParameterValue(uint32_t index) const {
    if (!PhaserShared::isActiveIndex(index))
        return 0.0f;
    return fDsp.getParameter(index);
}

void PhaserPlugin::setParameterValue(uint32_t index, float value) {
    if (!PhaserShared::isActiveIndex(index))
        return;
    fDsp.setParameter(index, value);
}

void PhaserPlugin::activate() {
    fDsp.clear();
    fBypass.reset(fDsp);
}

void PhaserPlugin::run(const float** inputs, float** outputs, uint32_t frames) {
    if (fBypass.stepEngaged(fDsp)) {
        processFlushingToZero(inputs[0], inputs[1], outputs[0], frames);
        return;
    }
    runBypassed(inputs, outputs, frames);
}

// Out of line: the common call, with the effect engaged, then reaches the DSP
// without saving registers for a call of its own.
[[gnu::noinline]] void PhaserPlugin::runBypassed(const float** inputs, float** outputs,
                                                 uint32_t frames) {
    if (fBypass.stepBypassed(fDsp)) {
        // Hosts may process in place: the output may be the input buffer.
        std::memmove(outputs[0], inputs[0], sizeof(float) * frames);
        return;
    }
    processFlushingToZero(inputs[0], inputs[1], outputs[0], frames);
}

// Out of line and at the start of a 64-byte line. When the host's thread has
// flush-to-zero off, the guard's two writes of the control register wait for
// the pipeline, and what that costs depends on where the code around them
// lies, by up to a fifth of a one-frame call: a fixed placement keeps it at
// the low end whatever else the build moves.
[[gnu::noinline, gnu::aligned(64)]] void PhaserPlugin::processFlushingToZero(const float* input,
                                                                             const float* lfo,
                                                                             float* output,
                                                                             uint32_t frames) {
    const PlugKit::ScopedFlushToZero flushToZero;
    fDsp.process(input, lfo, output, frames);
}

void PhaserPlugin::sampleRateChanged(double newSampleRate) {
    fDsp.init(static_cast<float>(newSampleRate));
}

OrvelPhaserDsp::DspState PhaserPlugin::getDspState() const {
    return fDsp.getState();
}

// Two audio inputs (the signal, then the LFO phase) and one output; no
// transport. The name doubles as the label that MOD-style hosts show.
constexpr PlugKit::PluginInfo kInfo = {
    PhaserSettings::kUri, kName, "NVZ", kName, "lv2:PhaserPlugin", 2, 1, false,
};

PLUGKIT_PLUGIN_ENTRY(kInfo, new PhaserPlugin())
