// SPDX-License-Identifier: BSL-1.0
// Host-side audio buffers for one instance, test signals and a sample-exact
// comparison of rendered streams.
#pragma once

#include "Lv2TestHost.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Lv2TestHost {

// Where the host lets the plug-in write its output.
enum class Placement { Separate, OverInput, OverLfo };

std::string nameOf(Placement placement);

// Connects ports 0 to 2 on construction and runs the instance block by block,
// counting the heap allocations made inside run.
class AudioRig {
public:
    AudioRig(Instance& instance, Placement placement, uint32_t maxFrames);
    AudioRig(const AudioRig&) = delete;
    AudioRig& operator=(const AudioRig&) = delete;

    // Writes the block's audio and LFO into the port buffers, runs the
    // instance and appends what it wrote to output.
    void runBlock(const float* input, const float* lfo, uint32_t frames,
                  std::vector<float>& output);
    size_t allocationsInRun() const { return fAllocations; }

private:
    Instance& fInstance;
    std::vector<float> fInput;
    std::vector<float> fLfo;
    std::vector<float> fOutput;
    float* fOutputPort;
    size_t fAllocations = 0;
};

// Uniform noise in [-0.5, 0.5), the same for every call.
std::vector<float> noise(size_t frames);
// 1 at frame 0, silence after it.
std::vector<float> impulse(size_t frames);
// An LFO phase ramp from 0 towards 1, cyclesPerFrame cycles per frame.
std::vector<float> lfoRamp(size_t frames, double cyclesPerFrame);

// Bit-for-bit equality, reporting the first frame that differs.
testing::AssertionResult sameSamples(const std::vector<float>& actual,
                                     const std::vector<float>& expected);

} // namespace Lv2TestHost
