// SPDX-License-Identifier: BSL-1.0
#include "PluginDrivenPhaser.hpp"

#include "FlushToZero.hpp"

#include <algorithm>

namespace TestSupport {

// Runs the phaser DSP block by block, with fBypass deciding before each block whether to process
// or copy. Call activate before the first run, so that both start from a reset state.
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
    fBypass.reset(fDsp);
}

void PluginDrivenPhaser::reinitialise(double sampleRate) {
    // Only the DSP starts afresh; fBypass and fCopiedBlocks keep their state.
    fDsp.init(static_cast<float>(sampleRate));
}

void PluginDrivenPhaser::run(const float* input, const float* lfo, float* output, uint32_t frames) {
    if (fBypass.step(fDsp)) {
        std::copy(input, input + frames, output);
        ++fCopiedBlocks;
        return;
    }
    // The guard lasts until the function returns, so it covers process but not the copying path
    // above.
    const PlugKit::ScopedFlushToZero flushToZero;
    fDsp.process(input, lfo, output, frames);
}

} // namespace TestSupport
