// SPDX-License-Identifier: BSL-1.0
#include "DemoSource.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace OrvelRender {

namespace {

// Correction that rounds off the sawtooth's jump over one frame either side of the wrap. t is the
// phase from 0 to 1 and dt the phase step per frame. At t = 0 it returns -1, which brings the
// sawtooth's -1 to 0, the middle of the jump.
float polyBlep(float t, float dt) {
    if (t < dt) {
        const float x = t / dt;
        return x + x - x * x - 1.0f;
    }
    if (t > 1.0f - dt) {
        const float x = (t - 1.0f) / dt;
        return x * x + x + x + 1.0f;
    }
    return 0.0f;
}

// Band-limited sawtooth added onto the buffer.
void addSawtooth(std::vector<float>& samples, float frequency, float amplitude) {
    const float dt = frequency / static_cast<float>(DemoSource::kSampleRate);
    float t = 0.0f;
    for (float& sample : samples) {
        sample += amplitude * (2.0f * t - 1.0f - polyBlep(t, dt));
        t += dt;
        // Subtracting 1 instead of resetting to 0 keeps the fraction past the wrap, so the pitch
        // holds.
        t -= t >= 1.0f ? 1.0f : 0.0f;
    }
}

// Noise bursts of half a second every second with 10 ms raised-cosine edges.
void addNoiseBursts(std::vector<float>& samples, float amplitude) {
    constexpr size_t kPeriod = DemoSource::kSampleRate;
    constexpr size_t kStart = kPeriod / 2;
    constexpr size_t kLength = DemoSource::kSampleRate / 2;
    constexpr size_t kEdge = DemoSource::kSampleRate / 100;
    uint32_t state = 0x9e3779b9u;
    for (size_t n = 0; n < samples.size(); ++n) {
        // The generator steps on silent frames too, so the noise at a frame depends only on its
        // index. Its state must not start at 0, which these shifts and xors would never leave.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Adding kPeriod first keeps the unsigned subtraction from wrapping. Frame 24000 gives
        // position 0, the start of the first burst.
        const size_t position = (n + kPeriod - kStart) % kPeriod;
        if (n < kStart || position >= kLength) {
            continue;
        }
        // Distance to the nearer end of the burst, 0 on its first and last frame. 240 of the 480
        // edge frames gives a gain of 0.5.
        const size_t fromEdge = std::min(position, kLength - 1 - position);
        const float edge =
            fromEdge >= kEdge
                ? 1.0f
                : 0.5f - 0.5f * std::cos(3.14159265f * static_cast<float>(fromEdge) / kEdge);
        const float white = static_cast<float>(state) / 2147483648.0f - 1.0f;
        samples[n] += amplitude * edge * white;
    }
}

} // namespace

// The whole signal, 384000 frames, is made up front; read() only copies from it.
DemoSource::DemoSource() : fSamples(static_cast<size_t>(kSampleRate) * kSeconds, 0.0f) {
    // An A major chord over two octaves.
    for (const float frequency : {110.0f, 164.81f, 220.0f, 277.18f, 329.63f}) {
        addSawtooth(fSamples, frequency, 0.06f);
    }
    addNoiseBursts(fSamples, 0.2f);
}

uint32_t DemoSource::read(float* interleaved, uint32_t frames) {
    // fPosition never passes the end, so the difference cannot wrap; at the end it is 0, which
    // tells the caller to stop.
    const size_t count = std::min<size_t>(frames, fSamples.size() - fPosition);
    std::copy_n(fSamples.begin() + static_cast<std::ptrdiff_t>(fPosition), count, interleaved);
    fPosition += count;
    return static_cast<uint32_t>(count);
}

} // namespace OrvelRender
