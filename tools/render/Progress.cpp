// SPDX-License-Identifier: BSL-1.0
#include "Progress.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace OrvelRender {

// A total of at least 1 keeps the division in update valid for an empty source.
ProgressBar::ProgressBar(int64_t total, bool wanted)
    : fTotal(std::max<int64_t>(total, 1)), fEnabled(wanted && isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() {
    if (fEnabled && fShownPercent >= 0) {
        std::fputc('\n', stderr);
    }
}

// Redraws only when the whole percentage changes, so calling it per block is cheap. 50 of 200
// frames gives 25 percent and 10 of 40 marks; counts beyond the total stay at 100.
void ProgressBar::update(int64_t done) {
    if (!fEnabled) {
        return;
    }
    const int percent = static_cast<int>(std::min<int64_t>(done, fTotal) * 100 / fTotal);
    if (percent == fShownPercent) {
        return;
    }
    fShownPercent = percent;
    constexpr int kWidth = 40;
    const int filled = percent * kWidth / 100;
    const std::string bar = std::string(filled, '#') + std::string(kWidth - filled, '.');
    std::fprintf(stderr, "\rrendering [%s] %3d%%", bar.c_str(), percent);
    std::fflush(stderr);
}

} // namespace OrvelRender
