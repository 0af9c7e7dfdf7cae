// SPDX-License-Identifier: BSL-1.0
#include "AudioRig.hpp"

#include "AllocationCounter.hpp"
#include "Noise.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Lv2TestHost {

// Feeds a plug-in instance from buffers the rig owns, collects its output block by block, and
// supplies the signals that go in and the check on what comes out. The port connections are made
// once, in the constructor. Each runBlock then refills both input buffers before running, because
// with the output placed over one of them the previous block has overwritten it.
std::string nameOf(Placement placement) {
    switch (placement) {
    case Placement::Separate:
        return "Separate";
    case Placement::OverInput:
        return "OverInput";
    case Placement::OverLfo:
        return "OverLfo";
    }
    return "Unknown";
}

// The three buffers are declared before fOutputPort, so they exist when its initializer takes an
// address from them. They are not resized afterwards, which keeps the connected pointers valid.
AudioRig::AudioRig(Instance& instance, Placement placement, uint32_t maxFrames)
    : fInstance(instance), fInput(maxFrames), fLfo(maxFrames), fOutput(maxFrames),
      fOutputPort(placement == Placement::OverInput ? fInput.data()
                  : placement == Placement::OverLfo ? fLfo.data()
                                                    : fOutput.data()) {
    fInstance.connect(0, fInput.data());
    fInstance.connect(1, fLfo.data());
    fInstance.connect(2, fOutputPort);
}

// frames must not exceed the constructor's maxFrames, the length of the port buffers.
void AudioRig::runBlock(const float* input, const float* lfo, uint32_t frames,
                        std::vector<float>& output) {
    std::copy(input, input + frames, fInput.begin());
    std::copy(lfo, lfo + frames, fLfo.begin());
    {
        // Only run lies between the counter's start and its reading, so growth of output below is
        // not counted.
        const TestSupport::AllocationCounter counter;
        fInstance.run(frames);
        fAllocations += counter.allocations();
    }
    output.insert(output.end(), fOutputPort, fOutputPort + frames);
}

std::vector<float> noise(size_t frames) {
    std::vector<float> samples(frames);
    TestSupport::Noise generator(0x2545f491u);
    for (float& sample : samples)
        sample = generator.nextFloat();
    return samples;
}

std::vector<float> impulse(size_t frames) {
    std::vector<float> samples(frames, 0.0f);
    if (frames > 0)
        samples[0] = 1.0f;
    return samples;
}

std::vector<float> lfoRamp(size_t frames, double cyclesPerFrame) {
    std::vector<float> samples(frames);
    for (size_t n = 0; n < frames; ++n) {
        // Multiplying by n, rather than adding up steps, keeps rounding errors from piling up. At
        // 0.25 cycles per frame the samples are 0, 0.25, 0.5, 0.75, then 0 again.
        const double phase = static_cast<double>(n) * cyclesPerFrame;
        // Rounding to float must not reach 1, which is outside the phase range.
        samples[n] = std::min(static_cast<float>(phase - std::floor(phase)), 0x1.fffffep-1f);
    }
    return samples;
}

testing::AssertionResult sameSamples(const std::vector<float>& actual,
                                     const std::vector<float>& expected) {
    if (actual.size() != expected.size())
        return testing::AssertionFailure()
               << actual.size() << " frames where " << expected.size() << " were expected";
    // Comparing bytes tells 0.0 from -0.0 and lets identical NaNs match, neither of which == would
    // do.
    for (size_t n = 0; n < actual.size(); ++n)
        if (std::memcmp(&actual[n], &expected[n], sizeof(float)) != 0)
            return testing::AssertionFailure() << "frame " << n << " is " << actual[n] << " where "
                                               << expected[n] << " was expected";
    return testing::AssertionSuccess();
}

} // namespace Lv2TestHost
