// SPDX-License-Identifier: BSL-1.0
// How far a generated ramp is from its formula, measured on the circle: a
// phase of 0.9999999 is next to one of 0.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace TestSupport {

// A float sample holds a phase to within half an ulp of 1 (3e-8); the sums
// in double add far less.
constexpr double kPhaseTolerance = 1e-7;

// The distance of a phase from the fractional part of exact, in cycles.
inline double circular(double phase, long double exact) {
    const long double d = std::fabs(static_cast<long double>(phase) - (exact - std::floor(exact)));
    return static_cast<double>(std::min(d, 1.0L - d));
}

// The largest distance of out[i] from formula(first + i).
template <typename Formula>
double worstDistance(const std::vector<float>& out, uint64_t first, Formula formula) {
    double worst = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
        worst = std::max(worst, circular(out[i], formula(first + i)));
    return worst;
}

} // namespace TestSupport
