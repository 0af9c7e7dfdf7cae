// SPDX-License-Identifier: BSL-1.0
#include "PluginDrivenPhaser.hpp"

#include "FlushToZero.hpp"

#include <algorithm>

namespace TestSupport {

namespace {

// Wraps the DSP in the plug-in's block handling. For each block, run() first asks bypassSettled(),
// which latches fSettled once the bypass is on and its meter has fallen below the threshold, and
// unlatches it as soon as the bypass goes off. A settled block is copied and counted; any other is
// processed by the DSP.
bool isOn(float bypass) {
    return bypass > 0.5f;
}

} // namespace

PluginDrivenPhaser::PluginDrivenPhaser(double sampleRate) {
    fDsp.init(static_cast<float>(sampleRate));
}

void PluginDrivenPhaser::setParameter(uint32_t index, float value) {
    fDsp.setParameter(index, value);
}

void PluginDrivenPhaser::setParameters(const PhaserParameters& parameters) {
    for (uint32_t i = 0; i < parameters.size(); ++i)
        fDsp.setParameter(i, parameters[i]);
}

void PluginDrivenPhaser::activate() {
    fDsp.clear();
    fSettled = isOn(fDsp.getBypass());
}

void PluginDrivenPhaser::reinitialise(double sampleRate) {
    fDsp.init(static_cast<float>(sampleRate));
}

bool PluginDrivenPhaser::bypassSettled() {
    if (!isOn(fDsp.getBypass()))
        return fSettled = false;
    // The clear happens only on the change to settled, so later copied blocks leave the DSP alone.
    if (!fSettled && static_cast<double>(fDsp.getBypassMeter()) < kBypassSettledMeter) {
        fSettled = true;
        fDsp.clear();
    }
    return fSettled;
}

void PluginDrivenPhaser::run(const float* input, const float* lfo, float* output, uint32_t frames) {
    if (bypassSettled()) {
        std::copy(input, input + frames, output);
        ++fCopiedBlocks;
        return;
    }
    const PlugKit::ScopedFlushToZero flushToZero;
    fDsp.process(input, lfo, output, frames);
}

} // namespace TestSupport
