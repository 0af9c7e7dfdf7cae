// SPDX-License-Identifier: BSL-1.0
// The values a call works out from the parameters, kept for the next call:
// calls use them again until a parameter is set or init runs, and then work
// out those of the parameters set (one sincosf and the limits saved per
// call).
#pragma once

#include "PhaserDsp.hpp"
#include "dsp/Engage.hpp"
#include "dsp/MixGains.hpp"
#include "dsp/Smoothers.hpp"

#include <cstdint>

namespace OrvelPhaserDsp {

// One bit per input parameter.
constexpr uint32_t kEveryParameter = (1u << NumActives) - 1u;
static_assert(kMix == NumActives - 1, "the mix comes last");

struct CallValues {
    SmootherTargets smoothers;
    float engage;
    // The smoothers and the engage amount were found at rest on these
    // targets: an update leaves them as they are, so they stay at rest until
    // the targets or the states change. Set by a call whose last chunk was a
    // steady one, which made the held pole and the segment form for these
    // states: the calls that find it set read them without a test.
    bool atRest;
    // The same for the sweep limits and the engage amount alone, which only
    // the colour and the bypass move: set with atRest, or by a call that
    // found them at rest, which made the segment form for them: the calls
    // that find it set neither step nor test them, and read that form
    // without a test.
    bool limitsAtRest;

    // The values that follow the parameter at index, used as value.
    void refreshTargetOf(uint32_t index, const SmoothingConstants& k, const MixGainTable& mixGains,
                         float value) {
        switch (index) {
        case kBypass:
            engage = Engage::targetFor(k, value);
            limitsAtRest = false;
            break;
        case kColor:
            smoothers.setColor(k, value);
            limitsAtRest = false;
            break;
        case kFeedbackDepth:
            smoothers.depth = k.depthGain * value;
            break;
        case kFeedbackHpfCutoff:
            smoothers.cut = k.gain * value;
            break;
        case kMix:
            smoothers.setMix(k, d_mixGainsAt(mixGains, value));
            break;
        }
    }

    // The values of the parameters whose bits are set in changed;
    // usedValue(index) gives a parameter as the processing uses it.
    template <typename UsedValue>
    void refresh(uint32_t changed, const SmoothingConstants& k, const MixGainTable& mixGains,
                 UsedValue usedValue) {
        // The mix last: a sincosf call then keeps nothing else waiting.
#pragma GCC unroll 5
        for (uint32_t index = 0; index < NumActives; ++index) {
            if (changed & (1u << index))
                refreshTargetOf(index, k, mixGains, usedValue(index));
        }
        atRest = false;
    }
};

} // namespace OrvelPhaserDsp
