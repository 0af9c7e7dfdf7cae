// SPDX-License-Identifier: BSL-1.0
// The synthesised signal that --demo renders instead of an input file.
#pragma once

#include "AudioSource.hpp"

#include <cstddef>
#include <vector>

#include <sndfile.h>

namespace OrvelRender {

// A few seconds of a mono test signal rich enough to show the sweep: a
// sawtooth chord with bursts of noise.
class DemoSource : public AudioSource {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kSeconds = 8;

    DemoSource();

    uint32_t channels() const override { return 1; }
    int sampleRate() const override { return kSampleRate; }
    int64_t frames() const override { return static_cast<int64_t>(fSamples.size()); }
    int encoding() const override { return SF_FORMAT_FLOAT; }
    uint32_t read(float* interleaved, uint32_t frames) override;
    bool isFile(const std::string&) const override { return false; }

private:
    std::vector<float> fSamples;
    size_t fPosition = 0;
};

} // namespace OrvelRender
