// SPDX-License-Identifier: BSL-1.0
// A one-line progress bar on standard error, drawn only for a terminal.
#pragma once

#include <cstdint>

namespace OrvelRender {

class ProgressBar {
public:
    // Draws nothing when disabled or when standard error is not a terminal.
    ProgressBar(int64_t total, bool wanted);
    // Ends the line, so that whatever follows starts on a fresh one.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(int64_t done);

private:
    int64_t fTotal;
    bool fEnabled;
    int fShownPercent = -1;
};

} // namespace OrvelRender
