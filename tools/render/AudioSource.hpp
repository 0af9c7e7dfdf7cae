// SPDX-License-Identifier: BSL-1.0
// Where the samples to be rendered come from, in interleaved frames.
#pragma once

#include <cstdint>
#include <string>

namespace OrvelRender {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual uint32_t channels() const = 0;
    virtual int sampleRate() const = 0;
    virtual int64_t frames() const = 0;
    // The libsndfile sample encoding (SF_FORMAT_SUBMASK part).
    virtual int encoding() const = 0;
    // Returns the number of frames read; 0 at the end.
    virtual uint32_t read(float* interleaved, uint32_t frames) = 0;
    // Whether path names the file the samples come from.
    virtual bool isFile(const std::string& path) const = 0;
};

} // namespace OrvelRender
