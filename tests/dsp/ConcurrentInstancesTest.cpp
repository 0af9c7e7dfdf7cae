// SPDX-License-Identifier: BSL-1.0
// Run under ThreadSanitizer: two instances initialised and run on two
// threads at once share only the sweep table, and must not race on it.
#include "PhaserDsp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

std::vector<float> runInstance(float rate) {
    OrvelPhaserDsp::PhaserDsp dsp;
    std::vector<float> out(256);
    std::vector<float> audio(256);
    std::vector<float> phase(256);
    for (size_t n = 0; n < audio.size(); ++n) {
        audio[n] = std::sin(0.05f * static_cast<float>(n));
        phase[n] = static_cast<float>(n) / 256.0f;
    }
    for (int round = 0; round < 20; ++round) {
        dsp.init(rate);
        dsp.process(audio.data(), phase.data(), out.data(), 256);
    }
    return out;
}

TEST(ConcurrentInstances, InitAndProcessOnTwoThreads) {
    std::vector<float> first;
    std::vector<float> second;
    std::thread a([&first] { first = runInstance(48000.0f); });
    std::thread b([&second] { second = runInstance(48000.0f); });
    a.join();
    b.join();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, runInstance(48000.0f));
}

} // namespace
