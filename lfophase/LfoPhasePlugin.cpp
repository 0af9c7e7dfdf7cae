// SPDX-License-Identifier: BSL-1.0
#include "LfoPhasePlugin.hpp"

#include "LfoPhaseSettings.hpp"
#include "PluginEntry.hpp"

#include <cstring>

// Joins the host's calls to the generator: control values are stored as given and passed on to
// fDsp, and each run hands over an updated position report before the ramp is written.
// Construction applies every default first and then calls setup, whose reset starts the free ramp
// at the rate just set, for the real sample rate. Activation and a sample rate change restart the
// ramp but keep the controls.
LfoPhasePlugin::LfoPhasePlugin() : Plugin(LfoPhaseParameters::Count, 0, 0), fDsp(), fValues() {
    for (uint32_t index = 0; index < LfoPhaseParameters::Count; ++index)
        applyParameter(index, LfoPhaseParameters::range(index).defaultValue);
    fDsp.setup(getSampleRate());
}

LfoPhasePlugin::~LfoPhasePlugin() = default;

const char* LfoPhasePlugin::getLabel() const {
    return "orvel-lfo-phase";
}

const char* LfoPhasePlugin::getDescription() const {
    return "An LFO phase ramp for the phaser's LFO input, locked to the host's tempo";
}

const char* LfoPhasePlugin::getMaker() const {
    return "Nadrel";
}

const char* LfoPhasePlugin::getHomePage() const {
    return LfoPhaseSettings::kHomePage;
}

const char* LfoPhasePlugin::getLicense() const {
    return LfoPhaseSettings::kLicenseUri;
}

uint32_t LfoPhasePlugin::getVersion() const {
    return PlugKit::d_packVersion(LfoPhaseSettings::kVersionMajor, LfoPhaseSettings::kVersionMinor,
                                  LfoPhaseSettings::kVersionMicro);
}

int64_t LfoPhasePlugin::getUniqueId() const {
    return PlugKit::d_packId("olfp");
}

void LfoPhasePlugin::initAudioPort(bool input, uint32_t index, PlugKit::AudioPort& port) {
    // The framework's symbols; names that say which output carries what.
    Plugin::initAudioPort(input, index, port);
    port.name = input ? "Audio Input" : index == 0 ? "Audio Output" : "LFO Phase";
}

void LfoPhasePlugin::initParameter(uint32_t index, PlugKit::Parameter& parameter) {
    LfoPhaseParameters::initParameter(index, parameter);
}

float LfoPhasePlugin::getParameterValue(uint32_t index) const {
    return index < LfoPhaseParameters::Count ? fValues[index] : 0.0f;
}

void LfoPhasePlugin::setParameterValue(uint32_t index, float value) {
    if (index < LfoPhaseParameters::Count)
        applyParameter(index, value);
}

// Writes fValues without checking index, so both callers stay below Count.
void LfoPhasePlugin::applyParameter(uint32_t index, float value) {
    fValues[index] = value;
    switch (index) {
    case LfoPhaseParameters::Rate:
        fDsp.setRate(value);
        break;
    case LfoPhaseParameters::Sync:
        // Limiting comes first so that NaN becomes the default 1 and switches sync on; compared
        // directly, NaN would give off. Exactly 0.5 is off.
        fDsp.setSync(OrvelLfoPhase::kSyncRange.limited(value) > 0.5f);
        break;
    case LfoPhaseParameters::Beats:
        fDsp.setBeats(value);
        break;
    case LfoPhaseParameters::Offset:
        fDsp.setOffset(value);
        break;
    }
}

void LfoPhasePlugin::activate() {
    // The tempo is forgotten too, so even with sync on the ramp runs at the Rate control until a
    // report brings a tempo.
    fDsp.reset();
}

void LfoPhasePlugin::run(const float** inputs, float** outputs, uint32_t frames) {
    const PlugKit::TimePosition& position = getTimePosition();
    // Without an update the generator carries on at the tempo and speed it last took.
    if (position.updated)
        fDsp.follow(position);
    // Hosts may process in place, the ramp's buffer included: the audio is
    // moved before the ramp is written.
    std::memmove(outputs[0], inputs[0], sizeof(float) * frames);
    // At 120 beats per minute, speed 1 and 48 kHz a frame adds 120 / 60 / 48000 = 1/24000 beat, so
    // a synced cycle of 4 beats lasts 96000 frames.
    fDsp.compute(outputs[1], frames);
}

void LfoPhasePlugin::sampleRateChanged(double newSampleRate) {
    fDsp.setup(newSampleRate);
}

// One audio input, the audio and the ramp out, and the host's transport.
constexpr PlugKit::PluginInfo kInfo = {LfoPhaseSettings::kUri,
                                       "Orvel LFO phase",
                                       "NVZ",
                                       "Orvel LFO phase",
                                       "lv2:OscillatorPlugin",
                                       1,
                                       2,
                                       true};

PLUGKIT_PLUGIN_ENTRY(kInfo, new LfoPhasePlugin())
