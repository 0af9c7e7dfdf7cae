// SPDX-License-Identifier: BSL-1.0
// The engage amount, the bypass crossfade: it moves towards 0 while the
// bypass is on and towards 1 otherwise, with the smoothers' pole, and the
// mix blends the effect with the dry input by it (see Mix.hpp). The bypass
// meter reports it.
#pragma once

#include "Smoothers.hpp"

namespace OrvelPhaserDsp {

struct Engage {
    float pole;
    float target; // with the factor 1 - pole folded in, as the smoothers'
    float amount;

    static float targetFor(const SmoothingConstants& k, float bypass) {
        return bypass > 0.5f ? 0.0f : k.gain;
    }

    void step() { amount = pole * amount + target; }

    bool atRest() const { return d_atRest(pole, amount, target); }
};

} // namespace OrvelPhaserDsp
