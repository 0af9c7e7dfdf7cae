// SPDX-License-Identifier: BSL-1.0
// Runs of frames at a time: the exponentials, the peak of a run and the sweep
// lookup, each frame the same value as the one-frame forms of the blocks
// (dsp/Exponential.hpp, dsp/SweepTable.hpp), written so that the compiler or
// the SSE lanes take several frames per instruction and inline them where a
// call of one frame would otherwise wait for a library routine.
#pragma once

#include "SweepPowers.hpp"
#include "dsp/Exponential.hpp"
#include "dsp/SweepTable.hpp"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace OrvelPhaserDsp {

// v[i] = d_expOf(v[i]) and v[i] = d_exp2Of(v[i]) in place for the frames.
// The limits are a pass of their own: in the pass of the kernel, the
// comparisons, which may raise a floating-point exception, keep the compiler
// from running the frames as vectors.
inline void d_expFrames(float* v, int frames) {
    for (int i = 0; i < frames; ++i)
        v[i] = Exponential::limitedExponent(v[i]);
    for (int i = 0; i < frames; ++i)
        v[i] = Exponential::expWithin(v[i]);
}

inline void d_exp2Frames(float* v, int frames) {
    for (int i = 0; i < frames; ++i)
        v[i] = Exponential::limitedPower(v[i]);
    for (int i = 0; i < frames; ++i)
        v[i] = Exponential::exp2Within(v[i]);
}

// The largest magnitude among the frames; a NaN is passed over. Four lanes
// at a time where the processor has them: a scalar maximum is a chain of
// dependent steps, and IEEE comparisons keep the compiler from splitting it.
inline float d_peakOf(const float* v, int frames) {
    float peak = 0.0f;
    int i = 0;
#if defined(__SSE2__)
    if (frames >= 4) {
        // max_ps returns its second operand where the first is NaN.
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        __m128 lanes = _mm_setzero_ps();
        for (; i + 4 <= frames; i += 4)
            lanes = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(v + i), magnitude), lanes);
        lanes = _mm_max_ps(lanes, _mm_movehl_ps(lanes, lanes));
        lanes = _mm_max_ss(lanes, _mm_shuffle_ps(lanes, lanes, 1));
        peak = _mm_cvtss_f32(lanes);
    }
#endif
    for (; i < frames; ++i)
        peak = std::max(peak, std::fabs(v[i]));
    return peak;
}

#if defined(__SSE2__)
// The two floats of four segments' 8-byte records (SweepSegment or
// SweepPower), at the entries of the four lanes of whole: one load each.
struct SegmentLanes {
    __m128 first;
    __m128 second;

    template <typename Record>
    static SegmentLanes load(const Record* records, __m128i whole) {
        static_assert(sizeof(Record) == 2 * sizeof(float), "an 8-byte record");
        alignas(16) int entry[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(entry), whole);
        const auto record = [records, &entry](int lane) {
            return reinterpret_cast<const __m64*>(&records[entry[lane]]);
        };
        const __m128 low = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), record(0)), record(1));
        const __m128 high = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), record(2)), record(3));
        return {_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)),
                _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1))};
    }
};
#endif

// sweep[i] = d_sweepAt(segments, lfo[i]). The indices first, wrapped only
// when one lies outside the table (a test that runs as a vector operation);
// then the interpolation.
// index[i] = d_sweepIndex(lfo[i]).
inline void d_sweepIndices(const float* lfo, float* index, int frames) {
    float* s = index;
    int inside = 0;
    for (int i = 0; i < frames; ++i) {
        s[i] = lfo[i] * kIndexScale;
        inside += d_insideTable(s[i]);
    }
    if (inside != frames) {
        for (int i = 0; i < frames; ++i) {
            if (!d_insideTable(s[i]))
                s[i] = d_wrappedIndex(lfo[i]);
        }
    }
}

