// SPDX-License-Identifier: BSL-1.0
// The sweep shape over one period of the LFO phase, and its interpolating
// lookup (inline: it runs once per chunk, and a call of a few frames pays for
// each call).
#pragma once

#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace OrvelPhaserDsp {

constexpr int kSweepTableSize = 128;
static_assert((kSweepTableSize & (kSweepTableSize - 1)) == 0, "the lookup wraps by a mask");
using SweepTable = std::array<float, kSweepTableSize>;

// The process-wide sweep shape, one period over the LFO phase; filled on the
// first call, from whichever thread, and never written again.
const SweepTable& sweepTable();

// Each entry with the one after it (the first after the last), which the
// lookup interpolates between: one load gives both.
struct alignas(8) SweepSegment {
    float start;
    float end;
};
static_assert(sizeof(SweepSegment) == 2 * sizeof(float), "a segment is one 8-byte load");
using SweepSegments = std::array<SweepSegment, kSweepTableSize>;

// The process-wide table's segments, filled and shared as the table is.
const SweepSegments& sweepSegments();

// The phase's scale to a table index.
constexpr float kIndexScale = 128.0f;

// 128 times the phase, inside the lookup's domain (-1, 128). Other phases are
// wrapped into one period; a phase that is not finite reads as 0.
inline float wrappedIndex(float phase) {
    if (!std::isfinite(phase))
        return 0.0f;
    return (phase - std::floor(phase)) * kIndexScale;
}

// Without short-circuit, so that the test runs as a vector operation.
inline bool insideTable(float index) {
    return (index > -1.0f) & (index < kIndexScale);
}

// The interpolation at index inside (-1, 128): the truncation gives the
// entry at 0 to 127, the sign's correction is not needed.
inline float interpolated(const SweepSegments& segments, float index) {
    const int i0 = static_cast<int>(index);
    const float whole = static_cast<float>(i0);
    const SweepSegment& segment = segments[i0];
    return segment.start * ((whole + 1.0f) - index) + (index - whole) * segment.end;
}

// sweep[i] for the phase lfo[i]: linear interpolation between neighbouring
// entries, 1 at phase 0 and 0 at phase 0.5. Phases outside the table wrap by
// whole periods; a phase that is not finite reads as 0.
inline void lookUpSweep(const SweepSegments& segments, const float* lfo, float* sweep, int frames) {
    float* s = sweep;
    int inside = 0;
    for (int i = 0; i < frames; ++i) {
        s[i] = lfo[i] * kIndexScale;
        inside += insideTable(s[i]);
    }
    if (inside != frames) {
        for (int i = 0; i < frames; ++i) {
            if (!insideTable(s[i]))
                s[i] = wrappedIndex(lfo[i]);
        }
    }
    int i = 0;
#if defined(__SSE2__)
    // Four frames at a time, each lane as interpolated works it out: the
    // compiler's own vector form reads the entries one float at a time.
    for (; i + 4 <= frames; i += 4) {
        const __m128 index = _mm_loadu_ps(s + i);
        const __m128i whole = _mm_cvttps_epi32(index);
        alignas(16) int entry[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(entry), whole);
        const auto segment = [&segments, &entry](int lane) {
            return reinterpret_cast<const __m64*>(&segments[entry[lane]]);
        };
        const __m128 first = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), segment(0)), segment(1));
        const __m128 second = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), segment(2)), segment(3));
        const __m128 start = _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 end = _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 wholeValue = _mm_cvtepi32_ps(whole);
        const __m128 rise = _mm_sub_ps(_mm_add_ps(wholeValue, _mm_set1_ps(1.0f)), index);
        const __m128 fall = _mm_sub_ps(index, wholeValue);
        _mm_storeu_ps(s + i, _mm_add_ps(_mm_mul_ps(start, rise), _mm_mul_ps(fall, end)));
    }
#endif
    for (; i < frames; ++i)
        s[i] = interpolated(segments, s[i]);
}

} // namespace OrvelPhaserDsp
