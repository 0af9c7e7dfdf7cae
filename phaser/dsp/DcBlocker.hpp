// SPDX-License-Identifier: BSL-1.0
// The 33 Hz DC blocker on the path into the allpass chain,
// (1 + pole) / 2 (1 - z^-1) / (1 - pole z^-1), with unity gain at half the
// sample rate: a DC offset on the input would otherwise ride the feedback.
#pragma once

#include <cmath>

namespace OrvelPhaserDsp {

// 2π·33 Hz: the corner as an angular frequency.
constexpr float kDcBlockerOmega = 207.34511f;

struct DcBlocker {
    float pole;
    float b0;
    float b1;      // -b0
    float u;       // the recursive part
    float scaledU; // b0 u, which the next frame uses again (see step)

    static DcBlocker setup(float fs) {
        const float pole = std::exp(-(kDcBlockerOmega / fs));
        const float b0 = (pole + 1.0f) * 0.5f;
        return {pole, b0, -b0, 0.0f, 0.0f};
    }

    // u[n] = pole u[n-1] + x[n]; the output b0 u[n] + b1 u[n-1], where
    // b1 u[n-1] is exactly -(b0 u[n-1]), the product of the frame before:
    // one product per frame instead of two, the same bits.
    float step(float x) {
        const float last = scaledU;
        u = pole * u + x;
        scaledU = b0 * u;
        return scaledU - last;
    }
};

} // namespace OrvelPhaserDsp