inline void d_lookUpSweep(const SweepSegments& segments, const float* lfo, float* sweep,
                          int frames) {
    float* s = sweep;
    d_sweepIndices(lfo, s, frames);
    int i = 0;
#if defined(__SSE2__)
    // Four frames at a time, each lane as d_interpolated works it out: the
    // compiler's own vector form reads the entries one float at a time.
    for (; i + 4 <= frames; i += 4) {
        const __m128 index = _mm_loadu_ps(s + i);
        const __m128i whole = _mm_cvttps_epi32(index);
        const SegmentLanes lanes = SegmentLanes::load(segments.data(), whole);
        const __m128 start = lanes.first;
        const __m128 end = lanes.second;
        const __m128 wholeValue = _mm_cvtepi32_ps(whole);
        const __m128 rise = _mm_sub_ps(_mm_add_ps(wholeValue, _mm_set1_ps(1.0f)), index);
        const __m128 fall = _mm_sub_ps(index, wholeValue);
        _mm_storeu_ps(s + i, _mm_add_ps(_mm_mul_ps(start, rise), _mm_mul_ps(fall, end)));
    }
#endif
    for (; i < frames; ++i)
        s[i] = d_interpolated(segments, s[i]);
}

// The table entry of every index (see d_segmentCoefficientAt) when all the
// frames lie in one segment, as a slow LFO's frames mostly do; -1 otherwise.
inline int d_commonEntry(const float* index, int frames) {
    const int first = static_cast<int>(index[0]);
    int differ = 0;
    for (int i = 0; i < frames; ++i)
        differ |= static_cast<int>(index[i]) ^ first;
    return differ == 0 ? first : -1;
}

// v[i] = d_segmentCoefficientAt(powers, v[i]) in place for indices that all
// lie in the segment at entry: its record read once, the rest runs as vector
// operations of the processor's full width.
inline void d_oneSegmentCoefficients(const SweepPower* powers, int entry, float* v, int frames) {
    const SweepPower p = powers[entry];
    const float start = static_cast<float>(entry);
    for (int i = 0; i < frames; ++i)
        v[i] = d_segmentCoefficient(p, v[i] - start);
}

// v[i] = d_segmentCoefficientAt(powers, v[i]) in place: the coefficient of
// the segment form (fast/SweepPowers.hpp) at each table index.
inline void d_segmentCoefficients(const SweepPower* powers, float* v, int frames) {
    int i = 0;
#if defined(__SSE2__)
    // Four frames at a time, each lane as d_segmentCoefficient works it out;
    // the segments loaded as d_lookUpSweep loads them.
    for (; i + 4 <= frames; i += 4) {
        const __m128 index = _mm_loadu_ps(v + i);
        const __m128i whole = _mm_cvttps_epi32(index);
        const SegmentLanes lanes = SegmentLanes::load(powers, whole);
        const __m128 scale = lanes.first;
        const __m128 rate = lanes.second;
        const __m128 t = _mm_sub_ps(index, _mm_cvtepi32_ps(whole));
        const __m128 x = _mm_mul_ps(rate, t);
        const __m128 x2 = _mm_mul_ps(x, x);
        const __m128 low = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(x, _mm_set1_ps(kPowerQ1)));
        const __m128 high = _mm_add_ps(_mm_set1_ps(kPowerQ2), _mm_mul_ps(x, _mm_set1_ps(kPowerQ3)));
        const __m128 q = _mm_add_ps(low, _mm_mul_ps(x2, high));
        const __m128 power = _mm_add_ps(scale, _mm_mul_ps(_mm_mul_ps(scale, x), q));
        const __m128 c = _mm_sub_ps(power, _mm_set1_ps(1.0f));
        // min_ps gives its second operand where either is NaN, std::min its
        // first; the coefficient is finite.
        _mm_storeu_ps(v + i, _mm_min_ps(c, _mm_set1_ps(kMaxCoefficient)));
    }
#endif
    for (; i < frames; ++i)
        v[i] = d_segmentCoefficientAt(powers, v[i]);
}

} // namespace OrvelPhaserDsp
