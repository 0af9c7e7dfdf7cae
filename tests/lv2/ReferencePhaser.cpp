// SPDX-License-Identifier: BSL-1.0
#include "ReferencePhaser.hpp"

#include "FlushToZero.hpp"

#include <algorithm>

namespace Lv2TestHost {

namespace {

// Below this engage amount a fading bypass is treated as finished.
constexpr double kSettleThreshold = 1e-4;

// Exactly 0.5 reads as off, and so does NaN, because the comparison is then false.
bool isOn(float bypass) {
    return bypass > 0.5f;
}

} // namespace

ReferencePhaser::ReferencePhaser(float sampleRate) {
    fDsp.init(sampleRate);
}

void ReferencePhaser::setParameters(const Parameters& parameters) {
    for (uint32_t i = 0; i < parameters.size(); ++i)
        fDsp.setParameter(i, parameters[i]);
}

void ReferencePhaser::activate() {
    fDsp.clear();
    // Starting with the bypass already on counts as settled, so the first block is copied without
    // a fade.
    fSettled = isOn(fDsp.getBypass());
}

void ReferencePhaser::reinitialise(float sampleRate) {
    fDsp.init(sampleRate);
}

bool ReferencePhaser::bypassSettled() {
    if (!isOn(fDsp.getBypass()))
        return fSettled = false;
    // This runs before the block is processed, so the block that fades below the threshold is
    // still rendered and copying starts with the next one.
    if (!fSettled && static_cast<double>(fDsp.getBypassMeter()) < kSettleThreshold) {
        fSettled = true;
        // Cleared once, on the transition, so that switching the bypass off later does not resume
        // from old state.
        fDsp.clear();
    }
    return fSettled;
}

void ReferencePhaser::run(const float* input, const float* lfo, float* output, uint32_t frames) {
    if (bypassSettled()) {
        std::copy(input, input + frames, output);
        ++fCopiedBlocks;
        return;
    }
    const PlugKit::ScopedFlushToZero flushToZero;
    fDsp.process(input, lfo, output, frames);
}

} // namespace Lv2TestHost
