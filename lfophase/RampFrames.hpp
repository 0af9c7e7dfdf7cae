// SPDX-License-Identifier: BSL-1.0
// The ramp of LfoPhaseMath.hpp two frames at a time where the processor has
// SSE2, four where it has AVX2: the same operations in the same order on each
// lane, so the same bits as wrapPhase(offset + value) and
// wrapPhase(offset + value / divisor) frame by frame, for every value a ramp
// can hold. The frame index is a whole number below 2^53, which a double holds
// exactly, so counting it up in a double gives the very values the frame count
// converts to.
#pragma once

#include "LfoPhaseMath.hpp"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace OrvelLfoPhase {

#if defined(__SSE2__)
namespace RampLanes {

using Doubles = __m128d;

// std::floor of each lane. Below 2^52 in magnitude, adding and taking away
// 2^52 with the lane's sign gives a neighbouring whole number, and one step
// down from it where that is above x; x itself where it is whole already
// (signed zeros kept), infinite or NaN.
inline Doubles floorOf(Doubles x) noexcept {
    const Doubles sign = _mm_and_pd(x, _mm_set1_pd(-0.0));
    const Doubles shift = _mm_or_pd(_mm_set1_pd(0x1p52), sign);
    Doubles whole = _mm_sub_pd(_mm_add_pd(x, shift), shift);
    whole = _mm_sub_pd(whole, _mm_and_pd(_mm_set1_pd(1.0), _mm_cmpgt_pd(whole, x)));
    const Doubles magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
    const Doubles moved =
        _mm_and_pd(_mm_cmpneq_pd(whole, x), _mm_cmplt_pd(magnitude, _mm_set1_pd(0x1p52)));
    return _mm_or_pd(_mm_and_pd(moved, whole), _mm_andnot_pd(moved, x));
}

// wrapPhase of each lane, into the two low lanes.
inline __m128 wrapPhase(Doubles x) noexcept {
    const __m128 phase = _mm_cvtpd_ps(_mm_sub_pd(x, floorOf(x)));
    return _mm_and_ps(phase, _mm_cmplt_ps(phase, _mm_set1_ps(1.0f)));
}

} // namespace RampLanes
#endif

// Frames from first on, frame by frame: the formula itself.
inline void wrapRampFramesFrom(const Ramp& ramp, double offset, const double* divisor, float* out,
                               uint32_t first, uint32_t frames) noexcept {
    for (uint32_t n = first; n < frames; ++n) {
        const double value = ramp.valueAt(n);
        out[n] =
            divisor != nullptr ? syncedPhase(value, *divisor, offset) : freePhase(value, offset);
    }
}

// The phase of frames frames of ramp, offset + value (or value / *divisor,
// for the song's beats) wrapped, written to out. Two frames at a time while
// the frame counts stay exact in a double; the last one, or all of them
// beyond, frame by frame.
inline void wrapRampFrames(const Ramp& ramp, double offset, const double* divisor, float* out,
                           uint32_t frames) noexcept {
    uint32_t n = 0;
#if defined(__SSE2__)
    if (ramp.elapsed + frames < (uint64_t{1} << 53)) {
        const double first = static_cast<double>(ramp.elapsed);
        __m128d index = _mm_set_pd(first + 1.0, first);
        const __m128d step = _mm_set1_pd(2.0);
        const __m128d anchor = _mm_set1_pd(ramp.anchor);
        const __m128d perFrame = _mm_set1_pd(ramp.perFrame);
        const __m128d shift = _mm_set1_pd(offset);
        const bool divides = divisor != nullptr;
        const __m128d by = _mm_set1_pd(divides ? *divisor : 1.0);
        for (; n + 2 <= frames; n += 2, index = _mm_add_pd(index, step)) {
            __m128d value = _mm_add_pd(anchor, _mm_mul_pd(perFrame, index));
            if (divides)
                value = _mm_div_pd(value, by);
            _mm_storel_pi(reinterpret_cast<__m64*>(out + n),
                          RampLanes::wrapPhase(_mm_add_pd(shift, value)));
        }
    }
#endif
    wrapRampFramesFrom(ramp, offset, divisor, out, n, frames);
}

#if defined(__x86_64__)
// Four frames at a time, for processors with AVX2: the floor is the
// processor's own rounding towards minus infinity, std::floor's result.
__attribute__((target("avx2"))) inline void wrapRampFramesAvx2(const Ramp& ramp, double offset,
                                                               const double* divisor, float* out,
                                                               uint32_t frames) noexcept {
    uint32_t n = 0;
    if (ramp.elapsed + frames < (uint64_t{1} << 53)) {
        const double first = static_cast<double>(ramp.elapsed);
        __m256d index = _mm256_set_pd(first + 3.0, first + 2.0, first + 1.0, first);
        const __m256d step = _mm256_set1_pd(4.0);
        const __m256d anchor = _mm256_set1_pd(ramp.anchor);
        const __m256d perFrame = _mm256_set1_pd(ramp.perFrame);
        const __m256d shift = _mm256_set1_pd(offset);
        const __m128 one = _mm_set1_ps(1.0f);
        const bool divides = divisor != nullptr;
        const __m256d by = _mm256_set1_pd(divides ? *divisor : 1.0);
        for (; n + 4 <= frames; n += 4, index = _mm256_add_pd(index, step)) {
            __m256d value = _mm256_add_pd(anchor, _mm256_mul_pd(perFrame, index));
            if (divides)
                value = _mm256_div_pd(value, by);
            const __m256d x = _mm256_add_pd(shift, value);
            const __m256d whole = _mm256_round_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
            const __m128 phase = _mm256_cvtpd_ps(_mm256_sub_pd(x, whole));
            _mm_storeu_ps(out + n, _mm_and_ps(phase, _mm_cmplt_ps(phase, one)));
        }
    }
    wrapRampFramesFrom(ramp, offset, divisor, out, n, frames);
}
#endif

} // namespace OrvelLfoPhase
