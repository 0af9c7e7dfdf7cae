// SPDX-License-Identifier: BSL-1.0
// The output of one frame: the equal-power mix of the input x and the chain
// output w (the smoothed gains dry and wet, see Smoothers.hpp), crossfaded
// with the input by the engage amount e (see Engage.hpp). With e at 0 the
// input passes as it is.
#pragma once

namespace OrvelPhaserDsp {

inline float d_mixFrame(float x, float w, float dry, float wet, float e) {
    return e * (x * dry + w * wet) + (1.0f - e) * x;
}

} // namespace OrvelPhaserDsp
