// SPDX-License-Identifier: BSL-1.0
#include "ReferencePhaser.hpp"

#include <xmmintrin.h>

#include <algorithm>

namespace Lv2TestHost {

namespace {

// Below this engage amount a fading bypass is treated as finished.
constexpr double kSettleThreshold = 1e-4;

// MXCSR flush-to-zero (results) and denormals-are-zero (operands).
constexpr unsigned int kFlushBits = 0x8000u | 0x0040u;

bool isOn(float bypass) {
    return bypass > 0.5f;
}

} // namespace

FlushToZeroScope::FlushToZeroScope() : fSaved(_mm_getcsr()) {
    _mm_setcsr(fSaved | kFlushBits);
}

FlushToZeroScope::~FlushToZeroScope() {
    _mm_setcsr(fSaved);
}

ReferencePhaser::ReferencePhaser(float sampleRate) {
    fDsp.init(sampleRate);
}

void ReferencePhaser::setParameters(const Parameters& parameters) {
    for (uint32_t i = 0; i < parameters.size(); ++i)
        fDsp.setParameter(i, parameters[i]);
}

void ReferencePhaser::activate() {
    fDsp.clear();
    fSettled = isOn(fDsp.getBypass());
}

void ReferencePhaser::reinitialise(float sampleRate) {
    fDsp.init(sampleRate);
}

bool ReferencePhaser::bypassSettled() {
    if (!isOn(fDsp.getBypass()))
        return fSettled = false;
    if (!fSettled && static_cast<double>(fDsp.getBypassMeter()) < kSettleThreshold) {
        fSettled = true;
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
    const FlushToZeroScope flushToZero;
    fDsp.process(input, lfo, output, frames);
}

} // namespace Lv2TestHost
