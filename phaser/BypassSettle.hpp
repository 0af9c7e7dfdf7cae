// SPDX-License-Identifier: BSL-1.0
// When a fading bypass has finished: from then on the plug-in copies its
// input instead of running the DSP, and switching back on fades in from
// silence. Plain state with its reset and its per-call step.
#pragma once

#include "PhaserDsp.hpp"

namespace OrvelPhaserDsp {

// The DSP's engage amount below which a fading bypass counts as silent: the
// effect's remaining share of the output is then under -80 dB.
constexpr double kSettledMeter = 1e-4;

struct BypassSettle {
    bool settled = false;

    static bool isBypassOn(float bypass) noexcept { return bypass > 0.5f; }

    // Activation, with the DSP just cleared: a bypass already on has settled.
    void reset(const PhaserDsp& dsp) noexcept { settled = isBypassOn(dsp.getBypass()); }

    // Once per run call, before it: true when the call is to be copied. The
    // DSP fades the effect out by itself and is cleared once the fade is
    // inaudible. A NaN meter compares false and keeps the DSP running.
    bool step(PhaserDsp& dsp) noexcept { return !stepEngaged(dsp) && stepBypassed(dsp); }

    // The step in its two cases, for a caller that keeps the common one, the
    // effect engaged, apart. True when the bypass is off: the call runs.
    bool stepEngaged(const PhaserDsp& dsp) noexcept {
        if (isBypassOn(dsp.getBypass()))
            return false;
        settled = false;
        return true;
    }
    // With the bypass on: true when the call is to be copied.
    bool stepBypassed(PhaserDsp& dsp) noexcept {
        if (!settled && static_cast<double>(dsp.getBypassMeter()) < kSettledMeter) {
            settled = true;
            dsp.clear();
        }
        return settled;
    }
};

} // namespace OrvelPhaserDsp
